// Reading the counting system from "COUNTS.DAT", and every screen of its faults.
#include "config/counting_system.h"

#include "config_fixture.h"

namespace {

// These tests write small COUNTS.DAT files, call ReadCountingSystem and check the card values,
// conversion type and ace value it leaves in the global sim. The names to look for come from the
// global settingsRecord, so Names must run before the read, and again after anything that changes
// what is sought. Input that cannot be used stops the program, and those tests compare the fault
// screen row by row, colours included. Loops over several cases reset the state, and the screen
// where it matters, because one case would otherwise leave its results for the next.
class CountingSystemTest : public ConfigTest {
 protected:
  void Names(const std::string& system, const std::string& table = "BASIC") {
    settingsRecord.systemName.Assign(system);
    settingsRecord.tableName.Assign(table);
  }
  // Takes ten values in the order 2 to 9, ten, ace; card 11 is the ace, so expected[9] belongs to
  // it. A shorter list would be read past its end.
  void Values(std::vector<int> expected) {
    for (int v = 2; v <= 11; ++v) EXPECT_EQ(sim.countValues[v], expected[std::size_t(v - 2)]) << "card " << v;
  }
  // Reads the system from a file of these lines; it must stop with status 1.
  void ExpectStopWith(const std::string& file) {
    WriteText(kCountsFileName, file);
    ExpectStop([] { ReadCountingSystem(); });
  }
};

// Ends just after the closing parenthesis, so a test appends only the conversion and ace columns.
// The small letters and the leading blanks make each use also check that the name is found
// regardless of them.
const char* const kHiloLine = "  hilo ( 1, 1, 1, 1, 1, 0, 0, 0, -1, -1 ) ";

TEST_F(CountingSystemTest, HiloLine) {
  Names("HILO");
  WriteText(kCountsFileName, std::string(kHiloLine) + "1\r\n");
  ReadCountingSystem();
  Values({1, 1, 1, 1, 1, 0, 0, 0, -1, -1});
  EXPECT_EQ(sim.tcType, 1);
  EXPECT_EQ(sim.aceAdjust, 0);
  EXPECT_EQ(sim.systemName, "HILO");
}

// CR CR LF line ends, as some editors leave them, end each line once; the system after them is found.
TEST_F(CountingSystemTest, CrCrLfLineEnds) {
  Names("HIOPT1");
  WriteText(kCountsFileName, std::string(kHiloLine) + "1\r\r\nHIOPT1 ( 0, 1, 1, 1, 1, 0, 0, 0, -1, 0 ) 1 -1\r\r\n");
  ReadCountingSystem();
  Values({0, 1, 1, 1, 1, 0, 0, 0, -1, 0});
  EXPECT_EQ(sim.tcType, 1);
  // The file holds -1, but the state keeps the ace value with its sign dropped.
  EXPECT_EQ(sim.aceAdjust, 1);
}

// The tail is cut into a one-digit type and an ace value, with or without a blank between them:
// "1-2" gives type 1 and ace 2, and "10" gives type 1 and ace 0. An ace text that is not a number,
// as in "1 -1x", counts as 0 and does not stop the program.
TEST_F(CountingSystemTest, ConversionAndAceColumns) {
  const struct {
    const char* tail;
    int tcType, aceAdjust;
  } cases[] = {
      {"1 -1", 1, 1}, {"1-2", 1, 2}, {"2", 2, 0}, {"3", 3, 0}, {"9 0", 9, 0}, {"10", 1, 0},
      {"0", 0, 0},    {"0 0", 0, 0}, {"1 -1x", 1, 0},
  };
  for (const auto& c : cases) {
    ResetSimState();
    Names("HILO");
    WriteText(kCountsFileName, std::string(kHiloLine) + c.tail + "\n");
    ReadCountingSystem();
    EXPECT_EQ(sim.tcType, c.tcType) << c.tail;
    EXPECT_EQ(sim.aceAdjust, c.aceAdjust) << c.tail;
  }
}

// A bad value does not end the reading. The empty text before the first comma makes card 2 zero
// and "1-1" makes card 9 zero, while the values after them still land on their own cards.
TEST_F(CountingSystemTest, EmptyAndMalformedValuesGiveZero) {
  Names("KO");
  WriteText(kCountsFileName, "KO(,1,1,1,1,0,0,1-1,-1,-1)0\n");
  ReadCountingSystem();
  Values({0, 1, 1, 1, 1, 0, 0, 0, -1, -1});
  EXPECT_EQ(sim.tcType, 0);
}

TEST_F(CountingSystemTest, TabsAndHighCodesAreBlanks) {
  Names("ZEN");
  // The literal is split after \xB0 because a hex escape takes every hex digit that follows, so
  // the 1 would otherwise become part of it.
  WriteText(kCountsFileName, "\tzen\t(1,1,2,2,2,1,0,0,-2,-1)\xB0" "1\xFF-1\n");
  ReadCountingSystem();
  Values({1, 1, 2, 2, 2, 1, 0, 0, -2, -1});
  EXPECT_EQ(sim.tcType, 1);
  EXPECT_EQ(sim.aceAdjust, 1);
}

// A heading, an empty line and another system are skipped without a fault. The first matching line
// wins, so the nines of the second HILO line must not show up.
TEST_F(CountingSystemTest, OtherLinesArePassedOver) {
  Names("HILO");
  WriteText(kCountsFileName,
            "Counting systems\r\n\r\nKO (1,1,1,1,1,1,0,0,-1,-1) 0\r\nHILO (1,1,1,1,1,0,0,0,-1,-1) 2\r\n"
            "HILO (9,9,9,9,9,9,9,9,9,9) 1\r\n");
  ReadCountingSystem();
  Values({1, 1, 1, 1, 1, 0, 0, 0, -1, -1});
  EXPECT_EQ(sim.tcType, 2);
}

TEST_F(CountingSystemTest, NameIsComparedWithItsBlanks) {
  Names("HILO ");
  WriteText(kCountsFileName, "HILO(2,2,2,2,2,2,2,2,2,2)1\nHILO (1,1,1,1,1,0,0,0,-1,-1) 1\n");
  ReadCountingSystem();
  EXPECT_EQ(sim.countValues[2], 1) << "only the line with a blank after the name matches";
}

TEST_F(CountingSystemTest, BasicInSmallLettersNeedsNoFile) {
  Names("basic", "basic");
  // A value left over from before, so that the zeros below prove the card values are cleared and
  // not merely untouched.
  sim.countValues[5] = 3;
  ReadCountingSystem();  // there is no COUNTS.DAT
  Values({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(sim.systemName, "basic strategy");
  EXPECT_EQ(sim.insuranceIndex, 99);
  EXPECT_EQ(sim.aceAdjust, 0);
  EXPECT_EQ(sim.tcType, 0);
  EXPECT_EQ(sim.tableName, "BASIC");
  EXPECT_FALSE(sim.usePlayingTable);
  EXPECT_EQ(settingsRecord.tableName.Text(), "BASIC") << "upper-cased in place";
}

// The leading blank makes the name differ from BASIC, which is how a playing table that is itself
// called BASIC can be chosen.
TEST_F(CountingSystemTest, TableNameWithALeadingBlankIsAPlayingTable) {
  Names("BASIC", " BASIC");
  ReadCountingSystem();
  EXPECT_TRUE(sim.usePlayingTable);
  EXPECT_EQ(sim.tableName, " BASIC");
}

TEST_F(CountingSystemTest, OpenErrorScreen) {
  Names("HILO");
  ExpectStop([] { ReadCountingSystem(); });
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "   DOS Error when opening the file COUNTS.DAT, code: 2");
  // Column 4 is the first letter after the three leading blanks; the colour checks on the other
  // screens pick their column in the same way.
  EXPECT_EQ(ScreenAt(4, 3).fg, kRed);
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "                     Press any key");
  EXPECT_EQ(ScreenAt(22, 6).fg, kWhite);
}

TEST_F(CountingSystemTest, ExpectedParenthesisScreenNamesTheLine) {
  // HILO2 begins with the name looked for: it is taken, and its 2 stands where "(" must be.
  Names("HILO");
  ExpectStopWith("Systems\nHILO2 (1,1,1,1,1,1,0,0,-1,-1) 1\nHILO (1,1,1,1,1,0,0,0,-1,-1) 1\n");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "   Error in file COUNTS.DAT, line 2");
  EXPECT_EQ(ScreenAt(4, 3).fg, kLightRed);
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "   \"(\" expected");
  EXPECT_EQ(ScreenAt(4, 5).fg, kYellow);
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), "");
  EXPECT_EQ(Row(8), "               Press any key");
  EXPECT_EQ(ScreenAt(16, 8).fg, kWhite);
}

