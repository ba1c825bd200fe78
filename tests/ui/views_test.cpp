// The variables view and the rules view.
#include "ui/views.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/screen_checks.h"

namespace {

using VariablesViewTest = ConsoleScreenTest;

// The name must be one that FindPlayingVariable knows, because its result is used at once.
void SetPredefined(const char* name, ShortInt value) { FindPlayingVariable(name)->value = value; }

// The text followed by the number, e.g. V12.
std::string Numbered(const char* text, int i) {
  // Built by appending, since a const char* and a std::string from to_string are joined here piece
  // by piece.
  std::string name(text);
  name += std::to_string(i);
  return name;
}

// Entries are added behind the predefined ones, and the view lists them in this order.
// PlayingVariableName brings the name to its fixed width of 14 characters, which the column sums
// in these tests rely on.
void AddUserVariable(const std::string& name, ShortInt value) {
  playingVariables.push_back({PlayingVariableName(name), value});
}

// The view with every predefined line shown: the user list starts on row 13.
void ShowAllPredefinedLines() {
  // An INSDIVIDE other than 1 and a STARTCNT other than 99 each get a line of their own. With
  // over/under and surrender on, eight lines fill rows 3 to 10, row 11 is empty and the heading
  // stands on row 12.
  SetPredefined("INSDIVIDE", 2);
  SetPredefined("STARTCNT", 0);
  ShowVariables(true, false, false, true);
}

TEST_F(VariablesViewTest, InsDivideOneWithOverUnderAndSurrender) {
  SetPredefined("INSURANCE", 3);
  SetPredefined("OVERINDEX", 4);
  SetPredefined("UNDERINDEX", -1);
  SetPredefined("H7710", 5);
  SetPredefined("SU8810", 8);
  SetPredefined("SU7710", 10);
  // The first three arguments are the surrender rules, and one of them is enough to list SU8810
  // and SU7710; the fourth adds the two over/under lines. INSDIVIDE and STARTCNT keep their
  // defaults here, so they take no row.
  ShowVariables(true, false, false, true);
  const std::vector<std::string> expected = {
      "",
      "  Predefined variables:",
      "  INSURANCE      =   3    Buy insurance if true count >= INSURANCE",
      "  OVERINDEX      =   4    Take the OVER 13 side bet if true count >= OVERINDEX",
      "  UNDERINDEX     =  -1    Take the UNDER 13 bet if true count <= UNDERINDEX",
      "  H7710          =   5    Hit 7,7 versus dealer's 10 if true count < H7710",
      "  SU8810         =   8    Surrender 8,8 vs. dealer's 10 if true count >= SU8810",
      "  SU7710         =  10    Surrender 7,7 vs. dealer's 10 if true count >= SU7710",
      "",
      "  User defined variables:"};
  for (int y = 1; y <= 10; ++y) EXPECT_EQ(RowText(y), expected[y - 1]) << "row " << y;
  for (int y = 11; y <= 23; ++y) EXPECT_EQ(RowText(y), "") << "row " << y;
  ExpectText(3, 2, "Predefined variables:", kLightGreen);
  ExpectText(3, 3, "INSURANCE      = ", kYellow);
  // The padded name, a blank, the equals sign and another blank take columns 3 to 19. The value is
  // right-aligned in columns 20 to 22, and the explanation follows with four leading blanks.
  ExpectText(20, 3, "  3", kLightRed);
  ExpectText(23, 3, "    Buy insurance if true count >= INSURANCE", kWhite);
  ExpectText(20, 5, " -1", kLightRed);
  ExpectText(3, 10, "User defined variables:", kLightGreen);
  EXPECT_EQ(RowText(24), "                    Press \"ESC\" to return to the main screen");
  // The 20 leading blanks put the text in column 21. Its seven characters lead to ESC in column
  // 28, and the rest starts in column 31.
  ExpectText(21, 24, "Press \"", kWhite);
  ExpectText(28, 24, "ESC", kLightRed);
  ExpectText(31, 24, "\" to return to the main screen", kWhite);
}

TEST_F(VariablesViewTest, InsDivideTwoHasItsOwnLine) {
  SetPredefined("INSURANCE", 6);
  SetPredefined("INSDIVIDE", 2);
  ShowVariables(false, false, false, true);
  // With a divisor in use, the explanation moves to the INSDIVIDE line, since the insurance
  // decision depends on both values; the INSURANCE line then ends after its number.
  EXPECT_EQ(RowText(3), "  INSURANCE      =   6");
  EXPECT_EQ(RowText(4), "  INSDIVIDE      =   2    Buy insurance if true count >= INSURANCE/INSDIVIDE");
  // The first 22 characters end with the value, so these two checks look at the defaults 99 and
  // -99 and leave the explanations out.
  EXPECT_EQ(RowText(5).substr(0, 22), "  OVERINDEX      =  99");
  EXPECT_EQ(RowText(6).substr(0, 22), "  UNDERINDEX     = -99");
  ExpectText(20, 4, "  2", kLightRed);
}

TEST_F(VariablesViewTest, InsDivideOfTwoDigitsGetsOneBlank) {
  SetPredefined("INSDIVIDE", 12);
  ShowVariables(false, false, false, false);
  // The 26 characters are the 19 before the value, a three-wide value with one blank before 12,
  // and the four blanks that lead the explanation.
  EXPECT_EQ(RowText(4).substr(0, 26), "  INSDIVIDE      =  12    ");
}

TEST_F(VariablesViewTest, StartCountNinetyNineLeavesNoLineAndNoEmptyRow) {
  // All optional lines are off. The remaining two close up on rows 3 and 4, so a line left out
  // must not use up its row.
  ShowVariables(false, false, false, false);
  EXPECT_EQ(RowText(3), "  INSURANCE      =  99    Buy insurance if true count >= INSURANCE");
  EXPECT_EQ(RowText(4), "  H7710          =  99    Hit 7,7 versus dealer's 10 if true count < H7710");
  // No surrender rule: neither SU8810 nor SU7710, the heading one empty row after H7710.
  EXPECT_EQ(RowText(5), "");
  EXPECT_EQ(RowText(6), "  User defined variables:");
}

TEST_F(VariablesViewTest, StartCountExplanationFitsTheRow) {
  SetPredefined("STARTCNT", -4);
  ShowVariables(false, false, false, false);
  // A blank for a value below 10, then always a blank; the explanation keeps one of its leading
  // blanks so that it ends in column 80 instead of being cut.
  EXPECT_EQ(ScreenRow(4), "  STARTCNT       =   -4 The running count starts at STARTCNT for a standard deck");
  EXPECT_EQ(RowText(5), "  H7710          =  99    Hit 7,7 versus dealer's 10 if true count < H7710");
}

// The widest values: an explanation that cannot fit even without its leading blanks takes its short
// form; the others lose only the blanks they must.
TEST_F(VariablesViewTest, WidestValuesKeepEveryExplanationWhole) {
  SetPredefined("STARTCNT", -128);
  SetPredefined("OVERINDEX", -128);
  SetPredefined("UNDERINDEX", -128);
  SetPredefined("SU8810", -128);
  ShowVariables(true, false, false, true);
  // Here 23 columns up to the value and 56 for the explanation with its four blanks give 79, so
  // nothing has to be shortened.
  EXPECT_EQ(RowText(4), "  OVERINDEX      = -128    Take the OVER 13 side bet if true count >= OVERINDEX");
  EXPECT_EQ(RowText(5), "  UNDERINDEX     = -128    Take the UNDER 13 bet if true count <= UNDERINDEX");
  // The value now takes 7 columns, so the text starts after column 25. The long explanation is 56
  // characters even without leading blanks, 81 in all, and so the short form is used.
  EXPECT_EQ(RowText(6), "  STARTCNT       =   -128 The running count starts at STARTCNT (standard deck)");
  // The tightest of the unshortened lines: 23 columns, four blanks and 53 characters of text end
  // exactly in column 80.
  EXPECT_EQ(RowText(8), "  SU8810         = -128    Surrender 8,8 vs. dealer's 10 if true count >= SU8810");
}

TEST_F(VariablesViewTest, EachSurrenderRuleListsTheSurrenderIndexes) {
  for (int rule = 0; rule < 3; ++rule) {
    SCOPED_TRACE(rule);
    // Each pass turns on one surrender rule alone, which shows that any of the three is enough.
    // The two extra lines move the heading from row 6 to row 8.
    ShowVariables(rule == 0, rule == 1, rule == 2, false);
    EXPECT_EQ(RowText(5).substr(0, 9), "  SU8810 ");
    EXPECT_EQ(RowText(6).substr(0, 9), "  SU7710 ");
    EXPECT_EQ(RowText(8), "  User defined variables:");
  }
}

TEST_F(VariablesViewTest, UserVariableAlignment) {
  // The cases mark where the padding changes: most values fill four characters, but 99 and -99
  // take three and so end one column further left than 42 or -42. The expected strings keep that
  // difference.
  const struct {
    const char* name;
    ShortInt value;
    const char* shown;
  } cases[] = {{"FIVE", 5, "   5"},     {"FORTYTWO", 42, "  42"}, {"NINETYNINE", 99, " 99"},
               {"MINUSFIVE", -5, "  -5"}, {"MINUS42", -42, " -42"}, {"MINUS99", -99, "-99"},
               {"HUNDRED", 100, " 100"},  {"ZERO", 0, "   0"},    {"LOWEST", -128, "-128"}};
  for (const auto& c : cases) AddUserVariable(c.name, c.value);
  ShowVariables(false, false, false, false);
  // With every optional line off the heading is on row 6, so the list begins on row 7. The nine
  // entries stay in the first column, which holds 16 rows in this layout.
  const int top = 7;
  for (int i = 0; i < 9; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RowText(top + i), "  " + PlayingVariableName(c.name) + " =" + c.shown);
    ExpectText(3, top + i, PlayingVariableName(c.name) + " =", kYellow);
    // Column 19 is the start column 3 plus the 14 characters of the name and the two of the equals
    // sign with its blank.
    ExpectText(19, top + i, c.shown, kLightRed);
  }
}

