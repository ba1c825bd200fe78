// The report header: banner, times, seed, rules and conditions, playing variables, leaving and deck
// blocks, and the betting units.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "report/report_header.h"
#include "report_fixture.h"

namespace {

// Needs a TempDir already in scope: the report goes into report_under_test.txt in the current
// directory and is read back from there. The split into lines also checks the line ends, so a test
// that calls this covers CR LF as well.
std::vector<std::string> HeaderLines() { return WriteReportLines(WriteReportHeader); }

TEST(ReportHeader, WholeHeaderOfAPlainGame) {
  SetPlainRules();
  TempDir dir;
  // Set after SetPlainRules, which resets the whole state first. Six decks hold 6 x 52 = 312
  // cards, and 234 / 312 gives the 75.00% expected below.
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  const std::vector<std::string> lines = HeaderLines();
  const std::string stars = "  * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * ";
  // The padding makes both text lines of the banner equally wide: 3 + 23 + 15 + 23 + 1 = 65 for
  // the title and 3 + 25 + 11 + 25 + 1 = 65 for the version.
  const std::string blanks23(23, ' ');
  // The entry "(finish)" stands at index 10 and holds the place of the finish time, which no fixed
  // text can match. It keeps the later entries at the same index as the lines they are compared
  // with.
  const std::vector<std::string> expected = {
      "",
      stars,
      "  *" + blanks23 + "T A R V O L E N" + blanks23 + "*",
      "  *" + std::string(25, ' ') + "Version 3.1" + std::string(25, ' ') + "*",
      stars,
      "",
      "",
      std::string(78, '*'),
      "",
      "Simulation started  on (MM/DD/YY): 03-07-1997 at  9:05:07",
      "(finish)",
      "Random seed = 12345",
      "",
      "",
      "* * * * * * * * * * * * * * * * * * * ",
      "* R U L E S  &  C O N D I T I O N S *",
      "* * * * * * * * * * * * * * * * * * * ",
      "",
      "6 decks",
      "",
      "Shufflepoint 234 cards, (75.00% penetration)",
      "",
      "Face down game",
      "",
      "Head on game",
      "",
      "System used is Hi-Lo with basic strategy play",
      "",
      kRoundTrueCount ? "KVT rounds when calculating the true count" : "KVT truncates when calculating the true count",
      "Remaining decks estimated exactly for true count conversion",
      "",
      "European rules - no hole card game",
      "",
      "Surrender is not allowed",
      "",
      "Dealer stands on all 17",
      "",
      "Hard doubling is allowed only on hard 11",
      "Soft doubling is not allowed",
      "",
      "Doubling is not allowed after splitting",
      "",
      "Resplitting is not allowed",
      "",
      "No resplit of aces",
      "",
      "Only one card to split aces",
      "",
      "Different tens can be split",
      "",
      "Insurance is 1 half of a bet",
      "",
      "Do not leave the shoe at any count",
      "",
      "",
  };
  // A fatal check, because the loop below reads lines at the indices of expected and would run
  // past the end of a shorter report.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "(finish)") continue;
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  }
  EXPECT_EQ(lines[2].size(), 65u);
  EXPECT_EQ(lines[3].size(), 65u);
  // Matches the form of the finish line only. The hour may start with a blank, as in " 9", while
  // minutes and seconds need two digits.
  EXPECT_TRUE(std::regex_match(lines[10], std::regex("Simulation finished on \\(MM/DD/YY\\): "
                                                     "[01][0-9]-[0-3][0-9]-[0-9]{4} at [ 12][0-9]:[0-5][0-9]:[0-5][0-9]")))
      << lines[10];
}

// Month and day are padded with zeros, the hour with a blank: 9 o'clock gives " 9:05:07" and
// midnight " 0:00:09". The fourth member of the date and of the time does not show in the text;
// the 99 leaves 14:00:00 as it is.
TEST(ReportHeader, DateAndTimeFormat) {
  EXPECT_EQ(ReportDateTime({1997, 3, 7, 5}, {9, 5, 7, 0}), "03-07-1997 at  9:05:07");
  EXPECT_EQ(ReportDateTime({2024, 12, 25, 3}, {14, 0, 0, 99}), "12-25-2024 at 14:00:00");
  EXPECT_EQ(ReportDateTime({2001, 1, 1, 1}, {0, 0, 9, 0}), "01-01-2001 at  0:00:09");
}

