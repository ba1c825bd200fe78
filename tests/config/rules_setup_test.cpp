// The rule corrections, the derived values, the count limits, the limits the engine can run with
// and the whole new-simulation set-up.
#include "config/rules_setup.h"
#include "config/settings_conversion.h"

#include "config_fixture.h"
#include "engine/shoe.h"

namespace {

using RulesSetupTest = ConfigTest;

// These bits go into the 16-bit ruleBits word of the settings record, so a case can combine rules
// with |. Each value has to match the bit that ConvertSettings reads; a shifted bit would switch
// on a different rule and make the expectations below meaningless.
enum RuleBit : unsigned {
  kDoubleAfterSplit = 1u << 0,
  kDoubleAnyTwo = 1u << 1,
  kSoftDoubling = 1u << 2,
  kHardDoubleAnyTwo = 1u << 3,
  kHardDouble9to11 = 1u << 4,
  kHardDouble10to11 = 1u << 5,
  kDealerHitsSoft17 = 1u << 6,
  kHoleCardGame = 1u << 7,
  kLateSurrender = 1u << 8,
  kEarlySurrender = 1u << 9,
  kEarlySurrenderVsTen = 1u << 10,
  kLateSurrenderVsAce = 1u << 11,
};

// Starts from the six-deck record and replaces its whole rule word, so rules set there by the
// fixture do not leak into a case. The record goes straight into settingsRecord: no file is read,
// and neither the limit check nor the count limits run.
void ConvertWithRuleBits(unsigned bits) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Word16(off::ruleBits, bits);
  settingsRecord = r.Record();
  ConvertSettings();
}

std::vector<int> HardDoubleTotals() {
  std::vector<int> totals;
  // Scans the whole range 0 to 255 instead of the expected 7 to 11, so a flag set at an unexpected
  // total shows up too. The result is in ascending order, which lets the tests compare it with a
  // plain list.
  for (int t = 0; t <= 255; ++t)
    if (sim.hardDoubleTotals[t]) totals.push_back(t);
  return totals;
}

// Both corrections and totals are checked on one state that is not reset between cases. The order
// of the cases therefore matters: the last one, with no bits, follows cases that set 7 to 10, and
// only passes if the flags and totals left over from them are cleared. The total 11 remains even
// when no doubling rule is given.
TEST_F(RulesSetupTest, DoublingCorrections) {
  const struct {
    unsigned bits;
    bool doubleAnyTwo, softDoubling, hardDoubleAnyTwo;
    std::vector<int> totals;
  } cases[] = {
      // Only doubleAnyTwo: hard and soft doubling on any two cards.
      {kDoubleAnyTwo, true, true, true, {7, 8, 9, 10, 11}},
      // Hard doubling on any two and soft doubling together make doubleAnyTwo.
      {kHardDoubleAnyTwo | kSoftDoubling, true, true, true, {7, 8, 9, 10, 11}},
      // Hard doubling on any two alone stays without soft doubling.
      {kHardDoubleAnyTwo, false, false, true, {7, 8, 9, 10, 11}},
      {kHardDouble9to11, false, false, false, {9, 10, 11}},
      {kHardDouble10to11 | kSoftDoubling, false, true, false, {10, 11}},
      {0, false, false, false, {11}},
  };
  for (const auto& c : cases) {
    ConvertWithRuleBits(c.bits);
    // Has to follow the conversion, because the totals depend on the corrected flags. With
    // kDoubleAnyTwo alone, the list 7 to 11 belongs to a state in which hardDoubleAnyTwo has
    // already been switched on.
    SetHardDoubleTotals();
    EXPECT_EQ(sim.doubleAnyTwo, c.doubleAnyTwo) << c.bits;
    EXPECT_EQ(sim.softDoubling, c.softDoubling) << c.bits;
    EXPECT_EQ(sim.hardDoubleAnyTwo, c.hardDoubleAnyTwo) << c.bits;
    EXPECT_EQ(HardDoubleTotals(), c.totals) << c.bits;
  }
}

