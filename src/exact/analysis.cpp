/*
 * Computes the expected value of blackjack starting hands by recursion over the cards left in the
 * shoe, and from these values builds strategy tables and the house edge. An Evaluator does the
 * recursion for one up card on a Context, which holds the shoe and the values already found; the
 * Analyzer keeps the contexts between calls. When the dealer peeks, the Evaluator's values leave
 * out deals with a dealer blackjack, and the Analyzer subtracts that loss once, as one stake. Kept
 * play values follow the standing tables and must be cleared when these change. ChooseStrategy
 * settles standing, doubles, splits and surrender in that order, since later stages use earlier
 * ones.
 */
#include "exact/analysis.h"

#include <algorithm>
#include <cmath>

namespace {

// The player's cards: a multiset of ranks packed five bits a rank, with the totals it gives.
struct Hand {
  // Rank r is counted from bit 5 x (r - 1), so the order of drawing does not matter: 2, 2, 5 gives
  // 2 x 2^5 + 2^20. A count must stay below 32, which holds because play stops once the hard total
  // passes 21.
  std::uint64_t key = 0;
  std::array<std::uint8_t, 11> cnt{};
  int hard = 0;  // aces counted 1
  bool ace = false;
  int cards = 0;

  // Works on a copy, so that a caller can try each next rank on the same hand.
  Hand With(int r) const {
    Hand h = *this;
    h.key += std::uint64_t(1) << (5 * (r - 1));
    ++h.cnt[r];
    h.hard += r;
    h.ace = h.ace || r == 1;
    ++h.cards;
    return h;
  }
  // At most one ace counts 11. Ace and 7 have hard 8 and play as soft 18; a 5 more makes hard 13,
  // where 23 would be too many, so the total stays 13.
  bool Soft() const { return ace && hard + 10 <= 21; }
  int Total() const { return Soft() ? hard + 10 : hard; }
};

Hand MakeHand(int c1, int c2) { return Hand{}.With(c1).With(c2); }

// The chance that the hole card completes a dealer blackjack. The shoe passed in must already lack
// the up card and the player's cards.
double BlackjackChanceOf(const Shoe& s, int up) {
  if (up == 1) return s.Prob(10);
  if (up == 10) return s.Prob(1);
  return 0.0;
}

}  // namespace

// The values kept for one up card, or for one pair and up card. The dealer and stand maps do not
// depend on the strategy and outlast a change of it; the play map does not.
struct Analyzer::Context {
  Shoe base;  // the full shoe less the up card (and, for a split, one pair card)
  int up = 0;
  bool peeked = false;
  std::unordered_map<std::uint64_t, DealerProbs> dealer;
  std::unordered_map<std::uint64_t, double> stand, play;
  bool haveFixed = false;
  DealerProbs fixed{};  // an infinite shoe's dealer probabilities

  // The hand's own cards come out here, not in base. For a split, base lacks one pair card and the
  // hand holds the other, so both are out and neither is taken twice.
  Shoe ShoeFor(const Hand& h) const {
    Shoe s = base;
    if (!s.infinite) {
      for (int r = 1; r <= 10; ++r) s.count[r] -= h.cnt[r];
      s.total -= h.cards;
    }
    return s;
  }
};

namespace {

using Context = Analyzer::Context;

// Holds references only, so it is cheap to make for each call, and whatever must last is in ctx. A
// table entry written to the strategy it refers to counts from the next decision on.
struct Evaluator {
  const ExactRules& rules;
  const DealerTable& dealer;
  const BasicStrategy& strategy;
  Context& ctx;
  bool optimal = false;  // every hit, stand and double chosen on the exact cards

  // The dealer's outcome probabilities given the player's cards. An infinite shoe is not changed
  // by the hand, so one set serves every hand of the context.
  const DealerProbs& Dealer(const Hand& h) {
    if (ctx.base.infinite) {
      if (!ctx.haveFixed) {
        ctx.fixed = dealer.Probs(ctx.base, ctx.up);
        ctx.haveFixed = true;
      }
      return ctx.fixed;
    }
    auto it = ctx.dealer.find(h.key);
    if (it != ctx.dealer.end()) return it->second;
    // The reference returned stays valid while more hands are added: an unordered_map does not
    // move its elements when it grows.
    return ctx.dealer.emplace(h.key, dealer.Probs(ctx.ShoeFor(h), ctx.up)).first->second;
  }