// The state holds 2 x user - 2147483647, so the way back is (stored + 2147483647) / 2. For a
// stored 1 that is 2147483648 / 2 = 1073741824. This sum no longer fits a signed 32-bit integer,
// so the step back must not be done as a plain 32-bit addition.
TEST(ReportHeader, SeedIsTheUsersNumber) {
  EXPECT_EQ(UserSeed(2 * 12345 - 2147483647), 12345);
  EXPECT_EQ(UserSeed(-2147483647), 0);
  EXPECT_EQ(UserSeed(1), 1073741824);
  EXPECT_EQ(UserSeed(2147483647), 2147483647);  // the largest seed does not wrap
}

// One change to the plain game and its effect on the header. Entries of present and absent are
// compared with whole lines, not parts of lines, so "1 deck" is not found in "1 decks". The name
// appears only in failure messages.
struct RuleCase {
  const char* name;
  std::function<void()> set;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

TEST(ReportHeader, RulesAndConditionsLines) {
  // A new case lists just what differs from SetPlainRules. Blackjack pay is given in halves of the
  // bet: 2 prints 1:1, 4 prints 2:1 and 5 prints 5:2, while the plain value 3 prints no payoff
  // line. The insurance line says "halves" for 2, but "half" for 0 and 1.
  const std::vector<RuleCase> cases = {
      {"one deck", [] { sim.decks = 1; }, {"1 deck"}, {"1 decks"}},
      {"insurance two halves", [] { sim.insuranceHalves = 2; }, {"Insurance is 2 halves of a bet"}, {}},
      {"insurance none", [] { sim.insuranceHalves = 0; }, {"Insurance is 0 half of a bet"}, {}},
      {"payoff 3:2", [] {}, {}, {"BLACKJACK PAYOFF IS 3:2", "BLACKJACK PAYOFF IS 1:1"}},
      {"payoff 1:1", [] { sim.blackjackPayHalves = 2; }, {"BLACKJACK PAYOFF IS 1:1"}, {}},
      {"payoff 2:1", [] { sim.blackjackPayHalves = 4; }, {"BLACKJACK PAYOFF IS 2:1"}, {}},
      {"payoff 5:2", [] { sim.blackjackPayHalves = 5; }, {"BLACKJACK PAYOFF IS 5:2"}, {}},
      {"three splits", [] { sim.maxSplits = 3; }, {"Hand can be split 3 times, up to 4 hands"}, {}},
      {"one split", [] { sim.maxSplits = 1; }, {"Hand can be split 1 times, up to 2 hands"}, {}},
      {"players",
       [] {
         sim.players = 3;
         sim.counterPosition = 2;
       },
       {"3 players including the counter", "Counter's position: 2"},
       {"Head on game"}},
      {"early vs ten",
       [] {
         // With early surrender against a ten, one combined line covers ten and ace and replaces
         // the general line on late surrender, even though lateSurrender is on.
         sim.earlySurrenderVsTen = true;
         sim.lateSurrender = true;
         sim.lateSurrenderVsAce = true;
       },
       {"Early surrender allowed against 10, and late surrender is allowed against ace"},
       {"Late surrender is allowed"}},
      {"early vs ten, none vs ace",
       [] { sim.earlySurrenderVsTen = true; },
       {"Early surrender allowed against 10, and no surrender against ace"},
       {}},
      {"early", [] { sim.earlySurrender = sim.lateSurrender = true; }, {"Early surrender is allowed"}, {}},
      {"late", [] { sim.lateSurrender = true; }, {"Late surrender is allowed"}, {}},
      {"ace side count",
       [] {
         sim.systemName = "Zen";
         // The plain game counts the ace as -1, and its system line then says nothing of an ace
         // side count. The value 0 brings in the "with" or "without ace side count" wording.
         sim.countValues[11] = 0;
         sim.aceSideCount = true;
         sim.usePlayingTable = true;
         sim.tableName = "MYTABLE";
       },
       {"System used is Zen with ace side count and with playing table MYTABLE"},
       {}},
      {"no ace side count",
       [] {
         sim.systemName = "Zen";
         sim.countValues[11] = 0;
       },
       {"System used is Zen without ace side count and with basic strategy play"},
       {}},
      {"basic strategy",
       [] {
         // This system name leaves out the ace side count wording although the ace counts 0,
         // unlike the Zen case above.
         sim.systemName = "basic strategy";
         sim.countValues[11] = 0;
       },
       {"System used is basic strategy with basic strategy play"},
       {}},
      {"half decks",
       [] {
         sim.tcType = 2;
         // The resolution is the number of parts per deck: 2 prints as 1/2 in both lines.
         sim.deckResolution = 2;
       },
       {"Remaining decks estimated to nearest 1/2 for true count conversion",
        "KVT divides running count by the number of 1/2 decks remaining"},
       {}},
      {"no true count",
       [] {
         // Both fields change together here, since the plain game has the conversion on with type
         // 1. The line on estimating the remaining decks must then vanish too.
         sim.tcOn = false;
         sim.tcType = 0;
       },
       {"No true count conversion"},
       {"Remaining decks estimated exactly for true count conversion"}},
      {"over/under",
       [] {
         sim.overUnderOn = true;
         sim.overUnderHalves = 2;
       },
       {"Over/Under 13 rule is available", "The O/U bet is 2 halves of the original bet"},
       {}},
      {"rounds per shoe",
       [] {
         // The plain game sets no shuffle point, so the limit on rounds comes with the line "No
         // cut card".
         sim.useRoundsPerShoe = true;
         sim.roundsPerShoe = 5;
       },
       {"Rounds per shoe (deck): 5", "No cut card"},
       {}},
      {"starting card", [] { sim.startingCard = 3; }, {"Starting at card: 3"}, {}},
      {"face up, hole card, hits soft 17",
       [] {
         sim.faceUp = sim.holeCardGame = sim.dealerHitsSoft17 = true;
       },
       {"Face up game", "American rules - hole card game", "Dealer hits soft 17"},
       {}},
      {"double any two", [] { sim.doubleAnyTwo = sim.softDoubling = true; }, {"Doubling is allowed on any two cards"},
       {"Soft doubling is allowed"}},
      {"hard any two", [] { sim.hardDoubleAnyTwo = true; },
       {"Hard doubling on any two cards, soft doubling not allowed"}, {}},
      {"9 to 11 and soft",
       [] { sim.hardDouble9to11 = sim.softDoubling = true; },
       {"Hard doubling is allowed only on hard 9,10,11", "Soft doubling is allowed"},
       {}},
      {"10 and 11", [] { sim.hardDouble10to11 = true; }, {"Hard doubling is allowed only on hard 10,11"}, {}},
      {"split rules",
       [] {
         sim.doubleAfterSplit = sim.resplitAces = sim.multipleDrawSplitAces = true;
         sim.push21VsTenBlackjack = sim.noSplitDifferentTens = true;
       },
       {"Doubling is allowed after splitting", "Resplitting of aces is allowed", "Multiple draw to split aces",
        "Player's 21 pushes dealer's blackjack with 10 as up card", "Different tens cannot be split"},
       {}},
  };
  for (const RuleCase& c : cases) {
    // The order matters: the reset wipes what the previous case changed, then the case applies its
    // own change, and only then is the header written.
    SetPlainRules();
    TempDir dir;
    c.set();
    const auto lines = HeaderLines();
    // EXPECT rather than ASSERT, so one run reports the failures of all cases; the case name tells
    // them apart.
    for (const auto& text : c.present) EXPECT_TRUE(HasLine(lines, text)) << c.name << ": " << text;
    for (const auto& text : c.absent) EXPECT_FALSE(HasLine(lines, text)) << c.name << ": " << text;
  }
}

TEST(ReportHeader, ShufflePointFollowsAnEmptyLineRoundsPerShoeToo) {
  SetPlainRules();
  TempDir dir;
  sim.useShufflePoint = true;
  sim.shufflePoint = 100;
  // The penetration is the shuffle point over this number: 100 / 312 = 32.05%.
  sim.cardsInShoe = 312;
  sim.useRoundsPerShoe = true;
  sim.roundsPerShoe = 7;
  const auto lines = HeaderLines();
  const int at = FindLine(lines, "6 decks");
  // FindLine gives -1 when the line is missing, and the offsets below would then point at
  // unrelated lines from the top of the banner.
  ASSERT_GE(at, 0);
  EXPECT_EQ(lines[at + 1], "");
  EXPECT_EQ(lines[at + 2], "Shufflepoint 100 cards, (32.05% penetration)");
  EXPECT_EQ(lines[at + 3], "");
  EXPECT_EQ(lines[at + 4], "Rounds per shoe (deck): 7");
}

TEST(ReportHeader, NonStandardDeckBlock) {
  struct Case {
    Byte tens;
    const char* numbers;
  };
  // A standard deck has 16 cards worth ten, so both 15 and 8 bring up the block. The two values
  // also check the column width: "15" and " 8" must end at the same place.
  for (const Case& c : {Case{15, "Number       4   4   4   4   4   4   4   4   15   4"},
                        Case{8, "Number       4   4   4   4   4   4   4   4    8   4"}}) {
    SetPlainRules();
    TempDir dir;
    // The composition is that of one deck: the other columns show 4 although six decks are in
    // play.
    sim.composition[10] = c.tens;
    const auto lines = HeaderLines();
    const int at = FindLine(lines, "NON-STANDARD deck used:");
    // At least 3, because the checks below look back three lines to the leaving line.
    ASSERT_GE(at, 3);
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at - 2], "");
    EXPECT_EQ(lines[at - 3], "Do not leave the shoe at any count");
    EXPECT_EQ(lines[at + 1], "");
    EXPECT_EQ(lines[at + 2], "Card value   2   3   4   5   6   7   8   9   10  ace");
    EXPECT_EQ(lines[at + 3], c.numbers);
    // Fixes the block as the end of the header: the title, a blank line, two rows and two closing
    // blank lines make six lines from at, with nothing after them.
    ASSERT_EQ(int(lines.size()), at + 6);
    EXPECT_EQ(lines[at + 4], "");
    EXPECT_EQ(lines[at + 5], "");
  }
  // The last pass left eight tens in the composition. The reset brings back the standard deck, for
  // which the block must not appear.
  SetPlainRules();
  TempDir dir;
  EXPECT_FALSE(HasLine(HeaderLines(), "NON-STANDARD deck used:"));
}

