// The main loop: sessions ending at 0 and at the aim, the shoe and session limits, leaving the shoe,
// the leave threshold's segments, cover rows and their 99 code, and clearing the statistics.
#include <gtest/gtest.h>

#include "engine/round.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "engine_table.h"

using namespace engine_test;

namespace {

// Each test sets fields of the shared sim state, runs one engine call and reads the outcome back
// from the same state. The fixture's tests hand control to RunSimulation, which plays rounds until
// a session or shoe limit stops it, while the later tests call LeaveThreshold, SpotBet, PlayRound
// or ClearStatistics directly. Because sim outlives a test, the tables are set up again first and
// a test's own values come after that. Scripted shoes fix the cards, so banks and rows can be
// predicted exactly; the two tests that call BuildShoe check only limits and bounds.
class Simulation : public ::testing::Test {
 protected:
  void SetUp() override {
    StandardTable();
    PlainTables();
  }
};

TEST_F(Simulation, SessionRuinedAtExactlyZero) {
  sim.bank = 2;
  // A script lists the player's two cards and then the dealer's two, here 10,6 against 10,8.
  ScriptShoe({10, 6, 10, 8});  // 16 loses to 18
  RunSimulation();
  EXPECT_EQ(sim.bank, 0);
  EXPECT_EQ(sim.session, 1);
  EXPECT_EQ(sim.sessionsWon, 0);
  // A ruined session adds what is left in the bank, here 0, while a won one adds only its excess
  // over the aim.
  EXPECT_EQ(sim.sessionResultSum, 0);
  EXPECT_EQ(sim.roundsAtCount[0], 1);  // one round, bet at the count of a fresh shoe
}

TEST_F(Simulation, SessionWonAtExactlyTheAim) {
  sim.bank = 8;
  sim.aimBank = 10;
  // 19 beats 18 and the bet of 2 takes the bank from 8 to 10; reaching the aim is enough, it need
  // not be passed.
  ScriptShoe({10, 9, 10, 8});
  RunSimulation();
  EXPECT_EQ(sim.bank, 10);
  EXPECT_EQ(sim.sessionsWon, 1);
  EXPECT_EQ(sim.sessionResultSum, 0);
}

TEST_F(Simulation, AimOfZeroWinsEverySessionWithoutARound) {
  // The bank is compared with the aim before a round is dealt, so each session is won at once and
  // only maxSessions ends the run.
  sim.aimBank = 0;
  sim.maxSessions = 3;
  RunSimulation();
  EXPECT_EQ(sim.session, 3);
  EXPECT_EQ(sim.sessionsWon, 3);
  // Each session ends with its untouched bank of 1000, which is 1000 over the aim of 0.
  EXPECT_EQ(sim.sessionResultSum, 3 * 1000);
  Counter rounds = 0;
  for (int c = -90; c <= 90; ++c) rounds += sim.roundsAtCount[c];
  EXPECT_EQ(rounds, 0);
}

TEST_F(Simulation, HalfLeftInTheBankIsCarriedAtTheSessionEnd) {
  sim.bank = 1;
  // The first bet comes from row 1 in cover builds and from row 0 otherwise. The row is filled for
  // all counts because the count moves between the two sessions.
  sim.betUnits[kCoverBetting ? 1 : 0].fill(1);
  sim.aimBank = 2;
  sim.maxSessions = 2;
  sim.startBank = 1;
  // Session 1: a blackjack on 1 pays 1.5 (bank 2.5, won). Session 2 starts at 1: the same again.
  ScriptShoe({11, 10, 10, 7, 11, 10, 10, 7});
  RunSimulation();
  EXPECT_EQ(sim.sessionsWon, 2);
  EXPECT_EQ(sim.sessionResultSum, 1);  // 0 + 0 and two halves
  // A half carried into session 2 would start it at 1.5 and end it at 3, making the sum 0.5 + 1
  // and setting this flag.
  EXPECT_FALSE(sim.sessionResultHalf);
  EXPECT_FALSE(sim.bankHalf);
}

TEST_F(Simulation, LeavesOnTheUnclampedCountAndEndsAtTheShoeLimit) {
  sim.leaveOn = true;
  sim.leaveSegments = 1;
  // The single segment reaches to the end of the shoe, so its leave count applies from the first
  // card on.
  sim.cutCards[1] = sim.cardsInShoe;
  sim.leaveCounts[1] = -5;
  sim.minObs = -2;
  sim.maxShoes = 1;
  ScriptShoe({});
  sim.runningCount = -20;  // clamped it would be -2, above the leave count
  RunSimulation();
  EXPECT_EQ(sim.shoesLeftOnCount, 1);
  // A shoe that is left still counts as played, which is how maxShoes ends the run here.
  EXPECT_EQ(sim.shoesPlayed, 1);
  EXPECT_EQ(sim.sessionResultSum, 1000);  // the open session's bank
  EXPECT_EQ(sim.sessionsWon, 0);
}

TEST_F(Simulation, ShoeDueForShuffleIsNotCountedAsLeft) {
  sim.leaveOn = true;
  sim.leaveSegments = 1;
  sim.cutCards[1] = sim.cardsInShoe;
  sim.leaveCounts[1] = -5;
  sim.useShufflePoint = true;
  sim.shufflePoint = 10;
  sim.maxShoes = 1;
  ScriptShoe({});
  // The position is past the shuffle point of 10, so the shuffle takes precedence although the
  // count of -20 would also call for leaving.
  sim.dealPos = 11;
  sim.runningCount = -20;
  RunSimulation();
  EXPECT_EQ(sim.shoesLeftOnCount, 0);
  EXPECT_EQ(sim.shoesPlayed, 1);
}

TEST_F(Simulation, OneShoeIsPlayedToItsShufflePoint) {
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  sim.maxShoes = 1;
  sim.shoesPlayed = 0;
  BuildShoe();
  NewShoe();
  sim.roundsInShoe = 0;
  RunSimulation();
  EXPECT_EQ(sim.shoesPlayed, 1);
  // Every round of one player and the dealer takes 4 to 12 cards of the 234 before the shuffle point.
  Counter rounds = 0;
  for (int c = -90; c <= 90; ++c) rounds += sim.roundsAtCount[c];
  EXPECT_GE(rounds, 234 / 12);
  // 58 rounds of 4 cards use 232, so a 59th can still start before card 234 and run past it.
  EXPECT_LE(rounds, 234 / 4 + 1);
}

TEST_F(Simulation, RunEndsWhenTheShoeAlwaysRunsOutInARound) {
  // No shuffle point, no rounds limit, no leaving: every new shoe begins in the middle of a round.
  sim.maxShoes = 3;
  sim.shoesPlayed = 0;
  // An aim this far above the bank keeps the session open, so the shoe limit has to end the run.
  sim.aimBank = 32000;
  BuildShoe();
  NewShoe();
  RunSimulation();
  EXPECT_EQ(sim.shoesPlayed, 3);
  EXPECT_EQ(sim.session, 1);
}

TEST(LeaveThreshold, SegmentBoundaries) {
  StandardTable();
  // The leave counts are scaled by this factor: -1 gives -2 and -2.5 gives -5. Dropping the
  // fraction before multiplying would give -4.
  sim.acMult = 2;
  sim.leaveSegments = 2;
  sim.cutCards[1] = 156;
  sim.cutCards[2] = 312;
  sim.leaveCounts[1] = -1;
  sim.leaveCounts[2] = -2.5f;
  EXPECT_EQ(LeaveThreshold(1), -2);
  EXPECT_EQ(LeaveThreshold(155), -2);
  // A cut position belongs to the segment after it. At the last cut, or with no segments, the
  // result is -99.
  EXPECT_EQ(LeaveThreshold(156), -5);
  EXPECT_EQ(LeaveThreshold(311), -5);
  EXPECT_EQ(LeaveThreshold(312), -99);
  sim.leaveSegments = 0;
  EXPECT_EQ(LeaveThreshold(1), -99);
}

// The bet of a spot is the entry of the betting count in the spot's row: row 0 without cover
// betting, the row the spot's last result chose with it.
TEST(SpotBet, TakesTheEntryOfTheCountInTheSpotsRow) {
  StandardTable();
  // A distinct entry in every row and count: 40 + 10 x row + count.
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = -3; c <= 3; ++c) sim.betUnits[r][c] = Byte(40 + 10 * r + c);
  // Each spot in its own row; last row and row agree, and no entry is the 99 code.
  sim.spotRow[1] = sim.spotLastRow[1] = -1;
  sim.spotRow[2] = sim.spotLastRow[2] = 1;
  sim.spotRow[3] = sim.spotLastRow[3] = 0;
  const struct {
    int spot, count;
    int plain, cover;  // the bet without and with cover betting
  } cases[] = {{1, 2, 42, 32}, {1, -1, 39, 29}, {2, -3, 37, 47}, {2, 3, 43, 53}, {3, 0, 40, 40}, {3, 1, 41, 41}};
  for (const auto& k : cases) {
    SCOPED_TRACE("spot " + std::to_string(k.spot) + ", count " + std::to_string(k.count));
    sim.betCount = Integer(k.count);
    EXPECT_EQ(SpotBet(k.spot), kCoverBetting ? k.cover : k.plain);
  }
  // Without the 99 code no spot changes its row.
  EXPECT_EQ(sim.spotRow[1], -1);
  EXPECT_EQ(sim.spotRow[2], 1);
  EXPECT_EQ(sim.spotRow[3], 0);
}