// The corrections depend on each other, so each case gives the input bits and all four flags at
// the end. Early surrender against 10 plus the ace rule, for example, ends with late surrender on
// and the ace rule kept, while late surrender plus the ace rule without a hole card loses the ace
// rule. Swapping the steps would mix up these two results.
TEST_F(RulesSetupTest, SurrenderCorrectionsInTheirOrder) {
  const struct {
    const char* what;
    unsigned bits;
    bool late, early, earlyVsTen, lateVsAce;
  } cases[] = {
      {"late surrender without hole card becomes surrender against 10 only", kLateSurrender | kLateSurrenderVsAce,
       true, false, true, false},
      {"late surrender in a hole-card game stays late surrender", kLateSurrender | kHoleCardGame, true, false, false,
       false},
      {"late surrender against an ace needs surrender against 10",
       kLateSurrender | kHoleCardGame | kLateSurrenderVsAce, true, false, false, false},
      {"early surrender and early surrender against 10 keep only early surrender",
       kEarlySurrender | kEarlySurrenderVsTen | kLateSurrenderVsAce, true, true, false, false},
      // Step 3 looks at lateSurrender before step 4 sets it: the ace rule survives.
      {"early surrender against 10 sets late surrender after the no-hole-card test",
       kEarlySurrenderVsTen | kLateSurrenderVsAce, true, false, true, true},
      {"early surrender with late surrender without hole card", kEarlySurrender | kLateSurrender, true, true, false,
       false},
      {"no surrender", kHoleCardGame, false, false, false, false},
  };
  for (const auto& c : cases) {
    ConvertWithRuleBits(c.bits);
    EXPECT_EQ(sim.lateSurrender, c.late) << c.what;
    EXPECT_EQ(sim.earlySurrender, c.early) << c.what;
    EXPECT_EQ(sim.earlySurrenderVsTen, c.earlyVsTen) << c.what;
    EXPECT_EQ(sim.lateSurrenderVsAce, c.lateVsAce) << c.what;
  }
}

// The shoe of the six-deck record has 6 * 52 = 312 cards, so 500 is cut to 312 and 312 itself
// passes unchanged. A point of 0, whether written as 0 or left empty, means that no shuffle point
// is used.
TEST_F(RulesSetupTest, ShufflePointIsClippedToTheShoe) {
  const struct {
    const char* text;
    Word shufflePoint;
    bool used;
  } cases[] = {{"500", 312, true}, {"312", 312, true}, {"200", 200, true}, {"0", 0, false}, {"", 0, false}};
  for (const auto& c : cases) {
    RecordBytes r = RecordBytes::SixDeckGame();
    r.Text(off::shufflePoint, 4, c.text);
    settingsRecord = r.Record();
    ConvertSettings();
    EXPECT_EQ(sim.shufflePoint, c.shufflePoint) << c.text;
    EXPECT_EQ(sim.useShufflePoint, c.used) << c.text;
  }
}

// Depths are fractions of the shoe turned into card counts: 0.5 * 312 = 156. A depth that rounds
// to 0 or has no text becomes the full 312. An entry whose leave count is 0 or empty gets -99, and
// entry 10 closes the table with 312 and -100.
TEST_F(RulesSetupTest, LeaveSegmentsWithRounding) {
  RecordBytes r = RecordBytes::SixDeckGame();  // 312 cards
  // Only two segments are asked for, yet the third entry is filled in as well: its leave count of
  // 2 must still arrive in the state, so the conversion covers the entries beyond the chosen
  // number.
  r.Text(off::leaveSegments, 1, "2");
  r.SegmentEntry(off::segmentDepths, 1, "0.5");
  r.SegmentEntry(off::segmentDepths, 2, "1");
  r.SegmentEntry(off::segmentDepths, 3, ".0016");  // 0.4992 cards round to 0
  r.SegmentEntry(off::segmentLeaveCounts, 1, "-1.5");
  r.SegmentEntry(off::segmentLeaveCounts, 2, "0");
  r.SegmentEntry(off::segmentLeaveCounts, 3, "2");
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_EQ(sim.cutCards[1], 156);
  EXPECT_EQ(sim.cutCards[2], 312);
  EXPECT_EQ(sim.cutCards[3], 312);
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(sim.cutCards[i], 312) << i;  // empty depth texts
  EXPECT_EQ(sim.cutCards[10], 312);
  EXPECT_EQ(sim.leaveCounts[1], -1.5f);
  EXPECT_EQ(sim.leaveCounts[2], -99.0f);
  EXPECT_EQ(sim.leaveCounts[3], 2.0f);
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(sim.leaveCounts[i], -99.0f) << i;
  EXPECT_EQ(sim.leaveCounts[10], -100.0f);
}

// The depths 0.125 and 0.375 are exact in binary, so 52 cards give true halves. 6.5 has to become
// 6, which rules out rounding halves up, and 19.5 has to become 20, which rules out cutting off
// the fraction. 31.2 is the ordinary case.
TEST_F(RulesSetupTest, LeaveSegmentDepthsRoundHalvesToEven) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::decks, 2, "1");  // 52 cards
  r.Text(off::leaveSegments, 1, "3");
  r.SegmentEntry(off::segmentDepths, 1, "0.125");  // 6.5 cards
  r.SegmentEntry(off::segmentDepths, 2, "0.375");  // 19.5 cards
  r.SegmentEntry(off::segmentDepths, 3, "0.6");    // 31.2 cards
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_EQ(sim.cutCards[1], 6);
  EXPECT_EQ(sim.cutCards[2], 20);
  EXPECT_EQ(sim.cutCards[3], 31);
}