  // Value of losing the stake, jointly with no dealer blackjack when the dealer peeked.
  double Bust(const Hand& h) {
    // With no peek the stake is gone whatever the hole card is. With a peek and a blackjack chance
    // of 0.3 this gives -0.7, and the caller's subtraction accounts for the blackjack deals.
    if (!ctx.peeked) return -1.0;
    return -(1.0 - BlackjackChanceOf(ctx.ShoeFor(h), ctx.up));
  }

  // From an infinite deck a hand's value depends only on its total and whether it holds an ace.
  std::uint64_t MemoKey(const Hand& h) const {
    return ctx.base.infinite ? std::uint64_t(h.hard * 2 + (h.ace ? 1 : 0)) : h.key;
  }

  // Entries 0..4 of the probabilities are dealer totals 17..21. A total of 18 gets bust + P(17) -
  // P(19) - P(20) - P(21), the tie at 18 adding nothing; a total below 17 wins only when the
  // dealer busts.
  double Stand(const Hand& h) {
    const std::uint64_t key = MemoKey(h);
    auto it = ctx.stand.find(key);
    if (it != ctx.stand.end()) return it->second;
    const DealerProbs& d = Dealer(h);
    const int t = h.Total();
    double v = d[kDealerBust];
    for (int o = 0; o < 5; ++o) {
      const int dealerTotal = 17 + o;
      if (t > dealerTotal) v += d[o];
      else if (t < dealerTotal) v -= d[o];
    }
    // After a peek the blackjack loss is left to the caller. Otherwise it is taken here, and
    // Double then doubles it, since the whole stake is exposed.
    if (!ctx.peeked) {
      const bool pushes = rules.push21VsTenBlackjack && ctx.up == 10 && t == 21;
      if (!pushes) v -= d[kDealerBlackjack];
    }
    ctx.stand.emplace(key, v);
    return v;
  }

  bool Hits(const Hand& h) const { return StrategyHits(strategy, h.Total(), h.Soft(), ctx.up); }

  // The expected value(h with one more card) over the cards the hand can draw.
  template <class Value>
  double OneCardMore(const Hand& h, Value&& value) {
    const Shoe s = ctx.ShoeFor(h);
    double v = 0;
    for (int r = 1; r <= 10; ++r) {
      const double p = s.Prob(r);
      // A rank that has run out is skipped, as taking it would bring its count in ShoeFor below
      // zero.
      if (p <= 0) continue;
      v += p * value(h.With(r));
    }
    return v;
  }

  // Value of drawing one card and playing on by the tables.
  double Hit(const Hand& h) {
    return OneCardMore(h, [this](const Hand& n) { return Play(n); });
  }

  // Hit and Play call each other until the hand stands or passes 21; each card adds at least 1 to
  // the hard total, so this ends. The bust test comes first, so busted hands are never kept in the
  // map.
  double Play(const Hand& h) {
    if (h.hard > 21) return Bust(h);
    const std::uint64_t key = MemoKey(h);
    auto it = ctx.play.find(key);
    if (it != ctx.play.end()) return it->second;
    // In optimal mode the tables are not consulted, and the better of the two exact values is
    // taken at every card.
    const double v = optimal ? std::max(Hit(h), Stand(h)) : (Hits(h) ? Hit(h) : Stand(h));
    ctx.play.emplace(key, v);
    return v;
  }

  double Double(const Hand& h) {
    // Exactly one card is drawn, then the hand stands or is bust; the factor 2 applies to wins and
    // losses alike.
    return 2 * OneCardMore(h, [this](const Hand& n) { return n.hard > 21 ? Bust(n) : Stand(n); });
  }

  // Whether the rules let a two-card hand double (soft doubles only against 2..8).
  bool MayDouble(const Hand& h, bool natural) const {
    if (h.Soft()) {
      if (h.hard == 2) return false;  // two aces play as soft 12
      const int t = h.Total();
      return rules.softDouble && ctx.up >= 2 && ctx.up <= 8 && t >= 13 && t <= 21 && !natural;
    }
    return h.hard < 22 && rules.hardDouble[h.hard];
  }