// A spot's row and last row before the bet, the table entry it finds there, and the row it must be
// on afterwards.
struct CoverRowCase {
  int row, lastRow;
  int entry;  // betUnits[row][c]
  int newRow;
};

class CoverRow : public ::testing::TestWithParam<CoverRowCase> {};

TEST_P(CoverRow, ResolvesThe99Code) {
  if constexpr (!kCoverBetting) GTEST_SKIP() << "cover builds only";
  const CoverRowCase& k = GetParam();
  StandardTable();
  sim.betCount = 3;
  // Rows -1, 0 and 1 get the distinct bets 9, 10 and 11, so the bet shows which row it came from.
  // The tested entry must be written after this loop, or it would be overwritten.
  for (int r = kRowLo; r <= kRowHi; ++r) sim.betUnits[r][3] = Byte(10 + r);
  sim.betUnits[k.row][3] = Byte(k.entry);
  sim.spotRow[2] = ShortInt(k.row);
  sim.spotLastRow[2] = ShortInt(k.lastRow);
  // SpotBet also moves the spot to its new row, so the row is read only after this call.
  const Byte bet = SpotBet(2);
  EXPECT_EQ(sim.spotRow[2], k.newRow);
  EXPECT_EQ(bet, sim.betUnits[k.newRow][3]);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoverRow,
                         ::testing::Values(CoverRowCase{1, 1, 4, 1},    // no code: the row stands
                                           CoverRowCase{0, 0, 99, 1},   // same rows, row 0: to row 1
                                           CoverRowCase{1, 1, 99, 0},   // same rows, not 0: to row 0
                                           CoverRowCase{-1, -1, 99, 0},
                                           CoverRowCase{-1, 1, 99, 1},  // rows differ: back to the last
                                           CoverRowCase{1, 0, 99, 0}));