TEST_F(VariablesViewTest, TwentyTwoUserVariablesFillTwoColumnsAndTwoRowsOfTheThird) {
  for (int i = 1; i <= 22; ++i) AddUserVariable(Numbered("V", i), ShortInt(i));
  ShowAllPredefinedLines();
  EXPECT_EQ(RowText(12), "  User defined variables:");
  for (int i = 1; i <= 22; ++i) {
    // Entries fill a column from top to bottom before the next one starts 24 columns to the right.
    // V10 is at column 3, row 22; V11 is at column 27, row 13; V22 is at column 51, row 14.
    const int column = 3 + 24 * ((i - 1) / 10);
    const int row = 13 + (i - 1) % 10;
    // One digit gets three blanks and two digits get two, so each value is four wide and an entry
    // takes 14 + 2 + 4 = 20 cells.
    const std::string value = Numbered(i < 10 ? "   " : "  ", i);
    EXPECT_EQ(Cells(column, row, 20), PlayingVariableName(Numbered("V", i)) + " =" + value)
        << "variable " << i;
  }
  // The first cell area after V22 must be blank, and row 23 stays empty because it is kept for the
  // note on variables that do not fit.
  EXPECT_EQ(Cells(51, 15, 20), std::string(20, ' '));
  EXPECT_EQ(RowText(23), "");
}