  bool TableDoubles(const Hand& h) const {
    if (h.Soft()) return strategy.softDouble[h.Total()][ctx.up];
    return h.hard >= 7 && h.hard <= 11 && strategy.hardDouble[h.hard][ctx.up];
  }

  // A two-card hand played without splitting: double where the tables say, else play on.
  double TwoCards(const Hand& h, bool mayDouble, bool natural, bool* doubled) {
    // On the early return below, *doubled is not written, so the caller must set it beforehand.
    if (optimal) {
      const double play = Play(h);
      if (!mayDouble || !MayDouble(h, natural)) return play;
      const double twice = Double(h);
      if (doubled) *doubled = twice > play;
      return std::max(twice, play);
    }
    const bool d = mayDouble && MayDouble(h, natural) && TableDoubles(h);
    if (doubled) *doubled = d;
    return d ? Double(h) : Play(h);
  }
};

}  // namespace

// Only soft 18 and hard 12..17 are looked up. Lower totals always hit and higher ones always
// stand, whatever the tables hold.
bool StrategyHits(const BasicStrategy& s, int total, bool soft, int up) {
  if (soft) return total <= 17 || (total == 18 && !s.soft18Stand[up]);
  if (total <= 11) return true;
  if (total <= 17) return !s.hardStand[total][up];
  return false;
}

// The total's table entry decides, except for the pairs 7,7 and 8,8. Ace hands are refused before
// the lookup, so c1 + c2 is a hard total.
bool StrategySurrenders(const BasicStrategy& s, const ExactRules& rules, int c1, int c2, int up) {
  if (up != 1 && up < 7) return false;
  if (SurrenderAgainst(rules, up) == SurrenderKind::kNone) return false;
  if (c1 == 1 || c2 == 1) return false;  // a hand with an ace is never surrendered
  const int t = c1 + c2;
  const bool table = s.surrender[t][up];
  // Asked only when the table leaves 14 alone: 7,7 may then be surrendered against a ten by
  // itself.
  if (c1 == 7 && c2 == 7 && up == 10 && !table) return s.surrender77[up];
  if (c1 == 8 && c2 == 8) {
    if (up >= 7 && up <= 9) return false;
    // Against a ten, 8,8 needs both the entry of total 16 and its own; the table alone is not
    // enough, as 16 is judged without 8,8 there.
    if (up == 10) return table && s.surrender88[up];
    if (up == 1) return table && rules.earlySurrender;
  }
  return table;
}

// Lists the 8,8 surrenders that would gain but that the tables do not make, each with the play
// made instead and the gain given up.
std::vector<UnwrittenPlay> UnwrittenPlays(const BasicStrategy& s) {
  std::vector<UnwrittenPlay> plays;
  for (int up = 1; up <= 10; ++up)
    if (s.surrender88Unwritten[up] > 0)
      plays.push_back({8, 8, up, Action::kSurrender,
                       s.split[8][up]                      ? Action::kSplit
                       : StrategyHits(s, 16, false, up) ? Action::kHit
                                                           : Action::kStand,
                       s.surrender88Unwritten[up]});
  return plays;
}

Shoe FullShoe(const ExactRules& rules) {
  Shoe s;
  s.infinite = rules.infinite;
  // For an infinite shoe one deck's counts serve as the proportions of the ranks.
  const int decks = rules.infinite ? 1 : rules.decks;
  for (int r = 1; r <= 10; ++r) {
    s.count[r] = rules.perDeck[r] * decks;
    s.total += s.count[r];
  }
  return s;
}

Analyzer::Analyzer(const ExactRules& rules, const DealerTable& dealer, bool optimal)
    : Analyzer(rules, dealer, ::FullShoe(rules), optimal) {}

Analyzer::Analyzer(const ExactRules& rules, const DealerTable& dealer, const Shoe& shoe, bool optimal)
    : rules_(rules), dealer_(dealer), shoe_(shoe), optimal_(optimal) {}

// Defined here, where Context is a complete type, as destroying the contexts requires.
Analyzer::~Analyzer() = default;