// With a single segment the depth text 0.5 is ignored and the cut is at the full 312 cards. The
// leave count comes from the separate leaveCount field, where 0 is a real count and is not
// replaced by -99 as in the segment table. The other entries stay 0.
TEST_F(RulesSetupTest, OneLeaveSegmentUsesTheLeaveCountUnchanged) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::leaveSegments, 1, "1");
  r.Text(off::leaveCount, 5, "0");
  r.SegmentEntry(off::segmentDepths, 1, "0.5");
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_TRUE(sim.leaveOn);
  EXPECT_EQ(sim.cutCards[1], 312);
  EXPECT_EQ(sim.leaveCounts[1], 0.0f);
  for (int i = 2; i <= 10; ++i) {
    EXPECT_EQ(sim.cutCards[i], 0) << i;
    EXPECT_EQ(sim.leaveCounts[i], 0.0f) << i;
  }
}

TEST_F(RulesSetupTest, NoLeaveSegmentsSetNothing) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::leaveSegments, 1, "0");
  r.SegmentEntry(off::segmentDepths, 1, "0.5");
  settingsRecord = r.Record();
  ConvertSettings();
  EXPECT_FALSE(sim.leaveOn);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(sim.cutCards[i], 0) << i;
}

// The expected values follow 2 * n - 2147483647: 12345 gives 24690 - 2147483647 = -2147458957, and
// 1073741824 gives 1. For the largest input the doubled value 4294967294 no longer fits a signed
// 32-bit number, although the final result does, so the intermediate step must cope with that.
TEST_F(RulesSetupTest, SeedTransform) {
  const struct {
    const char* text;
    LongInt seed;
  } cases[] = {{"12345", -2147458957}, {"0", -2147483647}, {"1073741824", 1}, {"2147483647", 2147483647}};
  for (const auto& c : cases) {
    RecordBytes r = RecordBytes::SixDeckGame();
    r.Text(off::randomSeed, 10, c.text);
    settingsRecord = r.Record();
    ConvertSettings();
    EXPECT_EQ(sim.randomSeed, c.seed) << c.text;
  }
}

// Bankrolls are entered in betting units and kept in sub-units: 3276 * 10 = 32760, which is still
// within 32767. One unit more would give 32770, the case refused in kLimitCases.
TEST_F(RulesSetupTest, BankrollsInSubUnits) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::unitMult, 2, "10");
  r.Text(off::startBank, 5, "3276");
  r.Text(off::aimBank, 5, "100");
  settingsRecord = r.Record();
  ConvertSettings();
  CheckSettingsLimits();  // 32760 sub-units fit the bankroll
  EXPECT_EQ(sim.startBank, 32760);
  EXPECT_EQ(sim.aimBank, 1000);
}

// With true counts on, the observed limits are multiplied by acMult and then cut to the tables: 30
// * 4 = 120 becomes 90, while -10 * 4 = -40 fits. Dividing back gives 90 / 4 = 22 and -40 / 4 =
// -10, and the correction limit 25 is lowered to that 22.
TEST_F(RulesSetupTest, CountLimitsWithAcMultFour) {
  sim.tcType = 1;
  sim.acMult = 4;
  sim.maxObs = 30;
  sim.minObs = -10;
  sim.acCorrHigh = 25;
  sim.acCorrLow = -5;
  SetCountLimits();
  EXPECT_TRUE(sim.tcOn);
  EXPECT_EQ(sim.maxObs, 90);
  EXPECT_EQ(sim.maxObsTc, 22);
  EXPECT_EQ(sim.minObs, -40);
  EXPECT_EQ(sim.minObsTc, -10);
  EXPECT_EQ(sim.acCorrHigh, 22);
  EXPECT_EQ(sim.acCorrLow, -5);
}

// Mirror of the previous test at the negative end: -30 * 4 = -120 is cut to -90, and -90 / 4
// truncates to -22, not -23. The correction limit -25 follows to -22, while 5 already lies inside
// and stays.
TEST_F(RulesSetupTest, CountLimitsClampTheLowEnd) {
  sim.tcType = 2;
  sim.acMult = 4;
  sim.maxObs = 10;
  sim.minObs = -30;
  sim.acCorrHigh = 5;
  sim.acCorrLow = -25;
  SetCountLimits();
  EXPECT_EQ(sim.maxObs, 40);
  EXPECT_EQ(sim.minObs, -90);
  EXPECT_EQ(sim.minObsTc, -22);
  EXPECT_EQ(sim.acCorrLow, -22);
  EXPECT_EQ(sim.acCorrHigh, 5);
}

// Two separate limits meet here. CheckSettingsLimits only asks whether the values fit -128 to 127,
// which -99 and 100 do; SetCountLimits later cuts them to the table range of -90 to 90.
TEST_F(RulesSetupTest, ObservedCountsBeyondTheTablesAreClampedNotRefused) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::minObs, 3, "-99");
  r.Text(off::maxObs, 3, "100");
  settingsRecord = r.Record();
  ConvertSettings();
  CheckSettingsLimits();  // fits a signed byte: no stop
  sim.tcType = 1;
  sim.acMult = 1;
  SetCountLimits();
  EXPECT_EQ(sim.minObs, -90);
  EXPECT_EQ(sim.maxObs, 90);
}