TEST(ReportHeader, LeavingBlock) {
  SetPlainRules();
  TempDir dir;
  sim.leaveOn = true;
  // The segments are numbered from 1, so entries 1 to 3 of both arrays are filled and entry 0 is
  // left alone.
  sim.leaveSegments = 3;
  sim.leaveCounts[1] = -1;
  sim.leaveCounts[2] = -12.5f;
  // Wider than the five characters given to a count: " -1.0" and "-12.5" fit exactly, and "-100.0"
  // must be printed in full rather than cut.
  sim.leaveCounts[3] = -100;
  sim.cutCards[1] = 5;
  sim.cutCards[2] = 50;
  sim.cutCards[3] = 312;
  const auto lines = HeaderLines();
  const int at = FindLine(lines, "Leaving on adjusted counts:  -1.0,-12.5,-100.0");
  ASSERT_GE(at, 1);
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[at + 1], "");
  EXPECT_EQ(lines[at + 2], "Corresponding to cut cards:     5,   50,  312");
}

// The TempDir member is constructed before SetUp runs, so the working directory is in place before
// a test writes its report. SetUp prepares a plain game with the variable list switched on, and
// Block cuts that list out of the full header.
class VariablesList : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlainRules();
    sim.reportVariables = true;
    // The pointer is used without a check, so SetPlainRules must run first: it sets up the
    // predefined variables these names are looked up in.
    FindPlayingVariable("INSURANCE")->value = 3;
    FindPlayingVariable("H7710")->value = -1;
  }
  void AddUser(const std::string& name, ShortInt value) {
    // Appended behind the variables already there; the report lists user variables in the order of
    // these calls.
    playingVariables.push_back({PlayingVariableName(name), value});
  }
  // The block from "Predefined variables:" to the line before the leaving block.
  std::vector<std::string> Block() {
    const auto lines = HeaderLines();
    const int first = FindLine(lines, "Predefined variables:");
    // This line is printed when no leaving is set, so a test using Block must keep leaveOn off.
    const int last = FindLine(lines, "Do not leave the shoe at any count");
    EXPECT_GE(first, 1);
    EXPECT_EQ(lines[first - 1], "");
    // The end is exclusive: the blank lines before the leaving line belong to the block, the
    // leaving line itself does not.
    return std::vector<std::string>(lines.begin() + first, lines.begin() + last);
  }
  TempDir dir;
};