// Made at first use and then kept, so that all hands against this up card share its values.
Analyzer::Context& Analyzer::Main(int up) {
  if (!main_[up]) {
    main_[up] = std::make_unique<Context>();
    Context& c = *main_[up];
    c.base = shoe_;
    c.base.Remove(up);
    c.up = up;
    c.peeked = PeekedAgainst(rules_, up);
  }
  return *main_[up];
}

// Kept apart from Main's contexts because the base lacks a pair card: the same hand key means a
// different shoe here.
Analyzer::Context& Analyzer::SplitContext(int pair, int up) {
  auto& slot = split_[pair][up];
  if (!slot) {
    slot = std::make_unique<Context>();
    slot->base = shoe_;
    slot->base.Remove(up);
    slot->base.Remove(pair);
    slot->up = up;
    slot->peeked = PeekedAgainst(rules_, up);
  }
  return *slot;
}

// Drops only what depends on the strategy; the dealer and stand values stay, which spares the
// costly part of the work.
void Analyzer::ClearPlayValues() {
  for (auto& c : main_)
    if (c) c->play.clear();
  for (auto& row : split_)
    for (auto& c : row)
      if (c) c->play.clear();
}

void Analyzer::SetStrategy(const BasicStrategy& s) {
  strategy_ = s;
  ClearPlayValues();
}

// The chance of the two cards in either order together with the up card. A 3,5 can come as 3 then
// 5 or 5 then 3, hence the factor 2, so callers must visit each pair of ranks once.
double Analyzer::StartProb(int c1, int c2, int up) const {
  Shoe s = shoe_;
  double p = s.Prob(c1);
  s.Remove(c1);
  p *= s.Prob(c2);
  s.Remove(c2);
  p *= s.Prob(up);
  return c1 == c2 ? p : 2 * p;
}

double Analyzer::BlackjackChance(int c1, int c2, int up) const {
  Shoe s = shoe_;
  s.Remove(c1);
  s.Remove(c2);
  s.Remove(up);
  return BlackjackChanceOf(s, up);
}

// Early surrender gives up half the stake before a blackjack is known. Late surrender loses the
// full stake to one: a chance of 0.3 gives -0.5 x 0.7 - 0.3 = -0.65.
double Analyzer::SurrenderValue(int c1, int c2, int up) {
  const SurrenderKind kind = SurrenderAgainst(rules_, up);
  if (kind == SurrenderKind::kEarly) return -0.5;
  const double bj = BlackjackChance(c1, c2, up);
  return -0.5 * (1 - bj) - bj;
}

bool Analyzer::Surrenders(int c1, int c2, int up) const {
  return StrategySurrenders(strategy_, rules_, c1, c2, up);
}

// The hand doubled or played on, never split. A doubled hand too loses just one stake to a peeked
// blackjack, since bj is subtracted after the doubling.
double Analyzer::UnsplitValue(int c1, int c2, int up) {
  Context& ctx = Main(up);
  Evaluator e{rules_, dealer_, strategy_, ctx, optimal_};
  const double bj = ctx.peeked ? BlackjackChance(c1, c2, up) : 0.0;
  return e.TwoCards(MakeHand(c1, c2), true, false, nullptr) - bj;
}