TEST_F(VariablesViewTest, SixteenRowsPerColumnWhenFewPredefinedLinesShow) {
  for (int i = 1; i <= 20; ++i) AddUserVariable(Numbered("W", i), 1);
  // The list begins on row 7 here and still ends on row 22, which gives 16 rows per column instead
  // of 10. The column height therefore follows from the number of predefined lines shown.
  ShowVariables(false, false, false, false);
  EXPECT_EQ(RowText(6), "  User defined variables:");
  EXPECT_EQ(Cells(3, 7, 3), "W1 ");
  EXPECT_EQ(Cells(3, 22, 4), "W16 ");
  EXPECT_EQ(Cells(27, 7, 4), "W17 ");
  EXPECT_EQ(Cells(27, 10, 4), "W20 ");
  // Row 11 holds W5 alone: two leading blanks and an entry of 20 characters.
  EXPECT_EQ(RowText(11).size(), 22u);  // only the first column on row 11
}

TEST_F(VariablesViewTest, VariablesBeyondThreeColumnsAreCountedNotShown) {
  // Three columns of ten rows take X1 to X30, so X31 to X35 are left for the count in the note.
  for (int i = 1; i <= 35; ++i) AddUserVariable(Numbered("X", i), 0);
  ShowAllPredefinedLines();
  EXPECT_EQ(Cells(51, 22, 4), "X30 ");
  for (int y = 1; y <= 22; ++y) EXPECT_LE(RowText(y).size(), 80u);
  // The third column's entries end in column 70, and a fourth column would start in column 75.
  // Blank cells from 72 to 80 show that the surplus entries are not drawn there.
  for (int y = 13; y <= 22; ++y) EXPECT_EQ(Cells(72, y, 9), std::string(9, ' ')) << "row " << y;
  EXPECT_EQ(RowText(23), "  5 more variables are not shown");
  ExpectText(3, 23, "5 more variables are not shown", kWhite);
  EXPECT_EQ(RowText(24), "                    Press \"ESC\" to return to the main screen");
}

