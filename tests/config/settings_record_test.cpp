// Reading "Settings.$$$" at its offsets, the text conversions and the faults of the file.
#include <cmath>

#include "config/settings_conversion.h"
#include "config_fixture.h"

namespace {

using SettingsRecordTest = ConfigTest;

// Leading blanks and a sign are accepted, but anything after the digits, even one blank, turns the
// whole text into 0. A number outside the 32-bit range also becomes 0 and is not cut to the
// nearest limit. The smallest value is written as -2147483647 - 1 because 2147483648 does not fit
// a 32-bit int literal.
TEST(SettingsConversion, IntegerTexts) {
  const struct {
    const char* text;
    LongInt value;
  } cases[] = {
      {"12", 12},       {"-10", -10},    {"  7", 7},        {"+5", 5},   {"", 0},
      {" ", 0},         {"-", 0},        {"12 ", 0},        {"1-1", 0},  {"x", 0},
      {"2147483647", 2147483647},        {"-2147483648", -2147483647 - 1},
      {"2147483648", 0}, {"99999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerFromText(c.text), c.value) << '"' << c.text << '"';
}

// Conversion and narrowing are separate steps: the text is read as a 32-bit number and the cast
// keeps the low bits. So 300 becomes 300 - 256 = 44, and 70000 becomes 70000 - 65536 = 4464.
TEST(SettingsConversion, NarrowingToTheReceivingWidth) {
  EXPECT_EQ(ShortInt(IntegerFromText("-10")), -10);
  EXPECT_EQ(Byte(IntegerFromText("-1")), 255);
  EXPECT_EQ(Byte(IntegerFromText("300")), 44);
  EXPECT_EQ(Word(IntegerFromText("70000")), 4464);
}

// Real texts follow the same rule as integers: a leading blank is allowed, an incomplete or
// trailing part gives 0. 1e99 is well formed but too large for a Single and gives 0 as well. The
// values are compared exactly, so .0016 and 16E-4 must both round to the same Single.
TEST(SettingsConversion, RealTexts) {
  const struct {
    const char* text;
    Single value;
  } cases[] = {
      {"0.5", 0.5f}, {"1", 1.0f},     {" -1.5", -1.5f},   {".0016", 0.0016f}, {"16E-4", 0.0016f},
      {"", 0.0f},    {"abc", 0.0f},   {"1.5x", 0.0f},     {".", 0.0f},        {"1e", 0.0f},
      {"1e99", 0.0f}, {"-0.25", -0.25f},
  };
  for (const auto& c : cases) EXPECT_EQ(RealFromText(c.text), c.value) << '"' << c.text << '"';
}

// The length byte comes from the file and may claim more than the field holds. Text() has to stop
// at the capacity, here 2; trusting the 9 would read past the characters.
TEST(SettingsConversion, LengthByteAboveCapacityCountsAsCapacity) {
  ShortString<2> s{};
  s.length = 9;
  s.chars[0] = '4';
  s.chars[1] = '2';
  EXPECT_EQ(s.Text(), "42");
}

// A record filled byte by byte at the documented offsets reads back into the expected state.
TEST_F(SettingsRecordTest, RecordAtKnownOffsetsReadsIntoTheState) {
  RecordBytes r;
  r.Text(off::decks, 2, "6");
  r.Text(off::maxSplits, 1, "3");
  r.Text(off::shufflePoint, 4, "234");
  r.Text(off::roundsPerShoe, 3, "40");
  r.Text(off::players, 1, "3");
  r.Text(off::counterPosition, 1, "2");
  // Bits 0, 6, 7, 12 and 15, which come back as doubleAfterSplit, dealerHitsSoft17, holeCardGame,
  // resplitAces and noSplitDifferentTens. The rules left out are checked as false, so a shifted
  // bit is noticed from both sides.
  r.Word16(off::ruleBits, (1u << 0) | (1u << 6) | (1u << 7) | (1u << 12) | (1u << 15));
  r.Text(off::insuranceHalves, 1, "1");
  r.Text(off::overUnderHalves, 1, "2");
  r.Text(off::blackjackPayHalves, 1, "5");
  r.Flag(off::faceDown, 7);
  r.Text(off::tableName, 8, "myTable");
  r.Text(off::systemName, 15, "HILO");
  r.Flag(off::aceSideCount, 1);
  r.Text(off::maxSessions, 8, "");
  r.Text(off::maxShoes, 10, "0");
  r.Text(off::betViewLow, 3, "-10");
  r.Text(off::betViewHigh, 4, "12");
  r.Text(off::unitMult, 2, "2");
  r.Text(off::startBank, 5, "500");
  r.Text(off::aimBank, 5, "1000");
  r.Text(off::deckResolution, 2, "2");
  r.Text(off::leaveSegments, 1, "1");
  // The count tables run from -90 to 90. The values change at chosen counts, bets at 2 and hands
  // at 5, and differ between the cover rows, so an index off by one or a swapped row shows. The 99
  // in the last cover entry marks the end of the table.
  for (int k = -90; k <= 90; ++k) {
    r.CountEntry(off::betsByCount, k, k < 2 ? "1" : "4");
    r.CoverEntry(-1, k, "11");
    r.CoverEntry(0, k, "22");
    r.CoverEntry(1, k, k == 90 ? "99" : "33");
    r.CountEntry(off::handsByCount, k, k >= 5 ? "2" : "1");
  }
  r.Text(off::leaveCount, 5, "-1.5");
  r.Text(off::acMult, 2, "4");
  r.Text(off::minObs, 3, "-10");
  r.Text(off::maxObs, 3, "30");
  r.Text(off::acCorrLow, 3, "-5");
  r.Text(off::acCorrHigh, 3, "25");
  r.Text(off::randomSeed, 10, "12345");
  r.Text(off::reportName, 8, "  REP  ");
  r.Text(off::workfileRounds, 11, "1000");
  // 0x5 sets bits 0 and 2; bit 1 stays clear, which is why reportUpCardBj is expected to be false.
  r.Word16(off::reportOptions, 0x5);  // reportAcCorr and reportVariables
  WriteBytes(kSettingsFileName, r.bytes);

  // Reading fills settingsRecord and removes the file; ConvertSettings then works from
  // settingsRecord alone. The two calls cannot be swapped.
  ReadSettingsRecord();
  EXPECT_FALSE(Exists(kSettingsFileName)) << "the settings file is deleted once read";
  ConvertSettings();

  EXPECT_EQ(sim.decks, 6);
  EXPECT_EQ(sim.maxSplits, 3);
  EXPECT_EQ(sim.cardsInShoe, 312);
  EXPECT_EQ(sim.acesInShoe, 24);
  EXPECT_EQ(sim.shufflePoint, 234);
  EXPECT_TRUE(sim.useShufflePoint);
  EXPECT_EQ(sim.roundsPerShoe, 40);
  EXPECT_TRUE(sim.useRoundsPerShoe);
  EXPECT_EQ(sim.players, 3);
  EXPECT_EQ(sim.counterPosition, 2);
  EXPECT_TRUE(sim.doubleAfterSplit);
  EXPECT_FALSE(sim.doubleAnyTwo);
  EXPECT_TRUE(sim.dealerHitsSoft17);
  EXPECT_TRUE(sim.holeCardGame);
  EXPECT_TRUE(sim.resplitAces);
  EXPECT_FALSE(sim.multipleDrawSplitAces);
  EXPECT_TRUE(sim.noSplitDifferentTens);
  EXPECT_FALSE(sim.lateSurrender);
  EXPECT_EQ(sim.insuranceHalves, 1);
  EXPECT_EQ(sim.overUnderHalves, 2);
  EXPECT_TRUE(sim.overUnderOn);
  EXPECT_EQ(sim.blackjackPayHalves, 5);
  EXPECT_FALSE(sim.faceUp) << "any byte other than 0 means a face-down game";
  for (int v = 2; v <= 9; ++v) EXPECT_EQ(sim.composition[v], 4);
  EXPECT_EQ(sim.composition[10], 16);
  EXPECT_EQ(sim.composition[11], 4);
  EXPECT_TRUE(sim.aceSideCount);
  EXPECT_EQ(sim.maxSessions, 2147483647);
  EXPECT_EQ(sim.maxShoes, 2147483647);
  EXPECT_EQ(sim.betViewLow, -10);
  EXPECT_EQ(sim.betViewHigh, 12);
  EXPECT_EQ(sim.unitMult, 2);
  // 500 and 1000 betting units times the unitMult of 2.
  EXPECT_EQ(sim.startBank, 1000);
  EXPECT_EQ(sim.aimBank, 2000);
  EXPECT_EQ(sim.deckResolution, 2);
  EXPECT_TRUE(sim.estimateDecks);
  EXPECT_EQ(sim.leaveSegments, 1);
  EXPECT_TRUE(sim.leaveOn);
  EXPECT_EQ(sim.cutCards[1], 312);
  EXPECT_EQ(sim.leaveCounts[1], -1.5f);
  EXPECT_EQ(sim.cutCards[2], 0);
  if constexpr (kCoverBetting) {
    EXPECT_EQ(sim.betUnits[-1][-90], 11);
    EXPECT_EQ(sim.betUnits[0][0], 22);
    EXPECT_EQ(sim.betUnits[1][89], 33);
    EXPECT_EQ(sim.betUnits[1][90], 99);
  } else {
    EXPECT_EQ(sim.betUnits[0][-90], 1);
    EXPECT_EQ(sim.betUnits[0][1], 1);
    EXPECT_EQ(sim.betUnits[0][2], 4);
    EXPECT_EQ(sim.betUnits[0][90], 4);
  }
  EXPECT_EQ(sim.handsByCount[4], 1);
  EXPECT_EQ(sim.handsByCount[5], 2);
  EXPECT_EQ(sim.acMult, 4);
  // Still the values as entered, although acMult is 4: multiplying and clamping them is left to
  // SetCountLimits.
  EXPECT_EQ(sim.minObs, -10);
  EXPECT_EQ(sim.maxObs, 30);
  EXPECT_EQ(sim.acCorrLow, -5);
  EXPECT_EQ(sim.acCorrHigh, 25);
  EXPECT_EQ(sim.randomSeed, -2147458957);
  EXPECT_EQ(sim.workfileRounds, 1000);
  EXPECT_TRUE(sim.reportAcCorr);
  EXPECT_FALSE(sim.reportUpCardBj);
  EXPECT_TRUE(sim.reportVariables);
  EXPECT_EQ(sim.reportName, "REP");
  EXPECT_EQ(sim.startingCard, 1);
  // The names stay in the record as typed, with their small letters; the conversion does not put
  // them in capitals.
  EXPECT_EQ(settingsRecord.systemName.Text(), "HILO");
  EXPECT_EQ(settingsRecord.tableName.Text(), "myTable");
}

// The limits become 2147483647, the largest LongInt, so a loop can compare against them without a
// special case for 0. An unreadable text such as x converts to 0 first and therefore also means
// unlimited.
TEST_F(SettingsRecordTest, EmptyOrZeroRunLimitsMeanUnlimited) {
  const struct {
    const char* sessions;
    const char* shoes;
    LongInt maxSessions, maxShoes;
  } cases[] = {{"", "0", 2147483647, 2147483647}, {"0", "", 2147483647, 2147483647}, {"5", "x", 5, 2147483647},
               {"3", "7", 3, 7}};
  for (const auto& c : cases) {
    RecordBytes r = RecordBytes::SixDeckGame();
    r.Text(off::maxSessions, 8, c.sessions);
    r.Text(off::maxShoes, 10, c.shoes);
    settingsRecord = r.Record();
    ConvertSettings();
    EXPECT_EQ(sim.maxSessions, c.maxSessions) << c.sessions;
    EXPECT_EQ(sim.maxShoes, c.maxShoes) << c.shoes;
  }
}

TEST_F(SettingsRecordTest, NegativeCountTextsAreSignedCounts) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::betViewLow, 3, "-10");
  r.Text(off::minObs, 3, "-10");
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_EQ(sim.betViewLow, -10);
  EXPECT_EQ(sim.minObs, -10);
}

// All four bet rows get different values, so reading the wrong table is visible in either build.
// The branch is chosen at compile time by kCoverBetting, and one build tests only its own half.
TEST_F(SettingsRecordTest, EachBuildReadsItsOwnBetTable) {
  RecordBytes r = RecordBytes::SixDeckGame();
  for (int k = -90; k <= 90; ++k) {
    r.CountEntry(off::betsByCount, k, "5");
    r.CoverEntry(-1, k, "6");
    r.CoverEntry(0, k, "7");
    r.CoverEntry(1, k, "8");
  }
  settingsRecord = r.Record();
  ConvertSettings();
  for (int k : {-90, 0, 90}) {
    if constexpr (kCoverBetting) {
      EXPECT_EQ(sim.betUnits[-1][k], 6);
      EXPECT_EQ(sim.betUnits[0][k], 7);
      EXPECT_EQ(sim.betUnits[1][k], 8);
    } else {
      EXPECT_EQ(sim.betUnits[0][k], 5);
    }
  }
}

TEST_F(SettingsRecordTest, CustomDeckComposition) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::decks, 2, "2");
  // Turns on the custom composition. The values 2 to 9 then get 1 to 8 cards each, so a card text
  // read from the neighbouring field gives a wrong count.
  r.Word16(off::deckOptions, 1);
  for (int v = 2; v <= 9; ++v) r.Text(off::cardsOfValue + 2 * (v - 2), 1, std::to_string(v - 1));
  r.Text(off::tensPerDeck, 2, "12");
  r.Text(off::acesPerDeck, 1, "3");
  settingsRecord = r.Record();
  ConvertSettings();
  for (int v = 2; v <= 9; ++v) EXPECT_EQ(sim.composition[v], v - 1);
  EXPECT_EQ(sim.composition[10], 12);
  EXPECT_EQ(sim.composition[11], 3);
  EXPECT_EQ(sim.cardsInShoe, 2 * (36 + 12 + 3));  // 1 + 2 + ... + 8 = 36
  EXPECT_EQ(sim.acesInShoe, 6);
}