// Each line breaks the pattern at another place. With nine values the ")" stands where the ninth
// comma must be, and with eleven a comma stands where the ")" must be. The bare name has nothing
// after it at all.
TEST_F(CountingSystemTest, ExpectedCommaAndClosingParenthesis) {
  const struct {
    const char* line;
    const char* expected;
  } cases[] = {
      {"HILO (1,1,1,1,1,0,0,0,-1) 1", "   \",\" expected"},   // nine values
      {"HILO (1,1,1,1,1,0,0,0,-1,-1 1", "   \")\" expected"},  // blanks go, so "-11" runs to the end
      {"HILO (1,1,1,1;1,0,0,0,-1,-1) 1", "   \",\" expected"},
      {"HILO (1,1,1,1,1,0,0,0,-1,-1,0) 1", "   \")\" expected"},
      {"HILO", "   \"(\" expected"},
  };
  for (const auto& c : cases) {
    ResetSimState();
    ClrScr();
    Names("HILO");
    ExpectStopWith(std::string(c.line) + "\n");
    EXPECT_EQ(Row(3), "   Error in file COUNTS.DAT, line 1") << c.line;
    EXPECT_EQ(Row(5), c.expected) << c.line;
  }
}

// A missing type, a letter, a sign in place of the type and a second digit such as the 2 in "1 2"
// all lead to this same screen.
TEST_F(CountingSystemTest, ConversionColumnScreen) {
  const char* tails[] = {"1 2", "", "x", "01", "-1"};
  for (const char* tail : tails) {
    ResetSimState();
    // Puts the cursor back at the top; the message of the next tail would otherwise start below
    // the last one and miss the rows checked here.
    ClrScr();
    Names("HILO");
    ExpectStopWith(std::string("x\n") + kHiloLine + tail + "\n");
    // The screen is not cleared: the lines start where the cursor stood.
    EXPECT_EQ(Row(1), "   Error in file COUNTS.DAT, line 2") << tail;
    EXPECT_EQ(ScreenAt(4, 1).fg, kLightRed);
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(Row(3), "   You must specify the true count conversion type under the");
    EXPECT_EQ(ScreenAt(4, 3).fg, kYellow);
    EXPECT_EQ(Row(4), "   TC Conversion column.");
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(Row(6), "   Type 0 for no true count conversion (unbalanced counts),");
    EXPECT_EQ(Row(7), "   Type 1 if you want to divide by the number of decks remaining");
    EXPECT_EQ(Row(8), "   Type 2 if you want to divide by the number of half decks remaining");
    EXPECT_EQ(Row(9), "");
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(Row(11), "");
    EXPECT_EQ(Row(12), "                   Press any key");
    EXPECT_EQ(ScreenAt(20, 12).fg, kWhite);
  }
}

