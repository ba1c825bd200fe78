#include "engine/count_tables.h"

#include <algorithm>
#include <cstdlib>

CountTableSet countTables;

namespace {

// At most this many entries (about 2.5 MB): a longer range of running counts is cut around the
// start count, and the counts beyond it go by the formulas.
constexpr long kMaxEntries = 100000;
// Cards that can be dealt again after a shoe is renewed in the middle of a round, and the face-down
// cards of a round counted as unseen: the ranges reach this far beyond a plain shoe.
constexpr long kCardMargin = 64;

CountTableKey KeyOfState() {
  CountTableKey k;
  k.tcOn = sim.tcOn;
  k.aceSideCount = sim.aceSideCount;
  k.deckResolution = sim.deckResolution;
  k.acMult = sim.acMult;
  k.insuranceDivisor = sim.insuranceDivisor;
  k.decks = sim.decks;
  k.aceAdjust = sim.aceAdjust;
  k.minObs = sim.minObs;
  k.maxObs = sim.maxObs;
  k.minObsTc = sim.minObsTc;
  k.maxObsTc = sim.maxObsTc;
  k.startCount = sim.startCount;
  k.cardsInShoe = sim.cardsInShoe;
  k.unitsPerCard = sim.unitsPerCard;
  k.tcUnitFactor = sim.tcUnitFactor;
  k.tcCardFactor = sim.tcCardFactor;
  k.acUnitFactor = sim.acUnitFactor;
  k.acCardFactor = sim.acCardFactor;
  k.aceTermAc = sim.aceTermAc;
  for (int v = 2; v <= 11; ++v) {
    k.countValues[std::size_t(v - 2)] = sim.countValues[v];
    k.composition[std::size_t(v - 2)] = sim.composition[v];
  }
  return k;
}

void Build() {
  CountTableSet& t = countTables;
  t.key = KeyOfState();
  t.built = false;
  t.betting.clear();
  t.sideCount.clear();
  t.postDeal.clear();
  t.decisionCount.clear();
  t.rowOfCards.clear();
  t.cardsServed = 0;
  t.rcLo = t.rcCount = t.depths = 0;
  // The running counts of a shoe: the start count plus any part of the shoe's cards.
  long lo = sim.startCount, hi = sim.startCount, widest = 0;
  for (int v = 2; v <= 11; ++v) {
    const long per = long(sim.countValues[v]) * long(sim.composition[v]) * long(sim.decks);
    (per < 0 ? lo : hi) += per;
    widest = std::max(widest, std::labs(long(sim.countValues[v])));
  }
  lo = std::max(lo - widest * kCardMargin, -32768L);
  hi = std::min(hi + widest * kCardMargin, 32767L);
  const long cards = std::min(long(sim.cardsInShoe) + 1 + kCardMargin, long(kMaxCards) + 1);
  const long depths = CountDepth(cards) + 1;
  if (hi - lo + 1 > kMaxEntries / depths) {
    const long half = kMaxEntries / depths / 2;
    lo = std::max(lo, long(sim.startCount) - half);
    hi = std::min(hi, long(sim.startCount) + half);
  }
  t.rcLo = lo;
  t.rcCount = hi - lo + 1;
  t.depths = depths;
  t.rowOfCards.resize(std::size_t(cards + 1));
  for (long c = 0; c <= cards; ++c) t.rowOfCards[std::size_t(c)] = std::uint32_t(CountDepth(c) * t.rcCount);
  t.cardsServed = t.rowOfCards.size();
  const std::size_t n = std::size_t(t.rcCount * t.depths);
  if (sim.aceSideCount) {
    t.sideCount.resize(n);
  } else {
    t.betting.resize(n);
  }
  t.postDeal.resize(n);
  t.decisionCount.resize(n);
  for (long D = 0; D < depths; ++D) {
    for (long rc = lo; rc <= hi; ++rc) {
      const std::size_t e = std::size_t(D * t.rcCount + rc - lo);
      if (sim.aceSideCount) {
        t.sideCount[e] = SideCountAt(int(rc), D);
      } else {
        BettingValues& b = t.betting[e];
        b.countNow = Single(BettingCountAt(int(rc), D, 0));
        b.betCount = BetCountOf(b.countNow);
        if (sim.deckResolution > 0 && rc != 0) b.deckUnitsLeft = Word(D);
      }
      t.postDeal[e] = PostDealCountsAt(int(rc), D);
      t.decisionCount[e] = PlayingTrueCountAt(int(rc), D);
    }
  }
  t.built = true;
  t.builds += 1;
}

}  // namespace

void PrepareCountTables() {
  // Without a true count conversion every count is the running count: nothing to tabulate.
  if (!countTables.enabled || !sim.tcOn) {
    countTables.built = false;
    return;
  }
  if (countTables.built && countTables.key == KeyOfState()) return;
  Build();
}

int BettingFromTables() {
  if (countTables.servesBetting) {
    const long e = CountTableEntry(sim.runningCount, CardsNotDealt());
    if (e < 0) return kNoTabulatedCount;
    const BettingValues& b = countTables.betting[std::size_t(e)];
    if (b.deckUnitsLeft != kDeckUnitsKept) sim.deckUnitsLeft = b.deckUnitsLeft;
    sim.countNow = b.countNow;
    return b.betCount;
  }
  if (!sim.tcOn) {
    // The betting count is acMult x rc, a whole number that a Single holds exactly and that the
    // conversion leaves as it is.
    const int value = int(sim.acMult) * int(sim.runningCount);
    sim.countNow = Single(value);
    int c = value;
    if (c > sim.maxObs) c = sim.maxObs;
    if (c < sim.minObs) c = sim.minObs;
    return c;
  }
  return kNoTabulatedCount;
}