TEST_F(VariablesViewTest, OneVariableBeyondThreeColumns) {
  // One entry above the capacity of 30 checks the singular wording, where both the noun and the
  // verb change.
  for (int i = 1; i <= 31; ++i) AddUserVariable(Numbered("X", i), 0);
  ShowAllPredefinedLines();
  EXPECT_EQ(RowText(23), "  1 more variable is not shown");
}

TEST_F(VariablesViewTest, ThirtyVariablesFitWithoutANote) {
  // X1 to X30 hold -14 to 15: ten rows of three columns from row 13, each value right-aligned in
  // four characters after " =".
  for (int i = 1; i <= 30; ++i) AddUserVariable(Numbered("X", i), ShortInt(i - 15));
  // Exactly 30 entries fill the three columns, the largest number that needs no note in this
  // layout.
  ShowAllPredefinedLines();
  EXPECT_EQ(RowText(12), "  User defined variables:");
  EXPECT_EQ(RowText(13), "  X1             = -14    X11            =  -4    X21            =   6");
  EXPECT_EQ(RowText(22), "  X10            =  -5    X20            =   5    X30            =  15");
  for (int i = 1; i <= 30; ++i) {
    SCOPED_TRACE(i);
    // The same placement as in the test with 22 variables: X21 has (21 - 1) / 10 = 2, so it goes
    // to column 3 + 48 = 51, and 20 % 10 = 0 puts it on row 13.
    const int column = 3 + 24 * ((i - 1) / 10);
    const int row = 13 + (i - 1) % 10;
    std::string shown = std::to_string(i - 15);
    // The values run from -14 to 15 and have at most three characters, so the number of blanks
    // stays positive: -14 gets one and 6 gets three.
    shown.insert(0, 4 - shown.size(), ' ');
    ExpectText(column, row, PlayingVariableName(Numbered("X", i)) + " =", kYellow);
    ExpectText(column + 16, row, shown, kLightRed);
  }
  // Nothing after the third column, and no note of variables left out.
  for (int y = 13; y <= 22; ++y) EXPECT_EQ(RowText(y).size(), 70u) << "row " << y;
  // A full third column is not an overflow, so the note row stays empty.
  EXPECT_EQ(RowText(23), "");
  EXPECT_EQ(RowText(24), "                    Press \"ESC\" to return to the main screen");
}

// ---- Rules view ----

class RulesViewTest : public ConsoleScreenTest {
 protected:
  void SetUp() override {
    // The settings below are a base game that each test changes in a few fields. The fixed line
    // indexes in the tests hold for this base, so a change here that adds or removes a line moves
    // all of them.
    ConsoleScreenTest::SetUp();
    sim.decks = 6;
    sim.players = 1;
    sim.counterPosition = 1;
    sim.systemName = "HILO";
    // Index 11 is the ace. With a value other than 0 for it, the system line says nothing about an
    // ace side count.
    sim.countValues[11] = -1;
    sim.tcOn = true;
    sim.tcType = 1;
    sim.deckResolution = 0;
    // Payoffs are stored in half bets: 3 halves are 3:2, the one payoff the view does not mention.
    sim.blackjackPayHalves = 3;
    sim.holeCardGame = true;
    sim.doubleAnyTwo = true;
    sim.doubleAfterSplit = true;
    sim.maxSplits = 3;
    sim.insuranceHalves = 1;
    // One deck by card value, 2 to 11. Value 10 has 16 cards because four ranks count as ten.
    // These are the numbers the view takes as the standard deck.
    for (int v = 2; v <= 11; ++v) sim.composition[v] = v == 10 ? 16 : 4;
  }

