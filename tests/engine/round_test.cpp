// Rounds on a scripted shoe: dealer blackjack cases, splits, doubles, side bets, settlement and the
// dealer's drawn cards going back to the shoe.
#include <gtest/gtest.h>

#include "engine/philox.h"
#include "engine/round.h"
#include "engine/shoe.h"
#include "engine/statistics.h"
#include "engine_table.h"

using namespace engine_test;

namespace {

constexpr int kC = 0;  // the betting count of every scripted round

void OneSpotRound(const std::vector<int>& cards) {
  ScriptShoe(cards);
  sim.betCount = kC;
  sim.sideCount = kC;
  sim.handBaseline = HalfBank();
  sim.spotsThisRound = 1;
  PlayRound();
}

int R() { return kCoverBetting ? 1 : 0; }  // the row of a new simulation's first bet

class RoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandardTable();
    PlainTables();
  }
};

TEST_F(RoundTest, MoneyMovesInHalves) {
  sim.bank = 10;
  sim.bankHalf = false;
  WinHalves(3);  // a blackjack on a bet of 1 at 3:2
  EXPECT_EQ(sim.bank, 11);
  EXPECT_TRUE(sim.bankHalf);
  WinHalves(3);
  EXPECT_EQ(sim.bank, 13);
  EXPECT_FALSE(sim.bankHalf);
  LoseHalves(1);
  EXPECT_EQ(sim.bank, 12);
  EXPECT_TRUE(sim.bankHalf);
  LoseHalves(1);
  EXPECT_EQ(sim.bank, 12);
  EXPECT_FALSE(sim.bankHalf);
  Win(180);
  EXPECT_EQ(sim.bank, 192);
}

TEST_F(RoundTest, BlackjackAgainstThreeCardTwentyOneIsPaid) {
  sim.betUnits[R()].fill(90);
  OneSpotRound({11, 10, 10, 6, 5});
  EXPECT_EQ(sim.bank, 1000 + 135);  // 3:2 on 90
  EXPECT_EQ(sim.dealerTotal, 21);
  EXPECT_EQ(sim.blackjacksPaid[R()][kC], 1);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 1);
  EXPECT_EQ(sim.handsWon[R()][kC], 0);
  EXPECT_EQ((*sim.resultDist)[3][kC], 1);
}

struct DealerBlackjackCase {
  const char* name;
  bool holeCard;
  bool push21;
  std::vector<int> cards;
  int bankChange;
  int betsPlaced;
  int blackjackPushes;
  int handsPushed;
};

class DealerBlackjack : public RoundTest, public ::testing::WithParamInterface<DealerBlackjackCase> {};

