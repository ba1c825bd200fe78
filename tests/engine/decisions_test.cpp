// The counter's choices: surrender steps and vetoes, splitting with the reversed comparisons, soft and
// hard play, doubling rules and the 7,7 rule.
#include <gtest/gtest.h>

#include "engine/decisions.h"
#include "engine/shoe.h"
#include "engine_table.h"

using namespace engine_test;

namespace {

struct SurrenderCase {
  const char* name;
  int c1, c2, up;
  int count;
  bool surrenders;
  // Rules and indices beyond the plain tables.
  bool early = false, earlyVsTen = false, lateVsAce = false;
  int dealerTwoCards = 17;
  int lst = kNever;     // LST row of the total, against the up card
  int est = kNever;     // EST entry of the total
  int su7710 = kNever, su8810 = kNever;
};

class Surrender : public ::testing::TestWithParam<SurrenderCase> {};

TEST_P(Surrender, FollowsStepsAndVetoes) {
  const SurrenderCase& k = GetParam();
  StandardTable();
  PlainTables();
  sim.lateSurrender = true;
  sim.earlySurrender = k.early;
  sim.earlySurrenderVsTen = k.earlyVsTen;
  sim.lateSurrenderVsAce = k.lateVsAce;
  sim.card1 = Byte(k.c1);
  sim.card2 = Byte(k.c2);
  sim.dealerUp = Byte(k.up);
  sim.dealerTwoCards = Byte(k.dealerTwoCards);
  sim.playCount = ShortInt(k.count);
  const int total = k.c1 + k.c2;
  if (total >= 12 && total <= 17) sim.LST[total][k.up] = ShortInt(k.lst);
  if (total >= 4 && total <= 19) sim.EST[total][k.up] = ShortInt(k.est);
  sim.su7710 = ShortInt(k.su7710);
  sim.su8810 = ShortInt(k.su8810);
  EXPECT_EQ(SurrenderDecision(), k.surrenders);
  EXPECT_EQ(sim.decisionCount, k.count);
}

SurrenderCase Case(const char* name, int c1, int c2, int up, int count, bool yes) {
  SurrenderCase k{};
  k.name = name;
  k.c1 = c1;
  k.c2 = c2;
  k.up = up;
  k.count = count;
  k.surrenders = yes;
  return k;
}

std::vector<SurrenderCase> SurrenderCases() {
  std::vector<SurrenderCase> v;
  auto add = [&](SurrenderCase k, auto change) {
    change(k);
    v.push_back(k);
  };
  add(Case("SixteenAtIndex", 10, 6, 10, 0, true), [](auto& k) { k.lst = 0; });
  add(Case("SixteenBelowIndex", 10, 6, 10, -1, false), [](auto& k) { k.lst = 0; });
  add(Case("SeventeenVsTenAtOrAbove", 10, 7, 10, 3, true), [](auto& k) { k.lst = 2; });
  add(Case("SeventeenVsTenBelow", 10, 7, 10, 1, false), [](auto& k) { k.lst = 2; });
  // Against an ace, hard 17 surrenders at or below the index.
  add(Case("SeventeenVsAceAtOrBelow", 10, 7, 11, 2, true), [](auto& k) { k.lst = 2; });
  add(Case("SeventeenVsAceAbove", 10, 7, 11, 3, false), [](auto& k) { k.lst = 2; });
  // Surrender against ten only: the late table does not act against an ace.
  add(Case("VsTenOnlyNotAgainstAce", 10, 6, 11, 0, false), [](auto& k) {
    k.earlyVsTen = true;
    k.lst = kAlways;
  });
  add(Case("VsTenWithAceRule", 10, 6, 11, 0, true), [](auto& k) {
    k.earlyVsTen = true;
    k.lateVsAce = true;
    k.lst = kAlways;
  });
  // The early table for the totals outside 12..17.
  add(Case("EarlyFive", 2, 3, 11, 0, true), [](auto& k) {
    k.early = true;
    k.est = kAlways;
  });
  add(Case("EarlyTableNeedsEarlyRule", 2, 3, 11, 0, false), [](auto& k) { k.est = kAlways; });
  // A hand with an ace never surrenders by the tables.
  add(Case("AceSixNever", 11, 6, 11, 0, false), [](auto& k) { k.lst = kNever; });
  // 7,7 against a ten from SU7710 on.
  add(Case("SevensAtIndex", 7, 7, 10, 0, true), [](auto& k) { k.su7710 = 0; });
  add(Case("SevensBelowIndex", 7, 7, 10, -1, false), [](auto& k) { k.su7710 = 0; });
  add(Case("SevensOnlyAgainstTen", 7, 7, 9, 5, false), [](auto& k) { k.su7710 = 0; });
  // 8,8 vetoes.
  add(Case("EightsVsNine", 8, 8, 9, 0, false), [](auto& k) { k.lst = kAlways; });
  add(Case("EightsVsTenBelowSu8810", 8, 8, 10, 0, false), [](auto& k) {
    k.lst = kAlways;
    k.su8810 = 1;
  });
  add(Case("EightsVsTenAtSu8810", 8, 8, 10, 1, true), [](auto& k) {
    k.lst = kAlways;
    k.su8810 = 1;
  });
  add(Case("EightsVsAceLate", 8, 8, 11, 0, false), [](auto& k) { k.lst = kAlways; });
  add(Case("EightsVsAceEarly", 8, 8, 11, 0, true), [](auto& k) {
    k.early = true;
    k.lst = kAlways;
  });
  // Against a dealer blackjack only the early rules surrender.
  add(Case("BlackjackAceUpLate", 10, 6, 11, 0, false), [](auto& k) {
    k.lst = kAlways;
    k.dealerTwoCards = 21;
  });
  add(Case("BlackjackTenUpLate", 10, 6, 10, 0, false), [](auto& k) {
    k.lst = kAlways;
    k.dealerTwoCards = 21;
  });
  add(Case("BlackjackTenUpEarlyVsTen", 10, 6, 10, 0, true), [](auto& k) {
    k.lst = kAlways;
    k.earlyVsTen = true;
    k.dealerTwoCards = 21;
  });
  return v;
}

INSTANTIATE_TEST_SUITE_P(Steps, Surrender, ::testing::ValuesIn(SurrenderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class CounterPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    StandardTable();
    PlainTables();
  }
  // Plays one hand of cards c1, c2 at a running count of rc (no true count), drawing from the shoe.
  int Play(int c1, int c2, int up, int rc, const std::vector<int>& draws) {
    ScriptShoe(draws);
    sim.card1 = Byte(c1);
    sim.card2 = Byte(c2);
    sim.dealerUp = Byte(up);
    sim.runningCount = Integer(rc);
    sim.handBets[0] = 2;
    sim.handDoubled[0] = 0;
    StartHand();
    return sim.handTotals[0];
  }
};

TEST_F(CounterPlay, SoftEighteenFollowsTheStandingIndex) {
  sim.SHT[10] = 2;
  EXPECT_EQ(Play(11, 7, 10, 1, {3}), 21);  // below the index: hits
  EXPECT_EQ(Play(11, 7, 10, 2, {3}), 18);  // at the index: stands
}

TEST_F(CounterPlay, SoftSeventeenAlwaysHitsSoftNineteenAlwaysStands) {
  sim.SHT.fill(kNever);
  EXPECT_EQ(Play(11, 6, 10, 0, {2}), 19);
  EXPECT_EQ(Play(11, 8, 10, 0, {2}), 19);
  EXPECT_EQ(sim.dealPos, 1);
}

TEST_F(CounterPlay, DrawnAceGoesThroughTheSoftPlay) {
  // 4,2 hits an ace: soft 17 always hits, the 3 makes soft 20.
  EXPECT_EQ(Play(4, 2, 10, 0, {11, 3}), 20);
  // 10,6 hits an ace: 27 with the ace as 11, so 17 once the soft play has taken the 10 off.
  sim.HHT[16].fill(kNever);
  EXPECT_EQ(Play(10, 6, 10, 0, {11, 3}), 17);
  sim.HHT[17].fill(kNever);
  EXPECT_EQ(Play(10, 6, 10, 0, {11, 3}), 20);
}

TEST_F(CounterPlay, DoubledSoftTwentyOneWithAnAceEndsOnTwelve) {
  sim.SDT[21][6] = kAlways;
  sim.splitCount = 0;
  // A split hand of ace and ten may double soft 21.
  ScriptShoe({11});
  sim.card1 = 11;
  sim.card2 = 10;
  sim.dealerUp = 6;
  sim.splitCount = 1;
  sim.handIndex = 1;
  sim.handBets[1] = 2;
  sim.decisionCount = 0;
  PlayCounterHand();
  EXPECT_EQ(sim.handDoubled[1], 1);
  EXPECT_EQ(sim.handBets[1], 4);
  EXPECT_EQ(sim.handTotals[1], 12);
  EXPECT_EQ(sim.softDoubles[kCoverBetting ? 1 : 0][sim.betCount], 1);
}

TEST_F(CounterPlay, BlackjackNeverDoubles) {
  sim.SDT[21].fill(kAlways);
  EXPECT_EQ(Play(11, 10, 6, 0, {5}), 21);
  EXPECT_EQ(sim.handDoubled[0], 0);
}

TEST_F(CounterPlay, HardDoubleNeedsTheTotalInTheDoublingSet) {
  sim.HDT[9].fill(kAlways);
  for (int t = 0; t <= 255; ++t) sim.hardDoubleTotals[t] = false;
  sim.hardDoubleTotals[10] = sim.hardDoubleTotals[11] = true;
  EXPECT_EQ(Play(5, 4, 6, 0, {3, 10}), 12);  // hits the 9 instead, and stands on 12
  EXPECT_EQ(sim.handDoubled[0], 0);
}

TEST_F(CounterPlay, SevensAgainstTenStandFromH7710) {
  sim.HHT[14].fill(kNever);
  sim.HHT[16].fill(kNever);
  sim.h7710 = 1;
  EXPECT_EQ(Play(7, 7, 10, 1, {2}), 14);  // stands at the index
  // Below it 7,7 hits to 16 and on, as HHT says.
  EXPECT_EQ(Play(7, 7, 10, 0, {2, 3}), 19);
  sim.h7710 = -5;
  EXPECT_EQ(Play(7, 7, 10, 0, {2}), 14);
}

TEST_F(CounterPlay, SplitComparisonsOfEightsAndThrees) {
  // 8,8 against a ten splits unless the count exceeds SPT[8][10].
  sim.SPT[8][10] = 1;
  Play(8, 8, 10, 1, {10, 10});
  EXPECT_EQ(sim.splitCount, 1);
  Play(8, 8, 10, 2, {10, 10});
  EXPECT_EQ(sim.splitCount, 0);
  // 3,3 against a 7 splits at or below SPT[3][7].
  sim.SPT[3][7] = 0;
  Play(3, 3, 7, 0, {10, 10, 10, 10});
  EXPECT_EQ(sim.splitCount, 1);
  Play(3, 3, 7, 1, {10, 10});
  EXPECT_EQ(sim.splitCount, 0);
  // Any other pair splits at or above its index.
  sim.SPT[9][6] = 1;
  Play(9, 9, 6, 1, {10, 10});
  EXPECT_EQ(sim.splitCount, 1);
  Play(9, 9, 6, 0, {10, 10});
  EXPECT_EQ(sim.splitCount, 0);
}

TEST(SideBetChoice, OverUnderAndInsuranceThresholds) {
  StandardTable();
  sim.acMult = 4;
  sim.sideCount = -9;  // -2.25 true, -2 toward zero
  sim.overIndex = -2;
  sim.underIndex = -3;
  EXPECT_TRUE(TakesOverBet());
  EXPECT_EQ(sim.overUnderTc, -2.0f);
  EXPECT_FALSE(TakesUnderBet());
  sim.underIndex = -2;
  EXPECT_TRUE(TakesUnderBet());
  sim.insuranceIndex = 13;
  sim.insuranceCount = 12;
  EXPECT_FALSE(TakesInsurance());
  sim.insuranceCount = 13;
  EXPECT_TRUE(TakesInsurance());
}

}  // namespace