TEST_F(VariablesList, DefaultsWithUserVariables) {
  AddUser("MYVAR", 12);
  AddUser("LOW", -12);
  AddUser("FIVE", 5);
  AddUser("NEG", -5);
  // User values take three characters after the equals sign, so -12 touches it, while predefined
  // values take four.
  const std::vector<std::string> expected = {
      "Predefined variables:",
      "INSURANCE      =   3    Buy insurance if true count >= INSURANCE",
      "H7710          =  -1    Hit 7,7 versus dealer's 10 if true count < H7710",
      "",
      "User defined variables:",
      "MYVAR          = 12",
      "LOW            =-12",
      "FIVE           =  5",
      "NEG            = -5",
      "",
      "",
  };
  EXPECT_EQ(Block(), expected);
}

TEST_F(VariablesList, DivisorStartCountSideBetsAndSurrender) {
  // With a divisor of 2 the explanation moves from the INSURANCE line to the INSDIVIDE line. In
  // the defaults test INSDIVIDE is not listed at all.
  FindPlayingVariable("INSDIVIDE")->value = 2;
  FindPlayingVariable("STARTCNT")->value = -4;
  FindPlayingVariable("OVERINDEX")->value = 4;
  FindPlayingVariable("UNDERINDEX")->value = -3;
  // Zero is a valid index and must still be listed.
  FindPlayingVariable("SU8810")->value = 0;
  FindPlayingVariable("SU7710")->value = 10;
  sim.overUnderOn = true;
  sim.lateSurrender = true;
  // The lines follow the order of the predefined list, not the order in which the test sets the
  // values. A STARTCNT of -4 takes five characters after the equals sign, one more than the other
  // entries.
  const std::vector<std::string> expected = {
      "Predefined variables:",
      "INSURANCE      =   3",
      "INSDIVIDE      =   2    Buy insurance if true count >= INSURANCE/INSDIVIDE",
      "OVERINDEX      =   4    Take the OVER 13 side bet if true count >= OVERINDEX",
      "UNDERINDEX     =  -3    Take the UNDER 13 bet if true count <= UNDERINDEX",
      "STARTCNT       =   -4    The running count starts at STARTCNT for a standard deck",
      "H7710          =  -1    Hit 7,7 versus dealer's 10 if true count < H7710",
      "SU8810         =   0    Surrender 8,8 vs. dealer's 10 if true count >= SU8810",
      "SU7710         =  10    Surrender 7,7 vs. dealer's 10 if true count >= SU7710",
      "",
      "User defined variables:",
      "",
      "",
  };
  EXPECT_EQ(Block(), expected);
}

