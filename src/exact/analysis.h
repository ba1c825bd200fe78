// Expected values of the player's decisions, the total-dependent basic strategy that follows from
// them and its house edge off the top (a fresh shoe every round).
//
// Method. Every starting hand (two player cards and the up card, in the proportions of the full
// shoe) is valued with the cards it shows removed. Standing is valued against the dealer's exact
// probabilities for the shoe less every card the hand holds; hitting, doubling and the play after
// a split draw from that same shoe. The dealer's hole card is drawn, like every unseen card, from
// what is left, so a dealer blackjack is weighted exactly: against a peeked up card the values are
// kept jointly with "no dealer blackjack" and the blackjack's one lost bet is added once.
// Splits: each split hand starts with the pair card, its second card drawn from the shoe less both
// pair cards and the up card; the strategy after the split is the same table (with or without
// doubling); resplits are counted by the expected number of hands, a second pair card coming with
// the chance of the pair card in that shoe.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "exact/dealer.h"
#include "exact/exact_rules.h"

enum class Action { kStand, kHit, kDouble, kSplit, kSurrender, kBlackjack };

// A total-dependent strategy. Up cards are indexed 1 (ace) .. 10 (ten).
struct BasicStrategy {
  std::array<std::array<bool, 11>, 22> hardStand{};   // hard 12..17 (below always hit, above stand)
  std::array<bool, 11> soft18Stand{};                  // soft 18 (soft 17 hits, soft 19 stands)
  std::array<std::array<bool, 11>, 22> hardDouble{};  // hard 7..11
  std::array<std::array<bool, 11>, 22> softDouble{};  // soft 13..21
  std::array<std::array<bool, 11>, 11> split{};       // pair rank 1..10
  std::array<std::array<bool, 11>, 22> surrender{};   // hard two-card total 4..19, hands without an ace
  std::array<bool, 11> surrender88{};                  // 8,8 surrenders where 16 does (against a ten)
  std::array<bool, 11> surrender77{};                  // 7,7 surrenders where 14 does not (against a ten)
  // The gain of surrendering 8,8 where the playing tables cannot say so (against an ace, late
  // surrender), in initial bets; 0 where surrender is not better or the tables can say it.
  std::array<double, 11> surrender88Unwritten{};
};

// A play better than the strategy's own that the playing tables cannot express: the strategy,
// its chart and its tables play the other way, and say so.
struct UnwrittenPlay {
  int c1, c2, up;        // ranks 1 (ace) .. 10
  Action better, played;
  double gain;           // in initial bets
};
std::vector<UnwrittenPlay> UnwrittenPlays(const BasicStrategy& s);

// The strategy's play of a hand total (soft: an ace counted as 11) against the up card: hit or not.
bool StrategyHits(const BasicStrategy& s, int total, bool soft, int up);
// Whether the strategy surrenders the starting hand c1, c2 (ranks 1..10) against the up card.
bool StrategySurrenders(const BasicStrategy& s, const ExactRules& rules, int c1, int c2, int up);


// Values of one starting hand's choices, in initial bets, including the dealer's blackjack.
struct HandValues {
  double stand = 0, hit = 0, doubled = 0, split = 0, surrender = 0;
  bool canDouble = false, canSplit = false, canSurrender = false;
};

struct EdgeParts {
  double edge = 0;       // house edge, fraction of the initial bet (positive: the house wins)
  double cdEdge = 0;     // with the best first decision for each exact two-card hand
  // Contribution to the player's expectation and frequency of each kind of starting play.
  double blackjackEv = 0, blackjackFreq = 0;
  double doubleEv = 0, doubleFreq = 0;
  double splitEv = 0, splitFreq = 0;
  double surrenderEv = 0, surrenderFreq = 0;
  double otherEv = 0, otherFreq = 0;  // hands stood or hit
  double dealerBlackjackFreq = 0;
};

class Analyzer {
 public:
  // optimal: every decision is made on the exact cards of the hand (composition-dependent play,
  // after splits too) instead of by the total-dependent tables.
  Analyzer(const ExactRules& rules, const DealerTable& dealer, bool optimal = false);
  // As above with a shoe other than the rules' full shoe (cards removed for effects of removal).
  Analyzer(const ExactRules& rules, const DealerTable& dealer, const Shoe& shoe, bool optimal = false);
  ~Analyzer();

  const Shoe& StartShoe() const { return shoe_; }
  // Chooses the total-dependent strategy for these rules and this shoe.
  void ChooseStrategy();
  const BasicStrategy& Strategy() const { return strategy_; }
  void SetStrategy(const BasicStrategy& s);
  EdgeParts Edge();
  HandValues Values(int c1, int c2, int up);
  // Probability of the starting hand (c1, c2 in either order) and up card off the top.
  double StartProb(int c1, int c2, int up) const;
  // The play of the strategy for a starting hand.
  Action Play(int c1, int c2, int up);

  struct Context;

 private:
  Context& Main(int up);
  Context& SplitContext(int pair, int up);
  double SplitValue(int pair, int up);  // total value of splitting, initial bets
  double UnsplitValue(int c1, int c2, int up);  // double or play by the tables, total value
  double SurrenderValue(int c1, int c2, int up);
  bool Surrenders(int c1, int c2, int up) const;
  double StartValue(int c1, int c2, int up, Action* played);
  double BestStartValue(int c1, int c2, int up, Action* played);
  double BlackjackChance(int c1, int c2, int up) const;
  void ClearPlayValues();
  // The steps of ChooseStrategy for one up card, in the order they are taken.
  void ChooseStanding(int up);   // hard 12..17 and soft 18
  void ChooseDoubles(int up);    // hard 7..11 and soft 13..20
  void ChooseSplits(int up);     // each pair
  void ChooseSurrender(int up);  // each hard total, 8,8 and 7,7 against a ten
  // The value of the hand's play other than surrender: split by the table or played on.
  double BestWithoutSurrender(int c1, int c2, int up);

  ExactRules rules_;
  const DealerTable& dealer_;
  Shoe shoe_;
  bool optimal_ = false;
  BasicStrategy strategy_;
  std::array<std::unique_ptr<Context>, 11> main_;
  std::array<std::array<std::unique_ptr<Context>, 11>, 11> split_;
};

// The full shoe of the rules.
Shoe FullShoe(const ExactRules& rules);
