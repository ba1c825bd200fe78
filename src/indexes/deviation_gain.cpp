/*
 * Prices a table cell's play against its alternative on one shoe composition. HandsOfCell lists
 * the two-card hands a cell decides; GainOf takes one of them and subtracts the other play's value
 * from the table play's. Insurance needs only the chance of a ten, while the other cells read the
 * analyser's values for the hand and up card.
 */
#include "indexes/deviation_gain.h"

namespace {

constexpr int kAce = 1, kTen = 10;

// The value of a two-card hand played on without splitting or surrender: doubled where basic
// strategy doubles and the rules allow it, else hit or stood by the strategy.
double PlayedOn(const HandValues& v, int c1, int c2, int up, const BasicStrategy& b) {
  // A pair of aces is kept out of the soft hands and counted as 12, which the range 7 to 11 below
  // never doubles and which then always hits. A,7 gives 1 + 7 + 10 = 18, soft.
  const bool soft = (c1 == kAce || c2 == kAce) && !(c1 == kAce && c2 == kAce);
  const int total = soft ? c1 + c2 + 10 : (c1 == kAce && c2 == kAce ? 12 : c1 + c2);
  const bool doubles = v.canDouble && (soft ? b.softDouble[total][up] : total >= 7 && total <= 11 && b.hardDouble[total][up]);
  if (doubles) return v.doubled;
  const bool hits = (c1 == kAce && c2 == kAce) ? true : StrategyHits(b, total, soft, up);
  return hits ? v.hit : v.stand;
}

double InsuranceGain(const Shoe& shoe, const HandOfCell& h) {
  Shoe s = shoe;
  s.Remove(h.c1);
  s.Remove(h.c2);
  s.Remove(kAce);
  // Half a bet that pays 2 to 1 when the hole card is a ten.
  const double p = s.Prob(kTen);
  // Winning 2 with chance p and losing 1 otherwise gives 2p - (1 - p) = 3p - 1, halved for the
  // half bet. It is zero at p = 1/3; p = 0.4 gives 0.1 of the initial bet.
  return 0.5 * (3 * p - 1);
}

}  // namespace

std::vector<HandOfCell> HandsOfCell(const Deviation& d, const BasicStrategy& b) {
  std::vector<HandOfCell> hands;
  // Starting c at a lists each unordered hand once: row 16 gives 6,10 and 7,9, with 8,8 added only
  // for a standing cell where basic strategy does not split it.
  auto hardHands = [&](bool surrender) {
    for (int a = 2; a <= 10; ++a)
      for (int c = a; c <= 10; ++c) {
        if (a + c != d.row) continue;
        if (a == c && (b.split[a][d.up] || (surrender && a == 8))) continue;
        hands.push_back({a, c});
      }
  };
  switch (d.table) {
    case IndexTable::kHardStand:
    case IndexTable::kHardDouble: hardHands(false); break;
    case IndexTable::kSurrender: hardHands(true); break;
    case IndexTable::kSoftStand:
    case IndexTable::kSoftDouble: hands.push_back({kAce, d.row - 11}); break;
    case IndexTable::kSplit: hands.push_back({d.row, d.row}); break;
    case IndexTable::kInsurance:
      for (int a = 1; a <= 10; ++a)
        for (int c = a; c <= 10; ++c) hands.push_back({a, c});
      break;
  }
  return hands;
}

PlayGain GainOf(Analyzer& a, const Deviation& d, const HandOfCell& h, const BasicStrategy& b, const ExactRules& rules) {
  PlayGain g;
  if (d.table == IndexTable::kInsurance) {
    g.gain = InsuranceGain(a.StartShoe(), h);
    // Declining insurance is worth 0, so the bet's value is also its gain.
    g.tablePlay = g.gain;
    return g;
  }
  const HandValues v = a.Values(h.c1, h.c2, d.up);
  double other = 0;
  switch (d.table) {
    case IndexTable::kHardStand:
    case IndexTable::kSoftStand:
      g.tablePlay = v.stand;
      other = v.hit;
      break;
    case IndexTable::kHardDouble:
    case IndexTable::kSoftDouble: {
      g.tablePlay = v.doubled;
      const int total = h.c1 == kAce ? 11 + h.c2 : h.c1 + h.c2;
      // The alternative is the plain hit or stand even where basic strategy doubles; taking the
      // strategy's own play there would compare doubling with itself.
      other = StrategyHits(b, total, h.c1 == kAce, d.up) ? v.hit : v.stand;
      break;
    }
    case IndexTable::kSplit:
      g.tablePlay = v.split;
      other = PlayedOn(v, h.c1, h.c2, d.up, b);
      break;
    case IndexTable::kSurrender:
      g.tablePlay = v.surrender;
      other = (h.c1 == h.c2 && b.split[h.c1][d.up]) ? v.split : PlayedOn(v, h.c1, h.c2, d.up, b);
      break;
    case IndexTable::kInsurance: break;
  }
  (void)rules;
  g.gain = g.tablePlay - other;
  return g;
}