// A multiplier left in the settings must not scale the limits when there is no true count
// conversion. If acMult stayed 4, maxObs would come out as 90 after clamping instead of 30.
TEST_F(RulesSetupTest, NoTrueCountConversionForcesAcMultOne) {
  sim.tcType = 0;
  sim.acMult = 4;
  sim.maxObs = 30;
  sim.minObs = -10;
  SetCountLimits();
  EXPECT_FALSE(sim.tcOn);
  EXPECT_EQ(sim.acMult, 1);
  EXPECT_EQ(sim.maxObs, 30);
  EXPECT_EQ(sim.minObs, -10);
}

TEST(TensSameProbTest, Values) {
  Range<Byte, 2, 11> standard{};
  for (int v = 2; v <= 9; ++v) standard[v] = 4;
  standard[10] = 16;
  standard[11] = 4;
  // The formula is (4 * decks - 1) / (tens - 1), the chance that the next ten has the same rank as
  // one already drawn. One deck gives 3 / 15, two decks 7 / 31 and six decks 23 / 95. The
  // expectation divides in long double and rounds to Single once, so the exact comparison needs
  // the same precision in the function.
  EXPECT_EQ(TensSameProb(1, standard), Single(3.0L / 15.0L));
  EXPECT_EQ(TensSameProb(1, standard), 0.2f);
  EXPECT_EQ(TensSameProb(2, standard), Single(7.0L / 31.0L));
  EXPECT_EQ(TensSameProb(6, standard), Single(23.0L / 95.0L));
  Range<Byte, 2, 11> fewTens = standard;
  fewTens[10] = 1;
  EXPECT_EQ(TensSameProb(1, fewTens), 0.0f) << "one ten in the shoe: no division by zero";
  EXPECT_EQ(TensSameProb(2, fewTens), Single(7.0L / 1.0L));  // the 4 does not follow the composition
  // Without tens the denominator would be 0 - 1 = -1 and the result negative, so 0 is expected.
  // Zero decks are answered with 0 in the same way.
  fewTens[10] = 0;
  EXPECT_EQ(TensSameProb(6, fewTens), 0.0f);
  EXPECT_EQ(TensSameProb(0, standard), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The limits the engine can run with.

struct LimitCase {
  const char* what;
  // A plain function pointer, so the lambdas in the tables cannot capture anything. Each one
  // changes a fresh six-deck record, which keeps the cases independent of each other.
  void (*change)(RecordBytes&);
  // Matched as literal substrings of the screen text. Some contain a newline followed by a blank,
  // so they also fix where a message breaks its lines; rewording or rewrapping a message means
  // changing these texts too.
  const char* expected1;  // texts the screen must show: the setting and its range
  const char* expected2;
};

// Every case is refused by CheckSettingsLimits after a normal conversion. The numbers show which
// value a message reports: 20 decks give 20 * 52 = 1040 cards, a hands text of -1 has already
// become the byte 255, but maxObs 200 must be shown as 200 and not as the signed byte -56.
const LimitCase kLimitCases[] = {
    {"20 decks hold 1040 cards", [](RecordBytes& r) { r.Text(off::decks, 2, "20"); }, "holds 1040 cards",
     "from 2 to 1000 cards"},
    {"a large custom deck",
     [](RecordBytes& r) {
       // Switches to the custom composition; without it the card texts below would have no effect.
       // One deck then has 8 * 9 + 99 + 9 = 180 cards, and six decks hold 1080.
       r.Word16(off::deckOptions, 1);
       // Each value from 2 to 9 has a one-character text that takes two bytes in the record, the
       // length and the digit, hence the step of 2.
       for (int v = 2; v <= 9; ++v) r.Text(off::cardsOfValue + 2 * (v - 2), 1, "9");
       r.Text(off::tensPerDeck, 2, "99");
       r.Text(off::acesPerDeck, 1, "9");
     },
     "holds 1080 cards", "from 2 to 1000 cards"},
    {"no players", [](RecordBytes& r) { r.Text(off::players, 1, "0"); }, "(players) is 0", "from 1 to 9"},
    {"seat behind the last player",
     [](RecordBytes& r) {
       // The upper limit of the seat follows the number of players: with two players seat 3 is
       // refused and the message names the range 1 to 2.
       r.Text(off::players, 1, "2");
       r.Text(off::counterPosition, 1, "3");
     },
     "(counterPosition) is 3", "from 1 to 2"},
    {"seat 0", [](RecordBytes& r) { r.Text(off::counterPosition, 1, "0"); }, "(counterPosition) is 0",
     "from 1 to 1"},
    {"ten hands at one count", [](RecordBytes& r) { r.CountEntry(off::handsByCount, 7, "10"); },
     "hands at count 7 (handsByCount) is 10", "from 0 to 9"},
    {"negative hands", [](RecordBytes& r) { r.CountEntry(off::handsByCount, -90, "-1"); },
     "hands at count -90 (handsByCount) is 255", "from 0 to 9"},
    {"no sub-units", [](RecordBytes& r) { r.Text(off::unitMult, 2, "0"); }, "(unitMult) is 0", "from 1 to 255"},
    {"a bankroll over 16 bits", [](RecordBytes& r) { r.Text(off::startBank, 5, "40000"); },
     "(startBank) is 40000 betting units\n of 1 sub-units each", "from 0 to 32767 betting units"},
    {"a bankroll over 16 bits after the multiplication",
     [](RecordBytes& r) {
       // 3277 * 10 = 32770 exceeds 32767, although 3277 alone would fit. The limit shown is in
       // betting units, 32767 / 10 = 3276 rounded down, so that the user can enter it directly.
       r.Text(off::unitMult, 2, "10");
       r.Text(off::startBank, 5, "3277");
     },
     "(startBank) is 3277 betting units\n of 10 sub-units each (unitMult).", "from 0 to 3276 betting units"},
    {"an aim over 16 bits after the multiplication",
     [](RecordBytes& r) {
       // The aim is limited in the same way as the bankroll: 20000 * 2 = 40000 is too large, and
       // 32767 / 2 gives the limit 16383.
       r.Text(off::unitMult, 2, "2");
       r.Text(off::aimBank, 5, "20000");
     },
     "(aimBank) is 20000 betting units\n of 2 sub-units each", "from 0 to 16383 betting units"},
    {"a negative aim", [](RecordBytes& r) { r.Text(off::aimBank, 5, "-1"); }, "(aimBank) is -1", "at most 32767"},
    {"bet list below -90", [](RecordBytes& r) { r.Text(off::betViewLow, 3, "-95"); }, "(betViewLow) is -95",
     "from -90 to 90"},
    {"bet list above 90", [](RecordBytes& r) { r.Text(off::betViewHigh, 4, "200"); }, "(betViewHigh) is 200",
     "from -90 to 90"},
    {"observed counts that would wrap", [](RecordBytes& r) { r.Text(off::maxObs, 3, "200"); }, "(maxObs) is 200",
     "from -128 to 127"},
    {"a report name with a slash", [](RecordBytes& r) { r.Text(off::reportName, 8, "a/b"); },
     "(reportName) \"a/b\" is not a plain file name", "control characters"},
    {"a report name with a backslash", [](RecordBytes& r) { r.Text(off::reportName, 8, "a\\b"); },
     "(reportName) \"a\\b\"", "control characters"},
    {"a report name leading up", [](RecordBytes& r) { r.Text(off::reportName, 8, "..x"); }, "(reportName) \"..x\"",
     "control characters"},
    {"a report name with a control character", [](RecordBytes& r) { r.Text(off::reportName, 8, "a\tb"); },
     "(reportName)", "control characters"},
};

TEST_F(RulesSetupTest, LimitsRefused) {
  for (const LimitCase& c : kLimitCases) {
    // State and screen are cleared for each case. Otherwise the message of the case before could
    // still be on the screen and satisfy the search for the common heading.
    ResetSimState();
    ClrScr();
    RecordBytes r = RecordBytes::SixDeckGame();
    c.change(r);
    settingsRecord = r.Record();
    ConvertSettings();
    // The conversion runs outside the lambda, so only a stop raised by the limit check itself
    // counts for the case.
    ExpectStop([] { CheckSettingsLimits(); });
    const std::string screen = Screen();
    EXPECT_NE(screen.find("The settings cannot be simulated."), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.expected1), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.expected2), std::string::npos) << c.what << "\n" << screen;
    // Rows are numbered from 1. Keeping each one below 80 characters guards the layout of messages
    // whose length varies with the inserted numbers and names.
    for (int y = 1; y <= kScreenRows; ++y) EXPECT_LT(Row(y).size(), 80u) << c.what << ": a line runs over";
  }
}

