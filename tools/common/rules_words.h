// The house rules in a counter's words: the one-line summary "rules = 6D H17 DAS LS RSA 6:5" of a
// settings text, its tokens and the fields they stand for.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The flags of ruleBits (by bit) that a rules line decides: doubling, DAS, H17, the hole card,
// surrender and resplitting aces. The other flags are not said by the line and keep ruleBits'.
inline constexpr unsigned kRulesLineBits = 0x17FF;

// What a rules line says.
struct RulesWords {
  std::optional<long> decks;        // nD
  std::optional<long> maxSplits;    // SPn: split to n hands, n - 1 splits
  std::optional<std::string> payoff;  // A:B as written
  unsigned bits = 0;                // the flags of kRulesLineBits it sets
  std::vector<std::string> tokens;  // as written
};

// The tokens of a line, split at spaces, tabs and commas.
std::vector<std::string> RulesTokens(const std::string& line);

// Reads a rules line; false with what is wrong (an unknown token named, two tokens that say the
// same rule, an empty line).
bool ParseRulesWords(const std::string& line, RulesWords& words, std::string& error);

// The field a token stands for: "decks", "maxSplits", "blackjackPays" or "ruleBits"; empty for an
// unknown token.
std::string RulesTokenField(const std::string& token);

// The line without the tokens that stand for field (a --setting of the field replaces them).
std::string RulesWithout(const std::string& line, const std::string& field);

// The flags as the engine plays them, for comparing two ways of writing the rules: doubleAnyTwo
// is hard and soft doubling on any two cards, early surrender implies late surrender.
unsigned PlayedRuleBits(unsigned bits);

// Every token with its meaning, for the settings reference.
const std::vector<std::pair<std::string, std::string>>& RulesTokenMeanings();