// The next row follows the net result of the spot, insurance included: 1 after a gain, 0 when
// even, -1 after a loss.
struct NextRowCase {
  const char* name;
  std::vector<int> cards;
  bool insure;
  int nextRow;
};

class CoverNextRow : public ::testing::TestWithParam<NextRowCase> {};

TEST_P(CoverNextRow, FollowsTheSpotsResult) {
  if constexpr (!kCoverBetting) GTEST_SKIP() << "cover builds only";
  const NextRowCase& k = GetParam();
  StandardTable();
  PlainTables();
  if (k.insure) sim.insuranceIndex = kAlways;
  // Row and last row start out different, so the check for a last row of 0 proves that the row
  // just played was stored.
  sim.spotRow[1] = 0;
  sim.spotLastRow[1] = 1;
  ScriptShoe(k.cards);
  sim.betCount = 0;
  sim.sideCount = 0;
  sim.spotsThisRound = 1;
  // PlayRound is called without the main loop, so the test itself sets the counts, the number of
  // spots and the bank from which the result is measured.
  sim.handBaseline = HalfBank();
  PlayRound();
  EXPECT_EQ(sim.spotLastRow[1], 0);
  EXPECT_EQ(sim.spotRow[1], k.nextRow);
  // The round is recorded under row 0, the row it was bet on, even when the spot has since moved
  // to another.
  EXPECT_EQ(sim.handsWon[0][0] + sim.handsPushed[0][0] + sim.betsPlaced[0][0] > 0, true);
}