TEST_F(VariablesList, StartCountOfTwelve) {
  FindPlayingVariable("STARTCNT")->value = 12;
  const auto block = Block();
  // Index 2, since the heading and INSURANCE come first and STARTCNT stands before H7710. The
  // value 12 takes four characters here, unlike the -4 above.
  EXPECT_EQ(block[2], "STARTCNT       =  12    The running count starts at STARTCNT for a standard deck");
}

class BettingUnits : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlainRules();
    sim.betViewLow = -1;
    sim.betViewHigh = 2;
    // Bets and bankrolls are stored multiplied by unitMult, and the report divides them again: 1
    // prints as 0.5, 24 as 12.0, the bankroll 200 as 100 and the aim 300 as 150.
    sim.unitMult = 2;
    sim.startBank = 200;
    sim.aimBank = 300;
    // Fills all bet rows alike, so the expected figures hold for the build with one row and for
    // the build with cover betting.
    for (int r = kRowLo; r <= kRowHi; ++r) {
      sim.betUnits[r][-1] = 1;
      sim.betUnits[r][0] = 2;
      sim.betUnits[r][1] = 24;
      sim.betUnits[r][2] = 20;
    }
    sim.handsByCount[1] = 2;
    sim.handsByCount[2] = 10;
  }
  TempDir dir;
};