// Multiplies the expected number of final hands by their average value. Every split hand is valued
// on the same shoe, less its own cards; cards drawn by the other hands are not taken out.
double Analyzer::SplitValue(int c, int up) {
  Context& ctx = SplitContext(c, up);
  Evaluator e{rules_, dealer_, strategy_, ctx, optimal_};
  // The shoe from which the split hands draw their second cards: both pair cards are out.
  const Shoe s = ctx.ShoeFor(Hand{}.With(c));
  const bool oneCard = c == 1 && !rules_.hitSplitAces;
  auto handValue = [&](int x) {
    const Hand h = Hand{}.With(c).With(x);
    if (oneCard) return e.Stand(h);
    return e.TwoCards(h, rules_.doubleAfterSplit, false, nullptr);
  };
  // The chance that a split hand's second card pairs it again, taken as the same for all the
  // hands.
  const double q = s.Prob(c);
  double nonPair = 0;
  // nonPair is the average over second cards other than c, hence the division by 1 - q, which must
  // not be zero.
  if (q < 1) {
    for (int x = 1; x <= 10; ++x) {
      if (x == c) continue;
      const double p = s.Prob(x);
      if (p > 0) nonPair += p / (1 - q) * handValue(x);
    }
  }
  const double pairValue = q > 0 ? handValue(c) : 0.0;
  // Expected numbers of final hands that drew a non-pair card and that drew a pair card with no
  // split left: hands waiting for a second card, splits made so far.
  const int maxSplits = std::max(1, rules_.maxSplits);
  const bool resplit = (c != 1 || rules_.resplitAces) && (optimal_ || strategy_.split[c][up]);
  // Indexed by splits x 16 + waiting, with -1 for not yet computed. Waiting is at most splits + 1,
  // so a row of 16 suffices for maxSplits up to 14.
  std::vector<std::array<double, 2>> memo(size_t(maxSplits + 2) * 16, {-1, -1});
  auto counts = [&](auto&& self, int waiting, int splits) -> std::array<double, 2> {
    if (waiting == 0) return {0, 0};
    auto& m = memo[size_t(splits) * 16 + size_t(waiting)];
    if (m[0] >= 0) return m;
    std::array<double, 2> r{};
    const auto a = self(self, waiting - 1, splits);
    // One waiting hand draws: with chance 1 - q it is finished as a non-pair hand and the other
    // waiting hands follow.
    r[0] = (1 - q) * (a[0] + 1) + 0;
    r[1] = (1 - q) * a[1];
    if (resplit && splits < maxSplits) {
      // The paired hand becomes two that each wait for a card, so one more is waiting and one more
      // split is used.
      const auto b = self(self, waiting + 1, splits + 1);
      r[0] += q * b[0];
      r[1] += q * b[1];
    } else {
      r[0] += q * a[0];
      r[1] += q * (a[1] + 1);
    }
    m = r;
    return r;
  };
  // Starts just after the first split. With q = 0.1 and one split allowed this gives 1.8 and 0.2;
  // with two allowed, 2.142 and 0.048, together 2.19 hands.
  const auto n = counts(counts, 2, 1);
  double value = n[0] * nonPair + n[1] * pairValue;
  // However many hands were made, a peeked blackjack takes only the first stake.
  const double bj = ctx.peeked ? BlackjackChance(c, c, up) : 0.0;
  value -= bj;
  // When only like tens may be split, the value is a mix: tensSameProb of the hands split, the
  // others stand. These use the main context, as no card has been split off.
  if (c == 10 && rules_.noSplitDifferentTens) {
    Evaluator m{rules_, dealer_, strategy_, Main(up), optimal_};
    const double stand = m.Stand(MakeHand(10, 10)) - bj;
    value = rules_.tensSameProb * value + (1 - rules_.tensSameProb) * stand;
  }
  return value;
}

// The value of each first move, blackjack loss included. SplitValue and SurrenderValue have
// already taken it off, so bj is subtracted only from the others. After the first move, play
// follows the tables unless optimal is set.
HandValues Analyzer::Values(int c1, int c2, int up) {
  HandValues v;
  Context& ctx = Main(up);
  Evaluator e{rules_, dealer_, strategy_, ctx, optimal_};
  const Hand h = MakeHand(c1, c2);
  const double bj = ctx.peeked ? BlackjackChance(c1, c2, up) : 0.0;
  v.stand = e.Stand(h) - bj;
  v.hit = e.Hit(h) - bj;
  v.canDouble = e.MayDouble(h, false);
  if (v.canDouble) v.doubled = e.Double(h) - bj;
  v.canSplit = c1 == c2;
  if (v.canSplit) v.split = SplitValue(c1, up);
  v.canSurrender = (up == 1 || up >= 7) && SurrenderAgainst(rules_, up) != SurrenderKind::kNone &&
                   c1 != 1 && c2 != 1;
  if (v.canSurrender) v.surrender = SurrenderValue(c1, c2, up);
  return v;
}