TEST_P(DealerBlackjack, Settles) {
  const DealerBlackjackCase& k = GetParam();
  sim.holeCardGame = k.holeCard;
  sim.push21VsTenBlackjack = k.push21;
  sim.HDT[11].fill(kAlways);
  sim.SPT[8][11] = kAlways;
  OneSpotRound(k.cards);
  EXPECT_EQ(sim.bank - 1000, k.bankChange);
  EXPECT_EQ(sim.betsPlaced[R()][kC], k.betsPlaced);
  EXPECT_EQ(sim.blackjackPushes[R()][kC], k.blackjackPushes);
  EXPECT_EQ(sim.handsPushed[R()][kC], k.handsPushed);
  EXPECT_EQ(sim.dealerBjTenUp + sim.dealerBjAceUp, 1);
  EXPECT_EQ(sim.dealerHandSize[2], 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DealerBlackjack,
    ::testing::Values(
        // Hole card: the spot is not played.
        DealerBlackjackCase{"HoleCardSeventeenLoses", true, false, {10, 7, 11, 10}, -2, 1, 0, 0},
        DealerBlackjackCase{"HoleCardBlackjackPushes", true, false, {11, 10, 11, 10}, 0, 1, 1, 0},
        DealerBlackjackCase{"HoleCardElevenNotDoubled", true, false, {5, 6, 10, 11, 10}, -2, 1, 0, 0},
        // 21 pushes a ten-up blackjack: the spot is played and 21 pushes, a doubled 21 twice.
        DealerBlackjackCase{"Push21DoubledTwentyOne", true, true, {5, 6, 10, 11, 10}, 0, 2, 0, 2},
        DealerBlackjackCase{"Push21SeventeenLoses", true, true, {10, 7, 10, 11}, -2, 1, 0, 0},
        DealerBlackjackCase{"Push21BlackjackPushes", true, true, {11, 10, 10, 11}, 0, 1, 1, 0},
        DealerBlackjackCase{"Push21AceUpNotPlayed", true, true, {5, 6, 11, 10, 10}, -2, 1, 0, 0},
        // No hole card: played out first, then every stake is lost.
        DealerBlackjackCase{"NoHoleCardDoubleLost", false, false, {5, 6, 10, 11, 10}, -4, 2, 0, 0},
        DealerBlackjackCase{"NoHoleCardSplitAndDoubleLost", false, false, {8, 8, 11, 10, 3, 10, 9}, -6, 3, 0,
                            0},
        DealerBlackjackCase{"NoHoleCardBlackjackPushes", false, false, {11, 10, 11, 10}, 0, 1, 1, 0},
        DealerBlackjackCase{"NoHoleCardPush21", false, true, {5, 6, 10, 11, 10}, 0, 2, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct AceSplitCase {
  const char* name;
  bool multipleDraw;
  bool resplit;
  std::vector<int> cards;
  int splits;
  std::vector<int> totals;
  int bankChange;
};

class AceSplit : public RoundTest, public ::testing::WithParamInterface<AceSplitCase> {};

TEST_P(AceSplit, PlaysEachRule) {
  const AceSplitCase& k = GetParam();
  sim.multipleDrawSplitAces = k.multipleDraw;
  sim.resplitAces = k.resplit;
  sim.SPT[11].fill(kAlways);
  OneSpotRound(k.cards);
  EXPECT_EQ(sim.splitCount, k.splits);
  EXPECT_EQ(sim.splits[R()][kC], k.splits);
  int h = 0;
  for (int t : k.totals) EXPECT_EQ(sim.handTotals[h++], t) << "hand " << h - 1;
  EXPECT_EQ(sim.bank - 1000, k.bankChange);
  EXPECT_EQ(sim.betsPlaced[R()][kC], k.splits + 1);
  EXPECT_EQ(sim.dealPos, k.cards.size() + 1);
}

// Dealer 10, 7 stands on 17 in every case.
INSTANTIATE_TEST_SUITE_P(
    Rules, AceSplit,
    ::testing::Values(
        // One card each, a second ace makes 12.
        AceSplitCase{"OneCardEach", false, false, {11, 11, 10, 7, 11, 9}, 1, {12, 20}, 0},
        // Resplit on a second ace, up to maxSplits.
        AceSplitCase{"ResplitAces", false, true, {11, 11, 10, 7, 11, 5, 9, 2}, 2, {16, 20, 13}, -2},
        // Hitting split aces: A,A is soft 12 and draws.
        AceSplitCase{"MultipleDraw", true, false, {11, 11, 10, 7, 11, 6, 9}, 1, {18, 20}, 4},
        // Both rules: as any other pair, and a split ace with a ten is 21 paid even money.
        AceSplitCase{"Both", true, true, {11, 11, 10, 7, 11, 6, 9, 10, 8}, 2, {16, 21, 19}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTest, ResplitStopsAtTheLimit) {
  sim.SPT[8][10] = kNever;  // reversed: always split 8,8 against a ten
  sim.maxSplits = 2;
  OneSpotRound({8, 8, 10, 7, 8, 8, 3, 4, 5});
  // Hand 0 got a third 8 and was split again; its next 8 found no free split.
  EXPECT_EQ(sim.splitCount, 2);
  EXPECT_EQ(sim.handTotals[0], 16);
  EXPECT_EQ(sim.handTotals[1], 15);  // 8, 3, 4
  EXPECT_EQ(sim.handTotals[2], 13);
  EXPECT_EQ(sim.splits[R()][kC], 2);
  EXPECT_EQ(sim.bank, 1000 - 6);
}

// The hands of a spot are set when the spot is played: a spot the dealer's blackjack leaves unplayed
// keeps those of the last spot played (the postponed file holds splitCount as it stands).
TEST_F(RoundTest, SpotNotPlayedLeavesTheLastSplitCount) {
  sim.SPT[8][10] = kNever;  // reversed: always split 8,8 against a ten
  sim.maxSplits = 2;
  OneSpotRound({8, 8, 10, 7, 8, 8, 3, 4, 5});
  ASSERT_EQ(sim.splitCount, 2);
  OneSpotRound({10, 9, 10, 11});  // the dealer's ten and ace: the spot loses unplayed
  EXPECT_EQ(sim.bank, 1000 - 6 - 2);
  EXPECT_EQ(sim.splitCount, 2);
  EXPECT_EQ(sim.handIndex, 2);
}

TEST_F(RoundTest, FirstSplitIsFreeWithNoSplitsAllowed) {
  sim.SPT[8][10] = kNever;  // reversed: always split 8,8 against a ten
  sim.maxSplits = 0;
  OneSpotRound({8, 8, 10, 7, 8, 5});
  EXPECT_EQ(sim.splitCount, 1);
  EXPECT_EQ(sim.handTotals[0], 16);
  EXPECT_EQ(sim.handTotals[1], 13);
}

struct DasCase {
  bool das;
  int doubled;
  int bankChange;
};

class DoubleAfterSplit : public RoundTest, public ::testing::WithParamInterface<DasCase> {};

TEST_P(DoubleAfterSplit, OnlyWhenAllowed) {
  sim.doubleAfterSplit = GetParam().das;
  sim.SPT[8][10] = kNever;  // reversed: always split 8,8 against a ten
  sim.HDT[11].fill(kAlways);
  OneSpotRound({8, 8, 10, 7, 3, 10, 9});
  EXPECT_EQ(sim.handDoubled[0], GetParam().doubled);
  EXPECT_EQ(sim.hardDoubles[R()][kC], GetParam().doubled);
  EXPECT_EQ(sim.handTotals[0], 21);
  EXPECT_EQ(sim.handTotals[1], 17);
  EXPECT_EQ(sim.bank - 1000, GetParam().bankChange);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 2 + GetParam().doubled);
}

INSTANTIATE_TEST_SUITE_P(Rules, DoubleAfterSplit, ::testing::Values(DasCase{true, 1, 4}, DasCase{false, 0, 2}));

TEST_F(RoundTest, SplitOfTwoDoubledWinnersEntersEightHalfBets) {
  sim.SPT[5][6] = kAlways;
  for (int t = 9; t <= 11; ++t) sim.HDT[t].fill(kAlways);
  sim.betUnits[R()].fill(4);
  // The dealer's 6, 10 draws a 6 and busts; 5,5 is split: 5,6 doubles to 16, 5,4 doubles to 19.
  OneSpotRound({5, 5, 6, 10, 6, 6, 5, 4, 10});
  EXPECT_EQ(sim.handTotals[0], 16);
  EXPECT_EQ(sim.handTotals[1], 19);
  EXPECT_EQ(sim.dealerTotal, 22);
  EXPECT_EQ(sim.bank, 1000 + 16);
  EXPECT_EQ(sim.handsWon[R()][kC], 4);
  EXPECT_EQ((*sim.resultDist)[8][kC], 1);
}

TEST_F(RoundTest, DifferentTensStandWithoutTouchingTheMainSequence) {
  const std::uint32_t seed = 123456789u;

  for (int same = 0; same <= 1; ++same) {
    StandardTable();
    PlainTables();
    sim.noSplitDifferentTens = true;
    sim.SPT[10].fill(kAlways);
    sim.tensSameProb = same ? 1.0f : 0.0f;
    SetRandomSeed(seed);
    OneSpotRound({10, 10, 10, 7, 4, 9});
    // The side draw: seed x dealPos (5, before the split) x (bank + 1), advanced once.
    const std::uint32_t side = seed * 5u * 1001u * 134775813u + 1u;
    const Real expected = (Real(std::int32_t(side)) + 2147483648.0L) / 4294967296.0L;
    EXPECT_EQ(sim.tensDraw, expected);
    EXPECT_EQ(sim.randSeed, seed);
    if (same) {
      EXPECT_EQ(sim.splitCount, 1);
      EXPECT_EQ(sim.handTotals[0], 14);
      EXPECT_EQ(sim.handTotals[1], 19);
    } else {
      EXPECT_EQ(sim.splitCount, 0);
      EXPECT_EQ(sim.handTotals[0], 20);
      EXPECT_EQ(sim.dealPos, 5);
      EXPECT_EQ(sim.bank, 1002);
    }
  }
}

// Under Philox the side draw is a block of the second stream (the first key word complemented),
// numbered by the shoe and by dealPos x (bank + 1), and the shuffle's stream does not move.
TEST_F(RoundTest, DifferentTensUnderPhiloxLeaveTheShuffleStreamAlone) {
  StandardTable();
  PlainTables();
  sim.noSplitDifferentTens = true;
  sim.SPT[10].fill(kAlways);
  sim.tensSameProb = 0.0f;
  SeedPhilox(2024, 3);
  philoxActive = true;
  const PhiloxStream before = philox;
  OneSpotRound({10, 10, 10, 7, 4, 9});
  philoxActive = false;
  const std::uint32_t key[2] = {~2024u, 3u};
  std::uint32_t block[4];
  PhiloxBlocks(key, (std::uint64_t(sim.shoesPlayed) << 32) | (5u * 1001u), 1, block);
  EXPECT_EQ(sim.tensDraw, Real(block[0]) / 4294967296.0L);
  EXPECT_EQ(philox.counter, before.counter);
  EXPECT_EQ(philox.next, before.next);
  EXPECT_EQ(sim.splitCount, 0);
}

TEST_F(RoundTest, TwoInsuredSpotsMakeOneWholeBet) {
  sim.insuranceIndex = kAlways;
  sim.betUnits[R()].fill(1);
  sim.spotsThisRound = 2;
  ScriptShoe({10, 9, 10, 8, 11, 7});
  sim.betCount = kC;
  sim.sideCount = kC;
  sim.handBaseline = HalfBank();
  PlayRound();
  // Insurance lost twice (a half each), 19 beats soft 18, 18 pushes.
  EXPECT_EQ(sim.bank, 1000);
  EXPECT_FALSE(sim.bankHalf);
  EXPECT_EQ(sim.insuranceLost[R()][kC], 2);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 3);
  EXPECT_FALSE(sim.betsPlacedHalf[R()][kC]);
  // Seen before the counter plays: 10, 9, 10, 8 and the ace.
  EXPECT_EQ(sim.postDealCount, -3);
  EXPECT_EQ(sim.insuranceLostByCount[-3], 2);
  // In half sub-units over a bet of 1: spot 1 won 2 and lost 1, spot 2 lost 1.
  EXPECT_EQ((*sim.resultDist)[1][kC], 1);
  EXPECT_EQ((*sim.resultDist)[-1][kC], 1);
  EXPECT_EQ(sim.spotCovariance[kC], -1);
}

TEST_F(RoundTest, InsuranceWinsTwoToOne) {
  sim.insuranceIndex = kAlways;
  OneSpotRound({10, 9, 11, 10});
  // Wins 2 on the half-bet insurance, loses the bet of 2 to the blackjack.
  EXPECT_EQ(sim.bank, 1000);
  EXPECT_EQ(sim.insuranceWon[R()][kC], 1);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 1);
  EXPECT_TRUE(sim.betsPlacedHalf[R()][kC]);
}

struct OverUnderCase {
  int c1, c2;
  int bet;
  long halfBankChange;  // side bets only: the main hand is a push against 19 or 17
  int overWon, overLost, underWon, underLost;
};

class OverUnder : public RoundTest, public ::testing::WithParamInterface<OverUnderCase> {};

TEST_P(OverUnder, SettlesBothBets) {
  const OverUnderCase& k = GetParam();
  sim.overUnderOn = true;
  sim.overIndex = kAlways;
  sim.underIndex = kNever;
  sim.betUnits[R()].fill(Byte(k.bet));
  sim.HHT[13].fill(kNever);  // 6,7 hits to 19
  // The dealer's 10, 9 stands; the spot ends on 19 (6,7 with a 6, soft 12 with a 7) and pushes.
  OneSpotRound({k.c1, k.c2, 10, 9, k.c1 == 6 ? 6 : 7});
  EXPECT_EQ(sim.handTotals[0], 19);
  EXPECT_EQ(HalfBank() - 2000, k.halfBankChange);
  EXPECT_EQ(sim.overWon[R()][kC], k.overWon);
  EXPECT_EQ(sim.overLost[R()][kC], k.overLost);
  EXPECT_EQ(sim.underWon[R()][kC], k.underWon);
  EXPECT_EQ(sim.underLost[R()][kC], k.underLost);
  EXPECT_EQ(sim.overWonBySide[kC] + sim.overLostBySide[kC], 1);
  EXPECT_EQ(sim.underWonBySide[kC] + sim.underLostBySide[kC], 1);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 2);  // two halves and the hand
}

INSTANTIATE_TEST_SUITE_P(Totals, OverUnder,
                         ::testing::Values(
                             // 13 loses both: two stakes of one sub-unit.
                             OverUnderCase{6, 7, 2, -4, 0, 1, 0, 1},
                             // A,A counts 2: under wins, over loses.
                             OverUnderCase{11, 11, 2, 0, 0, 1, 1, 0},
                             // a bet of 1: half sub-unit stakes, the carry makes it whole.
                             OverUnderCase{6, 7, 1, -2, 0, 1, 0, 1},
                             OverUnderCase{11, 11, 1, 0, 0, 1, 1, 0}));

TEST_F(RoundTest, SurrenderLosesHalfTheBet) {
  sim.lateSurrender = true;
  for (int t = 12; t <= 17; ++t) sim.LST[t].fill(kAlways);
  sim.betUnits[R()].fill(4);
  OneSpotRound({10, 6, 10, 7});
  EXPECT_EQ(sim.bank, 998);
  EXPECT_EQ(sim.surrenders[R()][kC], 1);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 1);
  EXPECT_EQ((*sim.resultDist)[-1][kC], 1);
  // No hand was compared with the dealer, who drew nothing.
  EXPECT_EQ(sim.dealerUnneeded, 1);
}

TEST_F(RoundTest, DealerDrawsGoBackWhenEveryHandBusts) {
  sim.HHT[16].fill(kNever);
  OneSpotRound({10, 6, 10, 4, 2, 3, 8});
  // Dealer 10, 4 drew 2 and 3 (19) face down; the spot hit 16 with the 8 and busted.
  EXPECT_EQ(sim.bank, 998);
  EXPECT_EQ(sim.dealerHandSize[4], 0);
  EXPECT_EQ(sim.dealerHandSize[2], 1);
  EXPECT_EQ(sim.dealerHitCards[2], 0);
  EXPECT_EQ(sim.dealerHitCards[3], 0);
  EXPECT_EQ(sim.dealerFinal[10][19], 1);  // the unneeded hand's total stays counted
  // The dealer's cards are the next two, in the order drawn; the spot's hit card moved before them.
  EXPECT_EQ(sim.dealPos, 6);
  EXPECT_EQ(sim.shoe[5], 8);
  EXPECT_EQ(sim.shoe[6], 2);
  EXPECT_EQ(sim.shoe[7], 3);
  // Counted: 10, 6, 10, 8 seen and the hole 4 at the end; the 2 and 3 never.
  EXPECT_EQ(sim.runningCount, 0);
  EXPECT_EQ(sim.pendingCards, 1);
}

TEST_F(RoundTest, DealerDrawsStayWhenAHandIsCompared) {
  OneSpotRound({10, 6, 10, 4, 2, 3});
  EXPECT_EQ(sim.dealerUnneeded, 0);
  EXPECT_EQ(sim.dealerHandSize[4], 1);
  EXPECT_EQ(sim.dealerHitCards[2], 1);
  EXPECT_EQ(sim.dealPos, 7);
  EXPECT_EQ(sim.runningCount, 2);  // -1 +1 -1 seen, the hole 4, the 2 and the 3 at the end
}

TEST_F(RoundTest, ShoeRenewedWhileTheDealerDrawsKeepsTheDealersHand) {
  sim.cardsInShoe = 6;
  sim.lateSurrender = true;
  sim.LST[16].fill(kAlways);
  OneSpotRound({10, 6, 10, 4, 2, 3});
  // The 3 was the shoe's last card: the shoe was renewed while the dealer drew.
  EXPECT_EQ(sim.shoesPlayed, 2);
  EXPECT_EQ(sim.dealerHandSize[4], 1);
  EXPECT_EQ(sim.dealerHandSize[2], 0);
  EXPECT_EQ(sim.dealerHitCards[2], 1);
  EXPECT_EQ(sim.dealerHitCards[3], 1);
  EXPECT_EQ(sim.dealPos, 1);
  EXPECT_EQ(sim.runningCount, 0);  // the new shoe's count; nothing of it was seen
  int counts[12] = {};
  for (int i = 1; i <= 6; ++i) counts[sim.shoe[i]] += 1;
  EXPECT_EQ(counts[10], 2);
  EXPECT_EQ(counts[6], 1);
  EXPECT_EQ(counts[4], 1);
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 1);
}

