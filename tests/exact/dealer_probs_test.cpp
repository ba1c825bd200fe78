// The dealer's final totals: hand-computable shoes and an infinite deck's published bust rates.
#include <gtest/gtest.h>

#include <numeric>

#include "exact/analysis.h"
#include "exact/dealer.h"

namespace {

constexpr int kAce = 1, kTen = 10;

Shoe ShoeOf(std::initializer_list<std::pair<int, int>> cards, bool infinite = false) {
  Shoe s;
  s.infinite = infinite;
  for (auto [rank, n] : cards) {
    s.count[rank] += n;
    s.total += n;
  }
  return s;
}

double Sum(const DealerProbs& p) { return std::accumulate(p.begin(), p.end(), 0.0); }

// Only sixes and tens: 6 up draws to 12 or 16 and then busts unless 6,6,6 makes 18; a ten up
// stands on 20 or draws to 16 and busts.
TEST(DealerProbs, TensAndSixesByHand) {
  const DealerTable s17(false);
  // One deck's worth after the up card is taken: 3 sixes and 16 tens left for a 6 up.
  const DealerProbs six = s17.Probs(ShoeOf({{6, 3}, {kTen, 16}}), 6);
  EXPECT_NEAR(six[18 - 17], 3.0 / 19 * 2.0 / 18, 1e-12);
  EXPECT_NEAR(six[kDealerBust], 1 - 3.0 / 19 * 2.0 / 18, 1e-12);
  EXPECT_NEAR(six[kDealerBlackjack], 0, 1e-15);
  const DealerProbs ten = s17.Probs(ShoeOf({{6, 4}, {kTen, 15}}), kTen);
  EXPECT_NEAR(ten[20 - 17], 15.0 / 19, 1e-12);
  EXPECT_NEAR(ten[kDealerBust], 4.0 / 19, 1e-12);
  EXPECT_NEAR(Sum(ten), 1, 1e-12);
}

// An ace up over sixes and tens (proportions p and 1 - p): a ten underneath is a blackjack, a six a
// soft 17, which S17 stands on and H17 hits (a ten makes hard 17, a six hard 13 and then 19 or bust).
TEST(DealerProbs, SoftSeventeenStandsOrHits) {
  const double p = 0.25;
  const Shoe shoe = ShoeOf({{6, 1}, {kTen, 3}}, true);
  const DealerProbs s17 = DealerTable(false).Probs(shoe, kAce);
  EXPECT_NEAR(s17[kDealerBlackjack], 1 - p, 1e-12);
  EXPECT_NEAR(s17[0], p, 1e-12);
  const DealerProbs h17 = DealerTable(true).Probs(shoe, kAce);
  EXPECT_NEAR(h17[kDealerBlackjack], 1 - p, 1e-12);
  EXPECT_NEAR(h17[0], p * (1 - p), 1e-12);
  EXPECT_NEAR(h17[19 - 17], p * p * p, 1e-12);
  EXPECT_NEAR(h17[kDealerBust], p * p * (1 - p), 1e-12);
  // With the peek, the totals given no blackjack are these divided by p.
  EXPECT_NEAR(h17[19 - 17] / (1 - h17[kDealerBlackjack]), p * p, 1e-12);
}

// Published dealer bust rates from an infinite deck, dealer standing on soft 17, a blackjack
// counted as not busting: 35.36 % with a 2 up, 42.32 % with a 6, 11.53 % with an ace.
TEST(DealerProbs, InfiniteDeckPublishedBustRates) {
  ExactRules rules;
  rules.infinite = true;
  const Shoe shoe = FullShoe(rules);
  const DealerTable s17(false);
  struct Case { int up; double bust; };
  for (const Case c : {Case{2, 35.36}, Case{6, 42.32}, Case{kAce, 11.53}}) {
    const DealerProbs p = s17.Probs(shoe, c.up);
    EXPECT_NEAR(100 * p[kDealerBust], c.bust, 0.006) << "up card " << c.up;
    EXPECT_NEAR(Sum(p), 1, 1e-9);
  }
  // A dealer who hits soft 17 busts more often with a 6 up, and no differently with a 7 or more.
  const DealerTable h17(true);
  EXPECT_GT(h17.Probs(shoe, 6)[kDealerBust], s17.Probs(shoe, 6)[kDealerBust] + 0.01);
  EXPECT_NEAR(h17.Probs(shoe, 9)[kDealerBust], s17.Probs(shoe, 9)[kDealerBust], 1e-12);
}

// Blackjack chances a card counter learns first: 4/13 tens under an ace, 1/13 aces under a ten.
TEST(DealerProbs, BlackjackChanceOfAFullDeck) {
  const DealerTable s17(false);
  const Shoe deck = ShoeOf({{kAce, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}, {kTen, 16}});
  EXPECT_NEAR(s17.Probs(deck, kAce)[kDealerBlackjack], 16.0 / 51, 1e-12);
  Shoe tenUp = deck;
  tenUp.Add(kAce);
  tenUp.Remove(kTen);
  EXPECT_NEAR(s17.Probs(tenUp, kTen)[kDealerBlackjack], 4.0 / 51, 1e-12);
  for (int up = 1; up <= 10; ++up) EXPECT_NEAR(Sum(s17.Probs(deck, up)), 1, 1e-9) << up;
}

}  // namespace