// The tests run in order of precedence: a natural, then surrender, then a split, then doubling or
// playing on.
double Analyzer::StartValue(int c1, int c2, int up, Action* played) {
  Context& ctx = Main(up);
  const bool natural = (c1 == 1 && c2 == 10) || (c1 == 10 && c2 == 1);
  const Shoe& s = ctx.base;
  if (natural) {
    Shoe rest = s;
    rest.Remove(c1);
    rest.Remove(c2);
    const double bj = BlackjackChanceOf(rest, up);
    if (played) *played = Action::kBlackjack;
    // A dealer blackjack makes the natural a push, worth 0, so it is paid only for the remaining 1
    // - bj.
    return rules_.blackjackPays * (1 - bj);
  }
  if (optimal_) return BestStartValue(c1, c2, up, played);
  if (Surrenders(c1, c2, up)) {
    if (played) *played = Action::kSurrender;
    return SurrenderValue(c1, c2, up);
  }
  if (c1 == c2 && strategy_.split[c1][up]) {
    if (played) *played = Action::kSplit;
    return SplitValue(c1, up);
  }
  Evaluator e{rules_, dealer_, strategy_, ctx, optimal_};
  bool doubled = false;
  const Hand h = MakeHand(c1, c2);
  const double bj = ctx.peeked ? BlackjackChance(c1, c2, up) : 0.0;
  const double v = e.TwoCards(h, true, false, &doubled) - bj;
  if (played) *played = doubled ? Action::kDouble : (e.Hits(h) ? Action::kHit : Action::kStand);
  return v;
}

double Analyzer::BestStartValue(int c1, int c2, int up, Action* played) {
  const HandValues hv = Values(c1, c2, up);
  double best = hv.stand;
  Action act = Action::kStand;
  auto take = [&](bool allowed, double v, Action a) {
    // A tie keeps the earlier choice, so standing wins over any move of equal value.
    if (allowed && v > best) {
      best = v;
      act = a;
    }
  };
  take(true, hv.hit, Action::kHit);
  take(hv.canDouble, hv.doubled, Action::kDouble);
  take(hv.canSplit, hv.split, Action::kSplit);
  take(hv.canSurrender, hv.surrender, Action::kSurrender);
  if (played) *played = act;
  return best;
}

Action Analyzer::Play(int c1, int c2, int up) {
  Action a = Action::kStand;
  StartValue(c1, c2, up, &a);
  return a;
}

namespace {

// Calls f(a, b) for each two-card hand of hard total t without an ace, a <= b.
template <class F>
void ForEachHardHand(int t, F&& f) {
  // Each pair of ranks comes once: t = 12 gives 2,10, 3,9, 4,8, 5,7 and 6,6.
  for (int a = 2; a <= 10; ++a)
    for (int b = a; b <= 10; ++b)
      if (a + b == t) f(a, b);
}

// The choices of one kind of hand against the evaluator's up card, made on the probability-weighted
// gain of the hands of each total; weight(a, b) is the probability of the hand a, b off the top.

// Hard 12..17, from 17 down: hitting reaches only higher totals, already decided.
template <class Weight>
void ChooseHardStanding(Evaluator& e, BasicStrategy& strategy, Weight weight) {
  // The strategy passed must be the one the evaluator refers to: each entry written is read by the
  // hits of the lower totals that follow.
  for (int t = 17; t >= 12; --t) {
    double gain = 0;
    ForEachHardHand(t, [&](int a, int b) {
      const Hand h = MakeHand(a, b);
      gain += weight(a, b) * (e.Stand(h) - e.Hit(h));
    });
    strategy.hardStand[t][e.ctx.up] = gain >= 0;
  }
}

// Soft 18, the one soft total whose play depends on the up card.
void ChooseSoftStanding(Evaluator& e, BasicStrategy& strategy) {
  // A single two-card hand makes this total, so no weights are needed.
  const Hand h = MakeHand(1, 7);
  strategy.soft18Stand[e.ctx.up] = e.Stand(h) >= e.Hit(h);
}

// Hard 7..11 where the rules allow the double.
template <class Weight>
void ChooseHardDoubles(Evaluator& e, BasicStrategy& strategy, Weight weight) {
  for (int t = 7; t <= 11; ++t) {
    // A total passed over keeps its false entry from the cleared strategy.
    if (!e.rules.hardDouble[t]) continue;
    double gain = 0;
    ForEachHardHand(t, [&](int a, int b) {
      const Hand h = MakeHand(a, b);
      gain += weight(a, b) * (e.Double(h) - e.Play(h));
    });
    strategy.hardDouble[t][e.ctx.up] = gain > 0;
  }
}

// Soft 13..20 (an ace and 2..9), when the rules allow soft doubles against this up card.
void ChooseSoftDoubles(Evaluator& e, BasicStrategy& strategy) {
  const int up = e.ctx.up;
  if (!e.rules.softDouble || up < 2 || up > 8) return;
  for (int x = 2; x <= 9; ++x) {
    const Hand h = MakeHand(1, x);
    // An ace counts 11 here, so ace and 6 set the entry of soft 17. An equal value means no
    // double.
    strategy.softDouble[11 + x][up] = e.Double(h) > e.Play(h);
  }
}

}  // namespace