// Type 0 is refused only together with an ace value; "0 0" passes in ConversionAndAceColumns.
TEST_F(CountingSystemTest, NoConversionScreen) {
  Names("HILO");
  GotoXY(1, 4);  // the screen is not cleared
  ExpectStopWith(std::string(kHiloLine) + "0 -1\n");
  EXPECT_EQ(Row(4), "   Error in file COUNTS.DAT, line 1");
  EXPECT_EQ(ScreenAt(4, 4).fg, kRed);
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "   If you do not do true count conversion, you cannot use");
  EXPECT_EQ(Row(7), "   ace side count for betting purposes");
  EXPECT_EQ(ScreenAt(4, 7).fg, kYellow);
  EXPECT_EQ(Row(8), "");
  EXPECT_EQ(Row(9), "");
  EXPECT_EQ(Row(10), "               Press any key");
  EXPECT_EQ(ScreenAt(16, 10).fg, kWhite);
}

TEST_F(CountingSystemTest, AceSignScreen) {
  Names("HILO");
  ExpectStopWith(std::string(kHiloLine) + "1 +1\n");
  EXPECT_EQ(Row(1), "   Error in file COUNTS.DAT, line 1");
  EXPECT_EQ(ScreenAt(4, 1).fg, kLightRed);
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "   The betting value of an ace is always negative");
  EXPECT_EQ(ScreenAt(4, 3).fg, kYellow);
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), "                Press any key");
  EXPECT_EQ(ScreenAt(17, 7).fg, kWhite);
}

// The name in the file must begin with the whole name sought. OMEGA is only the start of "OMEGA
// II", so it does not match, whereas HILO2 is taken for HILO.
TEST_F(CountingSystemTest, NotFoundScreenAfterTheWholeFile) {
  Names("OMEGA II");
  TextColor(kLightCyan);  // the screen keeps the current colours
  ExpectStopWith("HILO (1,1,1,1,1,0,0,0,-1,-1) 1\nOMEGA (1,1,2,2,2,1,0,-1,-2,0) 1\n");
  EXPECT_EQ(Row(1), "");
  EXPECT_EQ(Row(2), "");
  EXPECT_EQ(Row(3), "  Your counting system is not specified in the file COUNTS.DAT.");
  EXPECT_EQ(ScreenAt(3, 3).fg, kLightCyan);
  EXPECT_EQ(Row(4), "");
  EXPECT_EQ(Row(5), "  Please correct the settings in the Configuration\xB3Player's strategy menu.");
  // Split after \xB3 because the E of Edit is a hex digit and would be read into the escape; the P
  // of Player in the row above is not.
  EXPECT_EQ(Row(6), "  You can also edit the file COUNTS.DAT -- choose Views\xB3" "Edit Counts menu.");
  for (int y = 7; y <= 10; ++y) EXPECT_EQ(Row(y), "") << y;
  EXPECT_EQ(Row(11), "                        Press any key to continue");
}

}  // namespace