// Values at or just inside the limits that kLimitCases exceeds: 19 * 52 = 988 cards, nine players
// with the counter in the ninth seat, a bankroll of 32767. An aim of 0 passes this check too;
// whether it permits any play is decided by CheckSessionsCanPlay.
TEST_F(RulesSetupTest, LimitsAcceptedAtTheirBounds) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::decks, 2, "19");  // 988 cards
  r.Text(off::players, 1, "9");
  r.Text(off::counterPosition, 1, "9");
  r.CountEntry(off::handsByCount, 0, "9");
  r.CountEntry(off::handsByCount, 1, "0");
  r.Text(off::startBank, 5, "32767");
  r.Text(off::aimBank, 5, "0");
  r.Text(off::leaveSegments, 1, "9");
  r.Text(off::betViewLow, 3, "-90");
  r.Text(off::betViewHigh, 4, "90");
  r.Text(off::minObs, 3, "-90");
  r.Text(off::maxObs, 3, "90");
  r.Text(off::reportName, 8, "REP.X");
  settingsRecord = r.Record();
  ConvertSettings();
  CheckSettingsLimits();
  EXPECT_EQ(sim.cardsInShoe, 988);
  EXPECT_EQ(sim.startBank, 32767);
}

// Settings under which no round can ever be played are refused before the run.
const LimitCase kUnplayableCases[] = {
    {"an aim of 0 with unlimited sessions",
     [](RecordBytes& r) {
       // A maxSessions of 0 is converted to the largest LongInt, so the run would have no session
       // limit to end it while no session could begin a round.
       r.Text(off::aimBank, 5, "0");
       r.Text(off::maxSessions, 8, "0");
     },
     "(aimBank) is 0 sub-units, not above the session bankroll\n (startBank) of 100", "no round could ever"},
    {"an aim equal to the bankroll", [](RecordBytes& r) { r.Text(off::aimBank, 5, "100"); }, "(aimBank) is 100",
     "(startBank) of 100"},
    {"a bankroll of 0", [](RecordBytes& r) { r.Text(off::startBank, 5, "0"); }, "(startBank) is 0",
     "no round could ever be played"},
    {"negative sessions", [](RecordBytes& r) { r.Text(off::maxSessions, 8, "-5"); }, "(maxSessions) is -5",
     "0 (no limit) or more"},
    {"negative shoes", [](RecordBytes& r) { r.Text(off::maxShoes, 8, "-1"); }, "(maxShoes) is -1",
     "0 (no limit) or more"},
    {"no spots at the observed counts",
     [](RecordBytes& r) {
       // Spots outside the observed range do not count, so clearing -10 to 10 is enough for the
       // refusal.
       for (int k = -10; k <= 10; ++k) r.CountEntry(off::handsByCount, k, "0");
     },
     "No count from minObs to maxObs has both a spot", "would only ever watch"},
    {"no bets where there are spots",
     [](RecordBytes& r) {
       for (int k = -10; k <= 10; ++k) {
         // Both bet tables are cleared because a build with cover betting reads the three cover
         // rows and the other build reads betsByCount. Clearing one alone would leave bets in the
         // other build.
         r.CountEntry(off::betsByCount, k, "0");
         for (int row = -1; row <= 1; ++row) r.CoverEntry(row, k, "0");
       }
     },
     "has both a spot (handsByCount) and a bet", "would only ever watch"},
};