void Analyzer::ChooseStrategy() {
  // Starting from empty tables matters, because the later stages write only the entries the rules
  // allow.
  strategy_ = BasicStrategy{};
  ClearPlayValues();
  for (int up = 1; up <= 10; ++up) ChooseStanding(up);
  ClearPlayValues();  // the values played on were kept under the standing not yet chosen
  for (int up = 1; up <= 10; ++up) ChooseDoubles(up);
  for (int up = 1; up <= 10; ++up) ChooseSplits(up);
  for (int up = 1; up <= 10; ++up) ChooseSurrender(up);
  ClearPlayValues();
}

void Analyzer::ChooseStanding(int up) {
  Evaluator e{rules_, dealer_, strategy_, Main(up), optimal_};
  ChooseHardStanding(e, strategy_, [&](int a, int b) { return StartProb(a, b, up); });
  ChooseSoftStanding(e, strategy_);
}

void Analyzer::ChooseDoubles(int up) {
  Evaluator e{rules_, dealer_, strategy_, Main(up), optimal_};
  ChooseHardDoubles(e, strategy_, [&](int a, int b) { return StartProb(a, b, up); });
  ChooseSoftDoubles(e, strategy_);
}

// The play after a split uses the standing and doubling tables chosen before.
void Analyzer::ChooseSplits(int up) {
  for (int c = 1; c <= 10; ++c) {
    strategy_.split[c][up] = true;  // a resplit follows the same decision
    // SplitValue reads the entry just set to value resplits, while UnsplitValue does not look at
    // it.
    const double split = SplitValue(c, up);
    strategy_.split[c][up] = split > UnsplitValue(c, c, up);
  }
}

// Follows the split table, so it may be asked only after ChooseSplits has settled this up card.
double Analyzer::BestWithoutSurrender(int c1, int c2, int up) {
  if (c1 == c2 && strategy_.split[c1][up]) return SplitValue(c1, up);
  return UnsplitValue(c1, c2, up);
}

// Surrender, against the best other play of the hands of each total.
void Analyzer::ChooseSurrender(int up) {
  if (up != 1 && up < 7) return;
  if (SurrenderAgainst(rules_, up) == SurrenderKind::kNone) return;
  const int lo = rules_.earlySurrender ? 4 : 12;
  const int hi = rules_.earlySurrender ? 19 : 17;
  for (int t = lo; t <= hi; ++t) {
    double gain = 0;
    ForEachHardHand(t, [&](int a, int b) {
      // Against 7..10 the pair 8,8 is kept out of total 16, which is then judged on 6,10 and 7,9
      // alone.
      if (a == 8 && b == 8 && up != 1) return;
      if (a == 8 && b == 8 && !rules_.earlySurrender) return;
      gain += StartProb(a, b, up) * (SurrenderValue(a, b, up) - BestWithoutSurrender(a, b, up));
    });
    strategy_.surrender[t][up] = gain > 0;
  }
  // The tables surrender 8,8 against an ace only with early surrender: under late surrender the
  // strategy splits there, and keeps what surrender would gain for the chart to tell.
  if (up == 1 && !rules_.earlySurrender && StartProb(8, 8, 1) > 0) {
    const double gain = SurrenderValue(8, 8, 1) - BestWithoutSurrender(8, 8, 1);
    if (gain > 0) strategy_.surrender88Unwritten[1] = gain;
  }
  // Against a ten the two pairs are also judged on their own. The entry for 7,7 is set only where
  // 14 as a whole is not surrendered.
  if (up == 10) {
    strategy_.surrender88[up] = SurrenderValue(8, 8, up) > BestWithoutSurrender(8, 8, up);
    strategy_.surrender77[up] =
        !strategy_.surrender[14][up] && SurrenderValue(7, 7, up) > BestWithoutSurrender(7, 7, up);
  }
}