  // The lines of the view in reading order, as the plain console writes them.
  static std::vector<std::string> RulesLines() {
    // The capture is read before the console is set back to silent. Tests can then call ShowRules
    // again and look at the screen, and each call of this helper starts with a new capture.
    ConsoleInitCapture();
    ShowRules();
    auto lines = CapturedLines();
    ConsoleInitSilent();
    return lines;
  }

  // Line i, with its continuation when the console wrapped it at the right edge.
  static std::string WholeLine(const std::vector<std::string>& lines, std::size_t i) {
    // A piece whose length is a multiple of the screen width is taken as wrapped and joined with
    // the next. An 83-character line arrives as 80 and 3: 80 % 80 is 0, so the 3 are added, and 83
    // % 80 ends the loop. An empty line would also pass this test, so i should point at a line
    // with text.
    std::string line = lines.at(i);
    while (line.size() % kScreenCols == 0 && i + 1 < lines.size()) line += lines[++i];
    return line;
  }

  // Compares whole lines, leading blanks included; a part of a line does not count as found.
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

const char* TrueCountLine() {
  // The wording follows the constant the program is built with, so the tests hold for rounding as
  // well as for truncation.
  return kRoundTrueCount ? "   KVT rounds when calculating the true count"
                         : "   KVT truncates when calculating the true count";
}

TEST_F(RulesViewTest, StandardGameLineByLine) {
  // The base game in full, 21 lines. Settings at their usual value, such as the 3:2 payoff or a
  // standard deck, leave no line and no gap.
  const std::vector<std::string> expected = {
      "",
      "   This simulation uses following rules and playing strategy:",
      "   6 decks",
      "   Head on game",
      "   System used is HILO with basic strategy play",
      "   Face down game",
      TrueCountLine(),
      "   Remaining decks estimated exactly for true count conversion",
      "   American rules - hole card game",
      "   Surrender is not allowed",
      "   Dealer stands on all 17",
      "   Doubling is allowed on any two cards",
      "   Doubling is allowed after splitting",
      "   Hand can be split 3 times, up to 4 hands",
      "   No resplit of aces",
      "   Only one card to split aces",
      "   Different tens can be split",
      "   Insurance is 1 half of a bet",
      "   Do not leave the shoe at any count",
      "",
      "                  Press \"ESC\" to return to the main screen"};
  EXPECT_EQ(RulesLines(), expected);

  // The same view on the screen: it fits, so it stands from row 1 in its colours.
  ShowRules();
  // The captured lines count from 0 and the screen rows from 1. Both ways of output must give the
  // same text.
  for (int y = 1; y <= 21; ++y) EXPECT_EQ(RowText(y), expected[y - 1]) << "row " << y;
  ExpectText(4, 2, "This simulation uses following rules and playing strategy:", kLightGreen);
  // Column 4 is the first letter after the three blanks of the indent. Row 20 is the empty one
  // before the key line, so the yellow rows end at 19.
  for (int y = 3; y <= 19; ++y) EXPECT_EQ(ScreenAt(4, y).fg, kYellow) << "row " << y;
  ExpectText(19, 21, "Press \"", kWhite);
  ExpectText(26, 21, "ESC", kLightRed);
  ExpectText(29, 21, "\" to return to the main screen", kWhite);
  // The key line is followed by a line end, which puts the cursor on row 22; this extra line end
  // matters once a view is longer than the screen.
  EXPECT_EQ(WhereY(), 22);
}

TEST_F(RulesViewTest, OneDeckHasNoPluralS) {
  sim.decks = 1;
  // Index 2 is the first rule line, after the empty line and the heading.
  EXPECT_EQ(RulesLines()[2], "   1 deck");
}

TEST_F(RulesViewTest, BlackjackPayoffs) {
  const struct {
    Byte halves;
    // The payoff is given in halves and shown as a reduced ratio: 2 halves are 1:1, 4 halves are
    // 2:1, and 5 halves stay 5:2.
    const char* line;
  } cases[] = {{2, "   BLACKJACK PAYOFF IS 1:1"}, {5, "   BLACKJACK PAYOFF IS 5:2"}, {4, "   BLACKJACK PAYOFF IS 2:1"}};
  for (const auto& c : cases) {
    sim.blackjackPayHalves = c.halves;
    auto lines = RulesLines();
    EXPECT_TRUE(Has(lines, c.line)) << c.line;
    // The payoff line comes in at index 8 and pushes the hole card line down by one.
    EXPECT_EQ(lines[8], c.line);  // after the true count lines
  }
  sim.blackjackPayHalves = 3;
  // The standard payoff must not be mentioned anywhere, so every line is searched for the word
  // rather than one index checked.
  for (const auto& line : RulesLines()) EXPECT_EQ(line.find("PAYOFF"), std::string::npos) << line;
}

TEST_F(RulesViewTest, InsuranceHalves) {
  sim.insuranceHalves = 2;
  EXPECT_TRUE(Has(RulesLines(), "   Insurance is 2 halves of a bet"));
  sim.insuranceHalves = 0;
  // The plural is used for 2 and not for 0, so the wording depends on the number being above one.
  EXPECT_TRUE(Has(RulesLines(), "   Insurance is 0 half of a bet"));
}

TEST_F(RulesViewTest, LeaveCountsAndCutCards) {
  sim.leaveOn = true;
  // Leave counts and cut cards are read in pairs from index 1 up to leaveSegments, so both arrays
  // have to be filled that far.
  sim.leaveSegments = 2;
  sim.leaveCounts[1] = 1.5f;
  sim.leaveCounts[2] = -12;
  sim.cutCards[1] = 156;
  sim.cutCards[2] = 312;
  auto lines = RulesLines();
  // Counts have one decimal. The -12.0 follows its comma directly, while shorter numbers have a
  // blank before them, as -9.5 and 0.0 do in the second part.
  EXPECT_TRUE(Has(lines, "   Leaving on adjusted counts:  1.5,-12.0"));
  // Cut cards are right-aligned in five characters, after one blank behind the colon: 156 has two
  // blanks of padding, and 5 has four.
  EXPECT_TRUE(Has(lines, "   Corresponding to cut cards:   156,  312"));
  EXPECT_FALSE(Has(lines, "   Do not leave the shoe at any count"));

  // The first two places are overwritten, and the third comes into use because the segment count
  // is raised with it.
  sim.leaveSegments = 3;
  sim.leaveCounts[1] = -10;
  sim.leaveCounts[2] = -9.5f;
  sim.leaveCounts[3] = 0;
  sim.cutCards[1] = 5;
  sim.cutCards[2] = 52;
  sim.cutCards[3] = 104;
  lines = RulesLines();
  EXPECT_TRUE(Has(lines, "   Leaving on adjusted counts: -10.0, -9.5, 0.0"));
  EXPECT_TRUE(Has(lines, "   Corresponding to cut cards:     5,   52,  104"));
}

TEST_F(RulesViewTest, NonStandardDeck) {
  // A single value that differs from the standard deck is enough to bring out the two extra lines.
  sim.composition[10] = 12;
  auto lines = RulesLines();
  // The size is unsigned, so a shorter result has to stop the test before the subtractions below.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[lines.size() - 4], "   NON-STANDARD deck is used with cards (2 through ace): ");
  // Counted from the end, the key line and an empty line come last, then the list. It runs from 2
  // to ace, so the 12 cards of value 10 stand in ninth place.
  EXPECT_EQ(lines[lines.size() - 3], "   4, 4, 4, 4, 4, 4, 4, 4, 12, 4");
}

TEST_F(RulesViewTest, SystemLine) {
  // Basic strategy has no ace side count wording at all. For another system it depends on the ace:
  // a value of 0 gives with or without, and any other value leaves it out even when the flag is
  // set, as in the last case.
  const struct {
    const char* system;
    ShortInt aceValue;
    bool aceSideCount, playingTable;
    const char* line;
  } cases[] = {
      {"basic strategy", 0, false, false, "   System used is basic strategy with basic strategy play"},
      {"ZEN", 0, true, true, "   System used is ZEN with ace side count and with playing table MYTAB"},
      {"ZEN", 0, false, false, "   System used is ZEN without ace side count and with basic strategy play"},
      {"HILO", -1, true, true, "   System used is HILO with playing table MYTAB"},
  };
  for (const auto& c : cases) {
    sim.systemName = c.system;
    sim.countValues[11] = c.aceValue;
    sim.aceSideCount = c.aceSideCount;
    sim.usePlayingTable = c.playingTable;
    sim.tableName = "MYTAB";
    EXPECT_EQ(RulesLines()[4], c.line);
  }
}

TEST_F(RulesViewTest, TableAndShoeLines) {
  // Each of these settings adds a line between the number of decks and the system line, in this
  // fixed order. Having more than one player replaces the head on line and adds the counter's
  // position.
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  sim.useRoundsPerShoe = true;
  sim.roundsPerShoe = 5;
  sim.startingCard = 2;
  sim.players = 4;
  sim.counterPosition = 2;
  sim.faceUp = true;
  auto lines = RulesLines();
  const std::vector<std::string> head = {"   6 decks",
                                         "   Shufflepoint: 234 cards",
                                         "   Rounds per shoe (deck): 5",
                                         "   Starting at card: 2",
                                         "   4 players including the counter",
                                         "   Counter's position 2",
                                         "   System used is HILO with basic strategy play",
                                         "   Face up game"};
  // Keeps the iterators below inside the vector when the view is shorter than expected.
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 10), head);
}