TEST_F(BettingUnits, ListsByCount) {
  // Writes this section alone, so its lines count from index 0 without the header before them.
  const auto lines = WriteReportLines(WriteBettingUnits);
  std::vector<std::string> expected;
  if constexpr (kCoverBetting) {
    expected = {"BETTING UNITS",
                "",
                "Previous hand",
                "won:                  0.5,  1.0, 12.0, 10.0",
                "lost:                 0.5,  1.0, 12.0, 10.0",
                "pushed:               0.5,  1.0, 12.0, 10.0"};
  } else {
    expected = {"Betting units are:    0.5,  1.0,  12.0, 10.0"};
  }
  // These lines are the same in both builds. The counts -1 and 0 keep the 1 that SetPlainRules
  // puts into handsByCount.
  for (const char* line : {"", "For corresponding AC: -1,    0,    1,    2", "",
                           "Num. of hands played:  1,    1,    2,   10", "", "Player's bankroll is 100", "",
                           "Aim bankroll is 150", ""})
    expected.push_back(line);
  EXPECT_EQ(lines, expected);
}

TEST_F(BettingUnits, CoverRowsDiffer) {
  // The skip leaves the test body, so the row index -1 below is not used in a build with a single
  // row.
  if constexpr (!kCoverBetting) GTEST_SKIP() << "single bet row";
  // Row -1 is the hand after a loss and row 0 the hand after a push: 6 / 2 = 3.0 changes only the
  // "lost" line, and 40 / 2 = 20.0 only the "pushed" line.
  sim.betUnits[-1][0] = 6;
  sim.betUnits[0][2] = 40;
  const auto lines = WriteReportLines(WriteBettingUnits);
  EXPECT_EQ(lines[4], "lost:                 0.5,  3.0, 12.0, 10.0");
  EXPECT_EQ(lines[5], "pushed:               0.5,  1.0, 12.0, 20.0");
}

TEST_F(BettingUnits, ReversedViewShowsTheHighEntryOnly) {
  // The low end lies above the high end, so the range is empty, yet the entry at betViewHigh is
  // still printed: count 1 with bet 24 / 2 = 12.0 and 2 hands.
  sim.betViewLow = 3;
  sim.betViewHigh = 1;
  const auto lines = WriteReportLines(WriteBettingUnits);
  if constexpr (kCoverBetting)
    EXPECT_EQ(lines[3], "won:                 12.0");
  else
    EXPECT_EQ(lines[0], "Betting units are:    12.0");
  EXPECT_TRUE(HasLine(lines, "For corresponding AC:  1"));
  EXPECT_TRUE(HasLine(lines, "Num. of hands played:  2"));
}

TEST_F(BettingUnits, SingleEntryView) {
  // With equal ends the count must appear once, not as both the first and the last entry.
  sim.betViewLow = sim.betViewHigh = -1;
  const auto lines = WriteReportLines(WriteBettingUnits);
  EXPECT_TRUE(HasLine(lines, "For corresponding AC:  -1"));
  EXPECT_TRUE(HasLine(lines, "Num. of hands played:  1"));
}

}  // namespace
