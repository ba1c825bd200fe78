// A blackjack payoff the settings record cannot hold (6:5, 7:5), given by the extension
// blackjackPays: the bank is paid exactly, the results count it at its ratio, the rules name it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/extensions.h"
#include "engine/round.h"
#include "engine/shoe.h"
#include "engine/statistics.h"
#include "engine_table.h"
#include "report/report_header.h"
#include "report/results.h"

using namespace engine_test;

namespace {

int R() { return kCoverBetting ? 1 : 0; }

class BlackjackPayoffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StandardTable();
    PlainTables();
  }
  void TearDown() override { SetExtensions({}); }

  // One round on a shoe that deals the player ace and ten against a dealer's 16 drawing to 21.
  void BlackjackRound(int bet) {
    sim.betUnits[R()].fill(Byte(bet));
    ScriptShoe({11, 10, 10, 6, 5});
    sim.betCount = 0;
    sim.sideCount = 0;
    sim.handBaseline = HalfBank();
    sim.spotsThisRound = 1;
    PlayRound();
  }

  // One round of one spot on a scripted shoe: the player's two cards, the dealer's up card and
  // hole card, then the dealer's draws.
  void Round(const std::vector<int>& cards, int bet) {
    sim.betUnits[R()].fill(Byte(bet));
    // The cover builds count each hand in its spot's row: every round in the same one.
    if constexpr (kCoverBetting) sim.spotRow[1] = ShortInt(R());
    ScriptShoe(cards);
    sim.betCount = 0;
    sim.sideCount = 0;
    sim.handBaseline = HalfBank();
    sim.spotsThisRound = 1;
    PlayRound();
  }
};

struct PayoffCase {
  const char* pays;
  int bet;  // sub-units
  int won;  // sub-units, by hand: bet x A / B
};

TEST_F(BlackjackPayoffTest, TheBankIsPaidExactly) {
  for (const PayoffCase& c : {PayoffCase{"6:5", 5, 6}, PayoffCase{"6:5", 25, 30}, PayoffCase{"7:5", 10, 14},
                              PayoffCase{"7:5", 35, 49}}) {
    SetUp();
    SetExtensions({{"blackjackPays", c.pays, 1}});
    sim.bank = 1000;
    sim.bankHalf = false;
    BlackjackRound(c.bet);
    EXPECT_EQ(sim.bank, 1000 + c.won) << c.pays << " on " << c.bet;
    EXPECT_FALSE(sim.bankHalf) << c.pays << " on " << c.bet;
    EXPECT_EQ(sim.blackjacksPaid[R()][0], 1);
  }
}

// Three rounds at count 0, by hand: a blackjack, a lost 18 against 19 and a won 19 against 18.
// At 6:5 the results are 1.2, -1 and 1 bets: mean 0.4, squared deviations 0.64 + 1.96 + 0.36 =
// 2.96 (cut to the half-bet bucket of 1, the blackjack would give 2.68). At 3:2: 1.5, -1, 1, mean
// 0.5, 1 + 2.25 + 0.25 = 3.5. The squared standard error of the mean is that sum / 3 / 3, and a
// hand's standard deviation the square root of the sum / 3.
TEST_F(BlackjackPayoffTest, TheSpreadOfAHandKeepsThePartOfABlackjackBetweenHalfBets) {
  struct SpreadCase {
    const char* pays;  // empty: 3:2 from the record
    int bet;           // sub-units
    double mean, squares;
  };
  for (const SpreadCase& c : {SpreadCase{"6:5", 5, 0.4, 2.96}, SpreadCase{"6:5", 10, 0.4, 2.96},
                              SpreadCase{"7:5", 5, 1.4 / 3, 1.96 + 1 + 1 - 1.4 * 1.4 / 3},
                              SpreadCase{"", 2, 0.5, 3.5}}) {
    SetUp();
    std::vector<ExtensionEntry> extensions;
    if (*c.pays != '\0') extensions.push_back({"blackjackPays", c.pays, 1});
    SetExtensions(extensions);
    sim.blackjackPayHalves = 3;
    sim.bank = 1000;
    Round({11, 10, 10, 6, 5}, c.bet);
    Round({10, 8, 10, 9}, c.bet);
    Round({10, 9, 10, 8}, c.bet);
    EXPECT_EQ((*sim.resultDist)[-2][0], 1) << c.pays;
    ComputeResults();
    const int r = R();
    EXPECT_NEAR(double(sim.handMean[r][0]), c.mean, 1e-12) << c.pays << " on " << c.bet;
    EXPECT_NEAR(double(sim.handMeanVar[r][0]), c.squares / 9, 1e-12) << c.pays << " on " << c.bet;
    EXPECT_NEAR(std::sqrt(3 * double(sim.countAdvantageVar[0])), std::sqrt(c.squares / 3), 1e-6) << c.pays;
  }
}

TEST_F(BlackjackPayoffTest, WithoutTheExtensionTheRecordsHalvesPay) {
  sim.blackjackPayHalves = 3;
  sim.bank = 1000;
  BlackjackRound(10);
  EXPECT_EQ(sim.bank, 1015);
  EXPECT_DOUBLE_EQ(double(BlackjackPayoffRatio()), 1.5);
  EXPECT_FALSE(BlackjackPayoffNamed());
  sim.blackjackPayHalves = 2;
  EXPECT_EQ(BlackjackPayoffText(), "BLACKJACK PAYOFF IS 1:1");
  EXPECT_TRUE(BlackjackPayoffNamed());
}

TEST_F(BlackjackPayoffTest, TheRulesAndTheResultsTakeTheRatio) {
  SetExtensions({{"blackjackPays", "6:5", 1}});
  EXPECT_EQ(BlackjackPayoffText(), "BLACKJACK PAYOFF IS 6:5");
  EXPECT_TRUE(BlackjackPayoffNamed());
  EXPECT_DOUBLE_EQ(double(BlackjackPayoffRatio()), 1.2);
  SetExtensions({{"blackjackPays", "7:5", 1}});
  EXPECT_DOUBLE_EQ(double(BlackjackPayoffRatio()), 1.4);
}

}  // namespace