TEST_F(RulesViewTest, TrueCountLines) {
  // Without conversion one line stands in for both the rounding line and the estimate line, so the
  // hole card line moves up to index 7.
  sim.tcOn = false;
  sim.tcType = 0;
  auto lines = RulesLines();
  EXPECT_EQ(lines[6], "   No true count conversion");
  EXPECT_EQ(lines[7], "   American rules - hole card game");

  sim.tcOn = true;
  sim.tcType = 2;
  // The resolution is the divisor of a deck, so 4 reads as 1/4, while the 0 of the base game reads
  // as exactly. Type 2 adds the line about half decks.
  sim.deckResolution = 4;
  lines = RulesLines();
  EXPECT_EQ(lines[6], TrueCountLine());
  EXPECT_EQ(lines[7], "   Remaining decks estimated to nearest 1/4 for true count conversion");
  EXPECT_EQ(lines[8], "   KVT divides running count by the number of 1/2 decks remaining");
}

TEST_F(RulesViewTest, SurrenderLines) {
  const struct {
    bool early, earlyVsTen, late, lateVsAce;
    const char* line;
  } cases[] = {
      {true, true, true, true, "   Early surrender is allowed"},
      {false, true, true, true, "   Early surrender is allowed against 10, and late surrender is allowed against ace"},
      {false, true, true, false, "   Early surrender is allowed against 10, and no surrender against ace"},
      {false, false, true, false, "   Late surrender is allowed"},
      {false, false, false, false, "   Surrender is not allowed"},
  };
  for (const auto& c : cases) {
    sim.earlySurrender = c.early;
    sim.earlySurrenderVsTen = c.earlyVsTen;
    sim.lateSurrender = c.late;
    sim.lateSurrenderVsAce = c.lateVsAce;
    // The longest of these lines has 83 characters and wraps at column 80, so the continuation is
    // joined before comparing.
    EXPECT_EQ(WholeLine(RulesLines(), 9), c.line);
  }
}

