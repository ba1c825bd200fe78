// The rules and the shoe as the combinatorial analyser sees them. Ranks are indexed 1..10: 1 is the
// ace, 10 every ten-valued card.
#pragma once
#include <array>
#include <string>

struct ExactRules {
  int decks = 6;
  std::array<int, 11> perDeck{0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 16};  // cards of each rank in one deck
  bool infinite = false;  // an infinite deck of perDeck's proportions

  bool hitSoft17 = false;
  bool holeCard = true;  // the dealer takes a hole card and peeks for blackjack
  bool push21VsTenBlackjack = false;

  // Hard two-card totals that may double (index 4..21); soft doubling only against 2..8.
  std::array<bool, 22> hardDouble{};
  bool softDouble = true;
  bool doubleAfterSplit = true;

  int maxSplits = 3;  // splits of one spot; 0 and 1 both mean one split
  bool resplitAces = false;
  bool hitSplitAces = false;  // more than one card to split aces
  bool noSplitDifferentTens = false;
  double tensSameProb = 1.0;  // chance that two tens may be split under the different-tens rule

  // Surrender as the engine holds it after its corrections.
  bool lateSurrender = false, earlySurrender = false, earlySurrenderVsTen = false, lateSurrenderVsAce = false;

  double blackjackPays = 1.5;

  ExactRules() {
    for (int t = 7; t <= 11; ++t) hardDouble[t] = true;
  }
};

// The kind of surrender the rules give against an up card (1 ace .. 10 ten).
enum class SurrenderKind { kNone, kLate, kEarly };
SurrenderKind SurrenderAgainst(const ExactRules& rules, int up);

// True when the dealer's peek settles a dealer blackjack before the players act: a hole-card game,
// except a ten up under the rule that lets a player's 21 push it (the hands are then played out).
bool PeekedAgainst(const ExactRules& rules, int up);

// A short description of the rules, for the headers of the output.
std::string DescribeRules(const ExactRules& rules);