TEST_F(RulesSetupTest, SettingsThatCanNeverPlayARoundRefused) {
  for (const LimitCase& c : kUnplayableCases) {
    ResetSimState();
    ClrScr();
    RecordBytes r = RecordBytes::SixDeckGame();
    c.change(r);
    settingsRecord = r.Record();
    ConvertSettings();
    // Must pass without a stop: the cases are within the ordinary limits and fail only the later
    // session check. SetCountLimits comes in between, so that check sees the final minObs and
    // maxObs.
    CheckSettingsLimits();
    SetCountLimits();
    ExpectStop([] { CheckSessionsCanPlay(); });
    const std::string screen = Screen();
    EXPECT_NE(screen.find("The settings cannot be simulated."), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.expected1), std::string::npos) << c.what << "\n" << screen;
    EXPECT_NE(screen.find(c.expected2), std::string::npos) << c.what << "\n" << screen;
    for (int y = 1; y <= kScreenRows; ++y) EXPECT_LT(Row(y).size(), 80u) << c.what << ": a line runs over";
  }
}

// The smallest settings that still allow play: the aim is 101 against a bankroll of 100, and of
// the counts -10 to 10 only 10 keeps its spots. One count with both a spot and a bet is enough.
TEST_F(RulesSetupTest, PlayableSettingsPassTheSessionCheck) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::aimBank, 5, "101");  // one sub-unit above the bankroll
  for (int k = -10; k <= 9; ++k) r.CountEntry(off::handsByCount, k, "0");  // spots at 10 only
  settingsRecord = r.Record();
  ConvertSettings();
  SetCountLimits();
  CheckSessionsCanPlay();
  EXPECT_EQ(sim.aimBank, 101);
}