INSTANTIATE_TEST_SUITE_P(Results, CoverNextRow,
                         ::testing::Values(NextRowCase{"Win", {10, 9, 10, 8}, false, 1},
                                           NextRowCase{"Push", {10, 8, 10, 8}, false, 0},
                                           NextRowCase{"Loss", {10, 7, 10, 8}, false, -1},
                                           // The hand pushes 18 against soft 18, the insurance is lost.
                                           NextRowCase{"PushLostInsurance", {10, 8, 11, 7}, true, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClearStatistics, ZeroesCountersResultsAndTotals) {
  StandardTable();
  // Entries at both ends of the index ranges are set, so a clear that misses the negative counts
  // or the last element fails.
  sim.betsPlaced[kRowLo][-90] = 5;
  sim.betsPlacedHalf[kRowHi][90] = true;
  sim.surrenders[0][0] = 1;
  sim.roundsAtCount[90] = 3;
  sim.spotCovariance[-90] = -7;
  (*sim.resultDist)[-21][-90] = 2;
  (*sim.resultDist)[21][90] = 2;
  sim.dealerFinal[11][26] = 4;
  sim.dealerHandSize[17] = 1;
  sim.roundsObserved = 9;
  sim.handMean[0][0] = 1.5L;
  sim.countAdvantage[3] = 0.5f;
  sim.initialBetAdvantage = 0.1L;
  sim.overNet = 4;
  sim.shoesPlayed = 8;
  sim.savedShoesPlayed = 2;
  sim.shoesLeftOnCount = 1;
  sim.sessionResultSum = 11;
  sim.sessionResultHalf = true;
  sim.bankHalf = true;
  sim.bank = 77;
  ClearStatistics();
  EXPECT_EQ(sim.betsPlaced[kRowLo][-90], 0);
  EXPECT_FALSE(sim.betsPlacedHalf[kRowHi][90]);
  EXPECT_EQ(sim.surrenders[0][0], 0);
  EXPECT_EQ(sim.roundsAtCount[90], 0);
  EXPECT_EQ(sim.spotCovariance[-90], 0);
  // The distribution is reached through a pointer, so the table behind it must be zeroed and the
  // pointer kept.
  EXPECT_EQ((*sim.resultDist)[-21][-90], 0);
  EXPECT_EQ((*sim.resultDist)[21][90], 0);
  EXPECT_EQ(sim.dealerFinal[11][26], 0);
  EXPECT_EQ(sim.dealerHandSize[17], 0);
  EXPECT_EQ(sim.roundsObserved, 0);
  EXPECT_EQ(sim.handMean[0][0], 0.0L);
  EXPECT_EQ(sim.countAdvantage[3], 0.0f);
  EXPECT_EQ(sim.initialBetAdvantage, 0.0L);
  EXPECT_EQ(sim.overNet, 0);
  EXPECT_EQ(sim.shoesPlayed, 0);
  EXPECT_EQ(sim.savedShoesPlayed, 0);
  EXPECT_EQ(sim.shoesLeftOnCount, 0);
  EXPECT_EQ(sim.sessionResultSum, 0);
  EXPECT_FALSE(sim.sessionResultHalf);
  // Only the bank's odd half is cleared: 77 and a half becomes 77.
  EXPECT_FALSE(sim.bankHalf);
  EXPECT_EQ(sim.bank, 77);  // the bank itself is not a statistic
}

}  // namespace
