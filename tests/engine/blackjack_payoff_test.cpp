// A blackjack payoff the settings record cannot hold (6:5, 7:5), given by the extension
// blackjackPays: the bank is paid exactly, the results count it at its ratio, the rules name it.
#include <gtest/gtest.h>

#include "engine/round.h"
#include "engine/shoe.h"
#include "engine/statistics.h"
#include "engine_table.h"
#include "report/report_header.h"
#include "run/extensions.h"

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