TEST_F(RoundTest, TwoSpotsFillDistributionAndCovariance) {
  sim.spotsThisRound = 2;
  ScriptShoe({10, 9, 10, 6, 10, 8});
  sim.betCount = kC;
  sim.sideCount = kC;
  sim.handBaseline = HalfBank();
  PlayRound();
  // 19 wins, 16 loses against 18.
  EXPECT_EQ((*sim.resultDist)[2][kC], 1);
  EXPECT_EQ((*sim.resultDist)[-2][kC], 1);
  EXPECT_EQ(sim.spotProduct, -16);
  EXPECT_EQ(sim.spotCovariance[kC], -4);
  EXPECT_EQ(sim.handsWon[R()][kC], 1);
  EXPECT_EQ(sim.betsPlaced[R()][kC], 2);
  EXPECT_EQ(sim.dealerFinal[10][18], 1);
  EXPECT_EQ(sim.postDealFreq[-2], 1);  // 10, 9, 10, 6, 10 seen
}

TEST_F(RoundTest, ZeroBetSpotEntersNoDistribution) {
  sim.betUnits[R()].fill(0);
  OneSpotRound({10, 9, 10, 8});
  for (int q = -21; q <= 21; ++q) EXPECT_EQ((*sim.resultDist)[q][kC], 0);
  EXPECT_EQ(sim.handsWon[R()][kC], 1);
  EXPECT_EQ(sim.bank, 1000);
}

}  // namespace
