/*
 * Reads a one-line summary of blackjack house rules into decks, splits, payoff and rule flags, and
 * tells which settings field a token belongs to. ParseRulesWords splits the line, raises each
 * token to upper case and tries the shapes nD, SPn and A:B before the word table. RulesTokenField
 * makes the same tests, so RulesWithout drops just the tokens the parser would count for that
 * field. The one table also feeds the error texts and the token meanings of the reference.
 */
#include "common/rules_words.h"

#include <cctype>

namespace {

// The token in upper case. (Kept apart from common/text so that the settings-text reader links
// without it.)
std::string Upper(std::string text) {
  // The cast keeps a negative char away from toupper, which is defined only for unsigned char
  // values and EOF.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// ruleBits' flags by bit.
enum : unsigned {
  // These values must stay in step with kRulesLineBits: bits 0 to 10 and bit 12 together make
  // 0x17FF, and bit 11 is left to ruleBits.
  kDas = 1u << 0, kDoubleAnyTwo = 1u << 1, kSoftDoubling = 1u << 2, kHardAnyTwo = 1u << 3, kHard9to11 = 1u << 4,
  kHard10to11 = 1u << 5, kH17 = 1u << 6, kHoleCard = 1u << 7, kLateSurrender = 1u << 8, kEarlySurrender = 1u << 9,
  kEarlyVsTen = 1u << 10, kResplitAces = 1u << 12,
};

// A token of a rule and what it sets: the group says which rule it answers, so that two tokens
// of one group contradict each other.
struct RuleToken {
  // Must be in upper case, because FindRuleToken compares it with a token already raised by Upper.
  const char* word;
  const char* group;
  // 0 for a token that only states a rule's absence or default; it still claims its group, so S17
  // beside H17 is refused.
  unsigned bits;
  const char* meaning;
};

const RuleToken kRuleTokens[] = {
    {"S17", "whether the dealer hits soft 17", 0, "the dealer stands on soft 17 (the default)"},
    {"H17", "whether the dealer hits soft 17", kH17, "the dealer hits soft 17 (dealerHitsSoft17)"},
    {"DAS", "doubling after splits", kDas, "double after splitting (doubleAfterSplit)"},
    {"NDAS", "doubling after splits", 0, "no doubling after splitting (the default)"},
    {"DOA", "the hands that may be doubled", kDoubleAnyTwo | kSoftDoubling | kHardAnyTwo,
     "double on any first two cards (doubleAnyTwo; the default)"},
    {"D9", "the hands that may be doubled", kHard9to11, "double on hard 9, 10 and 11 only (hardDouble9to11)"},
    {"D10", "the hands that may be doubled", kHard10to11, "double on hard 10 and 11 only (hardDouble10to11)"},
    {"NS", "surrender", 0, "no surrender (the default)"},
    {"LS", "surrender", kLateSurrender, "late surrender (lateSurrender)"},
    {"ES", "surrender", kEarlySurrender, "early surrender against any up card (earlySurrender)"},
    {"ES10", "surrender", kEarlyVsTen, "early surrender against a 10 (earlySurrenderVsTen)"},
    {"RSA", "resplitting aces", kResplitAces, "aces may be resplit (resplitAces)"},
    {"NRSA", "resplitting aces", 0, "aces are not resplit (the default)"},
    {"ENHC", "the hole card", 0, "no hole card, as in Europe (holeCardGame left out)"},
    {"HC", "the hole card", kHoleCard, "the dealer takes a hole card and peeks (holeCardGame; the default)"},
};

bool AllDigits(const std::string& text) {
  // At most four digits, so std::stol on these texts can neither throw nor overflow.
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsDecks(const std::string& t) { return t.size() >= 2 && t.back() == 'D' && AllDigits(t.substr(0, t.size() - 1)); }
bool IsSplits(const std::string& t) { return t.size() >= 3 && t.rfind("SP", 0) == 0 && AllDigits(t.substr(2)); }
bool IsPayoff(const std::string& t) {
  // Only the first colon splits the text, so 3:2:1 fails on its second half.
  const std::size_t colon = t.find(':');
  return colon != std::string::npos && AllDigits(t.substr(0, colon)) && AllDigits(t.substr(colon + 1));
}

const RuleToken* FindRuleToken(const std::string& upper) {
  for (const RuleToken& r : kRuleTokens)
    if (upper == r.word) return &r;
  return nullptr;
}

std::string KnownTokens() {
  std::string known = "nD, SPn, A:B";
  for (const RuleToken& r : kRuleTokens) known += std::string(", ") + r.word;
  return known;
}

}  // namespace

std::vector<std::string> RulesTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  // The added space closes the last token, which would otherwise be lost. Runs of separators give
  // no empty tokens.
  for (char c : line + " ") {
    if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  return tokens;
}

std::string RulesTokenField(const std::string& token) {
  const std::string t = Upper(token);
  if (IsDecks(t)) return "decks";
  if (IsSplits(t)) return "maxSplits";
  if (IsPayoff(t)) return "blackjackPays";
  return FindRuleToken(t) != nullptr ? "ruleBits" : "";
}

bool ParseRulesWords(const std::string& line, RulesWords& words, std::string& error) {
  words = RulesWords{};
  words.tokens = RulesTokens(line);
  if (words.tokens.empty()) {
    error = "rules: the line names no rule (tokens: " + KnownTokens() + ")";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> said;  // group, token
  auto once = [&](const std::string& group, const std::string& token) {
    // A token repeated word for word is refused as well: H17 H17 clashes over its own group.
    for (const auto& [g, t] : said)
      if (g == group) {
        error = "rules: " + t + " and " + token + " both say " + group;
        return false;
      }
    said.push_back({group, token});
    return true;
  };
  bool holeCardSaid = false, doublingSaid = false;
  for (const std::string& token : words.tokens) {
    const std::string t = Upper(token);
    if (IsDecks(t)) {
      if (!once("the decks", token)) return false;
      words.decks = std::stol(t.substr(0, t.size() - 1));
    } else if (IsSplits(t)) {
      if (!once("the hands a split may make", token)) return false;
      const long hands = std::stol(t.substr(2));
      if (hands < 2 || hands > 10) {
        error = "rules: " + token + ": a hand may be split to 2 to 10 hands (SP2 to SP10)";
        return false;
      }
      // SP4 means four hands and so three splits; SP2 to SP10 store 1 to 9.
      words.maxSplits = hands - 1;
    } else if (IsPayoff(t)) {
      if (!once("the blackjack payoff", token)) return false;
      words.payoff = t;
    } else if (const RuleToken* rule = FindRuleToken(t)) {
      if (!once(rule->group, token)) return false;
      words.bits |= rule->bits;
      // These two texts must match the groups in kRuleTokens letter for letter; otherwise ENHC or
      // D9 would not hold back the defaults set after the loop.
      holeCardSaid = holeCardSaid || std::string(rule->group) == "the hole card";
      doublingSaid = doublingSaid || std::string(rule->group) == "the hands that may be doubled";
    } else {
      error = "rules: unknown token \"" + token + "\" (tokens: " + KnownTokens() + ")";
      return false;
    }
  }
  // Unless the line says otherwise: a hole card, and doubling on any two cards.
  if (!holeCardSaid) words.bits |= kHoleCard;
  // 6D H17 gives 0x40 for H17, 0x80 for the hole card and 0x0E for doubling, together 0xCE. With
  // D9 the doubling part is 0x10 alone.
  if (!doublingSaid) words.bits |= kDoubleAnyTwo | kSoftDoubling | kHardAnyTwo;
  return true;
}

std::string RulesWithout(const std::string& line, const std::string& field) {
  std::string kept;
  // An unknown token maps to no field and is kept, so a later parse still refuses it. Without
  // decks, "6D, H17 6:5" becomes "H17 6:5".
  for (const std::string& token : RulesTokens(line))
    if (RulesTokenField(token) != field) kept += (kept.empty() ? "" : " ") + token;
  return kept;
}

unsigned PlayedRuleBits(unsigned bits) {
  // Both spellings of doubling meet in one value: 0x02 and 0x0C each become 0x0E. Early surrender
  // 0x200 becomes 0x300.
  if (bits & kDoubleAnyTwo) bits |= kSoftDoubling | kHardAnyTwo;
  if ((bits & kSoftDoubling) && (bits & kHardAnyTwo)) bits |= kDoubleAnyTwo;
  if (bits & kEarlySurrender) bits |= kLateSurrender;
  return bits;
}

const std::vector<std::pair<std::string, std::string>>& RulesTokenMeanings() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const std::vector<std::pair<std::string, std::string>> meanings = [] {
    std::vector<std::pair<std::string, std::string>> m = {
        {"nD", "n decks (decks = n): 1D, 2D, 6D, 8D"},
        {"SPn", "a hand may be split to n hands (maxSplits = n - 1): SP4 is three splits"},
        {"A:B", "blackjack pays A:B (blackjackPays): 3:2, 6:5"}};
    for (const RuleToken& r : kRuleTokens) m.push_back({r.word, r.meaning});
    return m;
  }();
  return meanings;
}
