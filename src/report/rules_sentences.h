// The sentences of the rules in force that the report's rules and conditions and the rules view word
// alike; each places them in its own order (the view indents them by three blanks).
#pragma once
#include <string>
#include <vector>

// A sentence of a rule that is not in force, or of a setting not used, is empty.
struct RulesSentences {
  std::string decks;         // "6 decks"
  std::string roundsPerShoe;
  std::string startingCard;
  std::string players;       // head on, or the number of players
  std::string faceUp;
  std::string system;        // the counting system, its ace side count and the playing table
  std::vector<std::string> trueCount;  // the conversion, the deck estimate and the divisor
  std::string blackjackPayoff;         // only when other than 3:2
  std::string holeCard;
  std::string dealerSoft17;
  std::vector<std::string> doubling;   // one line, or the hard and the soft doubling
  std::string doubleAfterSplit;
  std::string split;
  std::string resplitAces;
  std::string splitAcesDraw;
  std::string push21VsTenBlackjack;
  std::string differentTens;
  std::string insurance;
  std::vector<std::string> leaving;    // "Do not leave ...", or the leave counts and their cut cards
};

RulesSentences RulesInForce();