TEST_F(RulesViewTest, DoublingLines) {
  struct Case {
    bool anyTwo, hardAnyTwo, nineToEleven, tenToEleven, soft;
    std::vector<std::string> lines;
  };
  // The first rule that is set decides and the weaker ones are passed over. The second case has
  // the soft flag on and still says that soft doubling is not allowed, because the any-two-cards
  // hard rule fixes that wording. From the third case on, soft doubling has a line of its own.
  const Case cases[] = {
      {true, true, true, true, true, {"   Doubling is allowed on any two cards"}},
      {false, true, true, true, true, {"   Hard doubling on any two cards, soft doubling not allowed"}},
      {false, false, true, true, true,
       {"   Hard doubling is allowed only on hard 9,10,11", "   Soft doubling is allowed"}},
      {false, false, false, true, false,
       {"   Hard doubling is allowed only on hard 10,11", "   Soft doubling is not allowed"}},
      {false, false, false, false, false,
       {"   Hard doubling is allowed only on hard 11", "   Soft doubling is not allowed"}},
  };
  for (const auto& c : cases) {
    sim.doubleAnyTwo = c.anyTwo;
    sim.hardDoubleAnyTwo = c.hardAnyTwo;
    sim.hardDouble9to11 = c.nineToEleven;
    sim.hardDouble10to11 = c.tenToEleven;
    sim.softDoubling = c.soft;
    auto lines = RulesLines();
    // The doubling text starts at index 11 and takes one or two lines, so the end of the range
    // depends on the case.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 11, lines.begin() + 11 + long(c.lines.size())), c.lines);
    // The next rule must follow directly, at index 12 or 13, which shows that no further doubling
    // line was written.
    EXPECT_EQ(lines[11 + c.lines.size()], "   Doubling is allowed after splitting");
  }
}