TEST_F(SettingsRecordTest, ReportNameOfBlanksBecomesDefault) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::reportName, 8, "        ");
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_EQ(sim.reportName, "DEFAULT");
}

TEST_F(SettingsRecordTest, MissingFileStopsWithItsName) {
  ExpectStop([] { ReadSettingsRecord(); });
  const std::string screen = Screen();
  EXPECT_NE(screen.find("The settings file \"Settings.$$$\" is missing."), std::string::npos) << screen;
  EXPECT_NE(screen.find("Nothing was simulated."), std::string::npos) << screen;
}

// One byte short of the 3188 a record needs. The file must remain in place after the stop, since
// it is deleted only once a full record has been read.
TEST_F(SettingsRecordTest, ShortFileStopsAndIsKept) {
  WriteBytes(kSettingsFileName, std::vector<std::uint8_t>(3187, 0));
  ExpectStop([] { ReadSettingsRecord(); });
  const std::string screen = Screen();
  EXPECT_NE(screen.find("\"Settings.$$$\" is too short."), std::string::npos) << screen;
  EXPECT_NE(screen.find("It holds 3187 bytes; a settings record has 3188."), std::string::npos) << screen;
  EXPECT_TRUE(Exists(kSettingsFileName));
}

TEST_F(SettingsRecordTest, UnreadableFileStops) {
  std::filesystem::create_directory(kSettingsFileName);  // a directory cannot be read as the record
  ExpectStop([] { ReadSettingsRecord(); });
  // Only the file name is looked for, because opening or reading a directory fails at different
  // points on different systems and the wording may differ with it.
  EXPECT_NE(Screen().find("\"Settings.$$$\""), std::string::npos);
}

TEST_F(SettingsRecordTest, LongerFileReadsItsFirstRecord) {
  RecordBytes r = RecordBytes::SixDeckGame();
  // The extra bytes are 0xFF instead of 0, so a reader that took the wrong part of the file would
  // not find a plausible record. The surplus is ignored and the file is still deleted.
  r.bytes.resize(4000, 0xFF);
  WriteBytes(kSettingsFileName, r.bytes);
  ReadSettingsRecord();
  EXPECT_EQ(settingsRecord.decks.Text(), "6");
  EXPECT_FALSE(Exists(kSettingsFileName));
}

}  // namespace