// Weights every starting hand and up card by its probability. player follows StartValue, while cd
// takes the best first move for the exact cards; each hand's share also goes to the part of the
// move made.
EdgeParts Analyzer::Edge() {
  EdgeParts r;
  double player = 0, cd = 0;
  for (int up = 1; up <= 10; ++up) {
    for (int a = 1; a <= 10; ++a) {
      for (int b = a; b <= 10; ++b) {
        const double w = StartProb(a, b, up);
        if (w <= 0) continue;
        Action act = Action::kStand;
        const double v = StartValue(a, b, up, &act);
        player += w * v;
        switch (act) {
          case Action::kBlackjack: r.blackjackEv += w * v; r.blackjackFreq += w; break;
          case Action::kDouble: r.doubleEv += w * v; r.doubleFreq += w; break;
          case Action::kSplit: r.splitEv += w * v; r.splitFreq += w; break;
          case Action::kSurrender: r.surrenderEv += w * v; r.surrenderFreq += w; break;
          default: r.otherEv += w * v; r.otherFreq += w; break;
        }
        if (act == Action::kBlackjack) {
          cd += w * v;
          continue;
        }
        const HandValues hv = Values(a, b, up);
        double bestValue = std::max(hv.stand, hv.hit);
        if (hv.canDouble) bestValue = std::max(bestValue, hv.doubled);
        if (hv.canSplit) bestValue = std::max(bestValue, hv.split);
        if (hv.canSurrender) bestValue = std::max(bestValue, hv.surrender);
        // Including v keeps cd from falling below player on any hand, so cdEdge is no greater than
        // edge.
        cd += w * std::max(bestValue, v);
      }
    }
    // Counted once for each up card, with only that card removed, as the player's cards are not
    // known here.
    r.dealerBlackjackFreq += shoe_.Prob(up) * BlackjackChanceOf([&] {
      Shoe s = shoe_;
      s.Remove(up);
      return s;
    }(), up);
  }
  // The sums are the player's gain per unit staked; the sign is turned to give the house's edge.
  r.edge = -player;
  r.cdEdge = -cd;
  return r;
}

// Full early surrender overrides the other settings. Against 2..6 there is none under any rules.
SurrenderKind SurrenderAgainst(const ExactRules& rules, int up) {
  if (!rules.lateSurrender && !rules.earlySurrender && !rules.earlySurrenderVsTen) return SurrenderKind::kNone;
  if (up != 1 && up < 7) return SurrenderKind::kNone;
  if (rules.earlySurrender) return SurrenderKind::kEarly;
  if (up == 10) return rules.earlySurrenderVsTen ? SurrenderKind::kEarly : SurrenderKind::kLate;
  if (up == 1) {
    if (rules.earlySurrenderVsTen) return rules.lateSurrenderVsAce ? SurrenderKind::kLate : SurrenderKind::kNone;
    return SurrenderKind::kLate;
  }
  // For 7..9 the kind does not change the value: the dealer cannot have a blackjack, so late
  // surrender also costs 0.5.
  return SurrenderKind::kLate;
}

// Decides who accounts for a dealer blackjack: when true the Analyzer subtracts it as one stake,
// when false Stand and Bust charge it to the whole stake.
bool PeekedAgainst(const ExactRules& rules, int up) {
  if (!rules.holeCard) return false;
  // Here the hand must be played out against a possible blackjack, since reaching 21 turns that
  // loss into a push.
  if (up == 10 && rules.push21VsTenBlackjack) return false;
  return true;
}