TEST_F(RulesSetupTest, TenLeaveSegmentsRefused) {
  // The record keeps one digit; the state's limit is checked all the same.
  settingsRecord = RecordBytes::SixDeckGame().Record();
  ConvertSettings();
  // Set after ConvertSettings, which would otherwise overwrite it with the digit from the record.
  sim.leaveSegments = 10;
  ExpectStop([] { CheckSettingsLimits(); });
  EXPECT_NE(Screen().find("(leaveSegments) is 10"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("from 0 to 9"), std::string::npos) << Screen();
}

// The count limits are divided by acMult to get the true count limits, so 0 has to be stopped
// before that division. The check sits in SetCountLimits, not in CheckSettingsLimits.
TEST_F(RulesSetupTest, AcMultZeroRefusedWithTrueCounts) {
  sim.tcType = 1;
  sim.acMult = 0;
  ExpectStop([] { SetCountLimits(); });
  EXPECT_NE(Screen().find("(acMult) is 0"), std::string::npos) << Screen();
  EXPECT_NE(Screen().find("from 1 to 255"), std::string::npos) << Screen();
}

// The same 0 is harmless without true counts, since acMult is replaced by 1 before it is used: 5 /
// 1 gives a maxObsTc of 5.
TEST_F(RulesSetupTest, AcMultZeroWithoutTrueCountsBecomesOne) {
  sim.tcType = 0;
  sim.acMult = 0;
  sim.minObs = -5;
  sim.maxObs = 5;
  SetCountLimits();
  EXPECT_EQ(sim.acMult, 1);
  EXPECT_EQ(sim.maxObsTc, 5);
}

// The multiplied range -160 to -120 lies entirely below -90, so cutting it to the tables would
// leave no observed count of its own. A range that still overlaps the tables, such as -40 to 120,
// is cut instead. The message reports the products before any clamping.
TEST_F(RulesSetupTest, ObservedCountsBeyondTheTablesAfterMultiplicationRefused) {
  sim.tcType = 1;
  sim.acMult = 4;
  sim.minObs = -40;
  sim.maxObs = -30;  // -120 would lie below the tables
  ExpectStop([] { SetCountLimits(); });
  EXPECT_NE(Screen().find("maxObs -30 times acMult 4\n give -160 and -120."), std::string::npos) << Screen();
}

// A single dot inside the name is accepted, two in a row are refused wherever they stand, and so
// are both kinds of slash. The control characters include 0x7F as well as those below the blank.
TEST(PlainFileName, Cases) {
  EXPECT_TRUE(IsPlainFileName("DEFAULT"));
  EXPECT_TRUE(IsPlainFileName("my rep"));
  EXPECT_TRUE(IsPlainFileName("a.b"));
  EXPECT_FALSE(IsPlainFileName("a/b"));
  EXPECT_FALSE(IsPlainFileName("\\x"));
  EXPECT_FALSE(IsPlainFileName(".."));
  EXPECT_FALSE(IsPlainFileName("a..b"));
  EXPECT_FALSE(IsPlainFileName(std::string("a\x01", 2)));
  EXPECT_FALSE(IsPlainFileName("a\x7F"));
}

// ---------------------------------------------------------------------------------------------
// The whole new-simulation set-up.

// The compiled tables the strategy intake reads, all zeros, as the compiler leaves them.
void WriteZeroTables() {
  const struct {
    const char* name;
    std::size_t size;
  } tables[] = {{"sht.$tb", 10}, {"hdt.$tb", 50}, {"sdt.$tb", 63}, {"hht.$tb", 60}, {"spt.$tb", 100}};
  for (const auto& t : tables) WriteBytes(t.name, std::vector<std::uint8_t>(t.size, 0));
}

TEST_F(RulesSetupTest, NewSimulationTwoDecksBasic) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::decks, 2, "2");
  r.Text(off::systemName, 15, "basic");
  r.Text(off::tableName, 8, "basic");
  r.Word16(off::ruleBits, kDealerHitsSoft17 | kHoleCardGame | kHardDouble10to11);
  r.Flag(off::aceSideCount, 1);
  r.Text(off::acMult, 2, "4");
  r.Text(off::minObs, 3, "-10");
  r.Text(off::maxObs, 3, "30");
  r.Text(off::unitMult, 2, "2");
  r.Text(off::startBank, 5, "150");
  r.Text(off::randomSeed, 10, "12345");
  // Here the record goes through the real file, so reading, deleting and converting it are tested
  // together with the later steps. The zero tables must exist before SetUpNewSimulation is called.
  WriteBytes(kSettingsFileName, r.bytes);
  WriteZeroTables();

  SetUpNewSimulation();

  EXPECT_FALSE(Exists(kSettingsFileName));
  EXPECT_FALSE(sim.usePlayingTable);
  EXPECT_EQ(sim.systemName, "basic strategy");
  EXPECT_FALSE(sim.tcOn);
  EXPECT_EQ(sim.acMult, 1) << "no true count conversion";
  // The multiplier 4 from the record is dropped because basic strategy has no true count, so 30
  // and -10 remain as entered, and the true count limits equal them.
  EXPECT_EQ(sim.maxObs, 30);
  EXPECT_EQ(sim.minObs, -10);
  EXPECT_EQ(sim.maxObsTc, 30);
  EXPECT_EQ(sim.minObsTc, -10);
  EXPECT_FALSE(sim.aceSideCount) << "no ace betting value";
  // The dealer hits soft 17 here, so 18 is the first soft total to stand on; the counting-system
  // test without that rule expects 17.
  EXPECT_EQ(sim.dealerSoftStand, 18);
  EXPECT_EQ(sim.tensSameProb, Single(7.0L / 31.0L));
  // The transformed seed is negative as a LongInt and is taken over with the same 32 bits as an
  // unsigned number: 4294967296 - 2147458957 = 2147508339.
  EXPECT_EQ(sim.randSeed, std::uint32_t(-2147458957));
  // The unshuffled shoe: aces, tens, then twos to nines.
  ASSERT_EQ(sim.cardsInShoe, 104);
  // The shoe is indexed from 1. Two decks hold 8 aces, 32 tens and 8 * 8 = 64 cards from 2 to 9,
  // so pos must end at 105, one past the last card, where the array still has a 0.
  int pos = 1;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sim.shoe[pos++], 11);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(sim.shoe[pos++], 10);
  for (int v = 2; v <= 9; ++v)
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sim.shoe[pos++], v) << "position " << pos - 1;
  EXPECT_EQ(pos, 105);
  EXPECT_EQ(sim.shoe[105], 0);
  EXPECT_EQ(sim.dealPos, 104);
  EXPECT_EQ(sim.firstSession, 1);
  EXPECT_FALSE(sim.keepBank);
  EXPECT_EQ(sim.startBank, 300);
  EXPECT_EQ(sim.bank, 300);
  if constexpr (kCoverBetting) {
    for (int s = 1; s <= kMaxSpots; ++s) {
      EXPECT_EQ(sim.spotRow[s], 1);
      EXPECT_EQ(sim.spotLastRow[s], 1);
    }
  }
  EXPECT_EQ(HardDoubleTotals(), (std::vector<int>{10, 11}));
}