TEST_F(RulesViewTest, SplittingAndOtherRuleLines) {
  sim.dealerHitsSoft17 = true;
  sim.holeCardGame = false;
  sim.overUnderOn = true;
  sim.doubleAfterSplit = false;
  sim.maxSplits = 0;
  sim.resplitAces = true;
  sim.multipleDrawSplitAces = true;
  sim.push21VsTenBlackjack = true;
  sim.noSplitDifferentTens = true;
  // The block starts at index 8, where over/under comes before the hole card line. With maxSplits
  // at 0 the sentence with the number of hands gives way to a plain refusal, and the push rule
  // adds a line before the one on tens.
  const std::vector<std::string> expected = {"   Over/Under 13 rules is available",
                                             "   European rules - no hole card game",
                                             "   Surrender is not allowed",
                                             "   Dealer hits soft 17",
                                             "   Doubling is allowed on any two cards",
                                             "   Doubling is not allowed after splitting",
                                             "   Resplitting is not allowed",
                                             "   Resplitting of aces is allowed",
                                             "   Multiple draw to split aces",
                                             "   Player's 21 pushes dealer's blackjack with 10 as up card",
                                             "   Different tens cannot be split",
                                             "   Insurance is 1 half of a bet"};
  auto lines = RulesLines();
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 20), expected);
}

TEST_F(RulesViewTest, ALongViewScrollsUp) {
  sim.useShufflePoint = true;
  sim.useRoundsPerShoe = true;
  sim.startingCard = 2;
  sim.players = 4;
  sim.blackjackPayHalves = 2;
  sim.overUnderOn = true;
  sim.tcType = 2;
  sim.push21VsTenBlackjack = true;
  sim.doubleAnyTwo = false;
  sim.leaveOn = true;
  sim.leaveSegments = 1;
  sim.leaveCounts[1] = -1;
  sim.cutCards[1] = 312;
  sim.composition[2] = 5;
  // The lines are captured first because the capture has no bottom edge; they give the full text
  // to compare with what remains on the screen.
  const auto lines = RulesLines();
  // The view has to be longer than the 25 screen rows, or nothing would scroll. The check also
  // keeps the index with 24 below from wrapping round.
  ASSERT_GT(lines.size(), 25u);
  ShowRules();
  // The last lines stand at the bottom: the final line end scrolled once more.
  EXPECT_EQ(RowText(24), lines.back());
  // Rows 22 to 24 are the end of the view: the deck list, the empty line and the key line.
  EXPECT_EQ(RowText(23), "");
  EXPECT_EQ(RowText(22), "   5, 4, 4, 4, 4, 4, 4, 4, 16, 4");
  EXPECT_EQ(RowText(22), lines[lines.size() - 3]);
  EXPECT_EQ(RowText(25), "");
  // Row 25 is empty, so 24 rows hold text. The last line is at size - 1 on row 24, which puts the
  // line at size - 24 on row 1.
  EXPECT_EQ(RowText(1), lines[lines.size() - 24]);
}

}  // namespace