// Counterpart to the basic strategy test: the system is found in COUNTS.DAT, names typed in small
// letters come back in capitals, and the 1 in the TC column turns true counts on. That keeps
// acMult at 4, so maxObs becomes 120, cut to 90, with 22 as its true count.
TEST_F(RulesSetupTest, NewSimulationWithACountingSystem) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::systemName, 15, "hilo");
  r.Text(off::tableName, 8, "mine");
  r.Flag(off::aceSideCount, 1);
  r.Text(off::acMult, 2, "4");
  r.Text(off::minObs, 3, "-10");
  r.Text(off::maxObs, 3, "30");
  r.Text(off::acCorrHigh, 3, "25");
  WriteBytes(kSettingsFileName, r.bytes);
  WriteZeroTables();
  WriteText("COUNTS.DAT", "Name (2,3,4,5,6,7,8,9,T,A) TC Ace\r\nHILO (1,1,1,1,1,0,0,0,-1,-1) 1 -1\r\n");

  SetUpNewSimulation();

  EXPECT_TRUE(sim.usePlayingTable);
  EXPECT_EQ(sim.tableName, "MINE");
  EXPECT_EQ(sim.systemName, "HILO");
  EXPECT_TRUE(sim.tcOn);
  EXPECT_EQ(sim.acMult, 4);
  EXPECT_EQ(sim.maxObs, 90);
  EXPECT_EQ(sim.maxObsTc, 22);
  EXPECT_EQ(sim.minObs, -40);
  EXPECT_EQ(sim.minObsTc, -10);
  EXPECT_EQ(sim.acCorrHigh, 22);
  EXPECT_EQ(sim.aceAdjust, 1);
  EXPECT_TRUE(sim.aceSideCount) << "the system has an ace betting value";
  EXPECT_EQ(sim.dealerSoftStand, 17);
  EXPECT_EQ(sim.tensSameProb, Single(23.0L / 95.0L));
}

// The order of the set-up steps is the point: the limit check has to come before the system is
// looked up, so the user sees the wrong player count and not a complaint about another file.
TEST_F(RulesSetupTest, NewSimulationRefusesALimitBeforeReadingFurther) {
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::players, 1, "0");
  r.Text(off::systemName, 15, "HILO");  // COUNTS.DAT is missing: its screen must not come first
  WriteBytes(kSettingsFileName, r.bytes);
  ExpectStop([] { SetUpNewSimulation(); });
  EXPECT_NE(Screen().find("(players) is 0"), std::string::npos) << Screen();
}

}  // namespace

namespace {

// 7 / 2 gives 3 and -7 / 2 gives -3, as C++ integer division does. Rounding down would give -4 at
// the lower end and make the range uneven.
TEST(ObservedTrueCounts, DivisionTruncatesTowardZero) {
  // A plain TEST runs without the ConfigTest fixture, so the state is reset by hand.
  ResetSimState();
  sim.acMult = 2;
  sim.maxObs = 7;
  sim.minObs = -7;
  ComputeObservedTrueCounts();
  EXPECT_EQ(sim.maxObsTc, 3);
  EXPECT_EQ(sim.minObsTc, -3);
}

}  // namespace
