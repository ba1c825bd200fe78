// Byte layout of the postponed-simulation file: section starts, record order and widths, the marker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "console/console.h"
#include "core/sim_state.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_test_support.h"
#include "support/test_support.h"
#include "tables/playing_variables.h"

namespace {

// Section starts from the table of the file layout, for the kind of this build and V bytes of
// playing variables.
struct Starts {
  long strings, variables, singles, longs, integers, words, shortInts, bytes, booleans, end;
};

// Only the playing variables vary in size, so V moves all later sections by the same amount.
// Between the starts lie 44 bytes for 11 single reals, 2 for one integer and 44 for 22 words. The
// long integers, short integers, bytes and booleans differ in size between the two kinds of build.
// With V = 128 and cover betting the long integers start at 812 + 128 = 940.
Starts ExpectedStarts(long V) {
  if constexpr (kCoverBetting)
    return {0, 768, 768 + V, 812 + V, 71592 + V, 71594 + V, 71638 + V, 72103 + V, 73855 + V, 74428 + V};
  else
    return {0, 768, 768 + V, 812 + V, 49872 + V, 49874 + V, 49918 + V, 50365 + V, 51755 + V, 51966 + V};
}

// Copies the representation, so a real is compared bit for bit with its four bytes in the file.
std::uint32_t Bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Marks the first and last field of every section, and some fields inside, with values that show
// where each lands.
void SetMarkedState() {
  sim.systemName = "HI-LO";
  sim.tableName = "BASIC";
  sim.tensSameProb = 0.25f;
  sim.leaveCounts[10] = -100.0f;
  // Too large for a signed 32-bit value: the file must carry all 32 bits unchanged.
  sim.randSeed = 0xDEADBEEFu;
  sim.randomSeed = -2147458957;
  sim.session = 12;
  sim.maxShoes = 2147483647;
  sim.workfileRounds = 100000;
  (*sim.resultDist)[-21][-90] = 11;
  (*sim.resultDist)[21][90] = 12;
  // kRowLo goes with count -90 and kRowHi with count 90. With cover betting these are opposite
  // corners of a three-row table; without it CheckLayout expects both marks in the single row that
  // the file then has.
  sim.betsPlaced[kRowLo][-90] = 21;
  sim.underLost[kRowHi][90] = 22;
  sim.spotCovariance[5] = -23;
  sim.underLostBySide[90] = 24;
  sim.insuranceWonByCount[-90] = 25;
  sim.dealerFinal[2][17] = 31;
  sim.dealerFinal[11][26] = 32;
  sim.dealerBjTenUp = 33;
  sim.dealerHandSize[17] = 34;
  sim.sessionsWon = 41;
  sim.shoesLeftOnCount = 42;
  sim.bank = -1234;
  sim.shufflePoint = 260;
  sim.cardsInShoe = 312;
  sim.cutCards[1] = 156;
  sim.startTime.hour = 13;
  sim.startDate.month = 7;
  sim.startDate.year = 1999;
  sim.startDate.dayOfWeek = 5;
  sim.SHT[2] = 17;
  sim.HDT[7][2] = -7;
  sim.SDT[13][2] = 13;
  sim.HHT[12][2] = 2;
  sim.SPT[2][2] = -22;
  sim.EST[4][7] = 47;
  // 127 here and -128 below are the limits of a one-byte signed entry.
  sim.E10ST[12][7] = 127;
  sim.LST[12][7] = -128;
  sim.LST[17][11] = 99;
  sim.countValues[2] = 1;
  sim.aceAdjust = -4;
  sim.underIndex = -99;
  sim.spotRow[1] = -1;
  sim.spotLastRow[9] = 1;
  sim.composition[2] = 4;
  sim.decks = 6;
  sim.overUnderHalves = 3;
  sim.dealerSoftStand = 18;
  sim.acesInShoe = 24;
  sim.betUnits[kRowLo][-90] = 1;
  // 200 does not fit a signed byte, so this mark also shows that bet units are stored unsigned.
  sim.betUnits[kRowHi][90] = 200;
  sim.handsByCount[-90] = 2;
  sim.handsByCount[90] = 9;
  sim.acMult = 4;
  sim.splitCount = -1;
  sim.shoe[1] = 11;
  sim.shoe[1000] = 10;
  sim.tcType = 2;
  sim.insuranceDivisor = 3;
  sim.doubleAfterSplit = true;
  sim.noSplitDifferentTens = true;
  sim.overUnderOn = true;
  sim.betsPlacedHalf[kRowLo][-90] = true;
  sim.betsPlacedHalf[kRowHi][90] = true;
  sim.bankHalf = true;
  sim.sessionResultHalf = true;
}

// Needs a file saved after SetMarkedState with V bytes of playing variables. For long integers,
// bytes and booleans it also checks that the last field ends where the next section begins, so a
// field added, dropped or widened there shows up even if the marked fields still match.
void CheckLayout(const std::vector<std::uint8_t>& f, long V) {
  const Starts s = ExpectedStarts(V);
  // A fatal check: the reads below index the file without bounds checks, so a shorter file must
  // end the function here.
  ASSERT_EQ(long(f.size()), s.end);

  // Strings: three 256-byte records, the third the decimal text of V.
  EXPECT_EQ(f[0], 5);
  // A string record is a length byte followed by the text, so the letters start one byte in.
  EXPECT_EQ(std::string(f.begin() + 1, f.begin() + 6), "HI-LO");
  EXPECT_EQ(f[256], 5);
  EXPECT_EQ(std::string(f.begin() + 257, f.begin() + 262), "BASIC");
  const std::string vText = std::to_string(V);
  EXPECT_EQ(f[512], vText.size());
  EXPECT_EQ(std::string(f.begin() + 513, f.begin() + 513 + long(vText.size())), vText);

  // Playing variables: 16-byte records in list order.
  EXPECT_EQ(f[768], 14);
  // Each record is the length byte 14, the name padded with blanks to 14 characters, and a
  // one-byte value at offset 15.
  EXPECT_EQ(std::string(f.begin() + 769, f.begin() + 783), "INSURANCE     ");
  EXPECT_EQ(f[783], 99);
  EXPECT_EQ(std::string(f.begin() + 768 + 48 + 1, f.begin() + 768 + 48 + 15), "UNDERINDEX    ");
  EXPECT_EQ(f[768 + 3 * 16 + 15], 157);  // UNDERINDEX at -99

  // Single reals.
  EXPECT_EQ(Le32(f, s.singles), Bits(0.25f));
  // The eleventh and last real: offset 40 plus its 4 bytes makes the 44 bytes of the section.
  EXPECT_EQ(Le32(f, s.singles + 40), Bits(-100.0f));

  // Long integers.
  const long L = s.longs;
  EXPECT_EQ(Le32(f, L), 0xDEADBEEFu);
  EXPECT_EQ(LongInt(Le32(f, L + 4)), -2147458957);
  EXPECT_EQ(Le32(f, L + 8), 12u);
  EXPECT_EQ(Le32(f, L + 12), 2147483647u);
  EXPECT_EQ(Le32(f, L + 16), 100000u);
  EXPECT_EQ(Le32(f, L + 4 * 5), 11u);
  // resultDist has 43 results (-21 to 21) by 181 counts (-90 to 90), which is 7783 counters.
  // Behind the five values above, its last counter has index 5 + 7782.
  EXPECT_EQ(Le32(f, L + 4 * (5 + 7782)), 12u);
  const long stats = 5 + 7783;
  long dealer;
  if constexpr (kCoverBetting) {
    // The first 8145 counters are 15 for each of 3 rows and 181 counts. The 1629 after them stand
    // in groups of nine, one group for each count: spotCovariance[5] is the fifth of group 5 + 90
    // = 95.
    EXPECT_EQ(Le32(f, L + 4 * stats), 21u);                  // betsPlaced[-1, -90]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 8145 - 1)), 22u);     // underLost[1, 90]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 8145)), 25u);         // insuranceWonByCount[-90]
    EXPECT_EQ(LongInt(Le32(f, L + 4 * (stats + 8145 + 95 * 9 + 4))), -23);  // spotCovariance[5]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 8145 + 1629 - 1)), 24u);             // underLostBySide[90]
    dealer = stats + 8145 + 1629;
  } else {
    // Without cover betting 24 counters stand together for each count, 24 * 181 = 4344 in all. A
    // step of one count is therefore 24 long integers, and underLost[90] is at 180 * 24 + 19.
    EXPECT_EQ(Le32(f, L + 4 * stats), 21u);                   // betsPlaced[-90]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 7)), 25u);             // insuranceWonByCount[-90]
    EXPECT_EQ(LongInt(Le32(f, L + 4 * (stats + 95 * 24 + 15))), -23);  // spotCovariance[5]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 180 * 24 + 19)), 22u);          // underLost[90]
    EXPECT_EQ(Le32(f, L + 4 * (stats + 4344 - 1)), 24u);               // underLostBySide[90]
    dealer = stats + 4344;
  }
  // dealerFinal is 10 by 10, indexed from 2 to 11 and from 17 to 26, so its last element is 99
  // places after its first.
  EXPECT_EQ(Le32(f, L + 4 * dealer), 31u);
  EXPECT_EQ(Le32(f, L + 4 * (dealer + 99)), 32u);
  EXPECT_EQ(Le32(f, L + 4 * (dealer + 100)), 33u);
  EXPECT_EQ(Le32(f, L + 4 * (dealer + 127)), 34u);
  EXPECT_EQ(Le32(f, L + 4 * (dealer + 128)), 41u);
  EXPECT_EQ(Le32(f, L + 4 * (dealer + 132)), 42u);
  EXPECT_EQ(L + 4 * (dealer + 133), s.integers);

  // Integers and words.
  EXPECT_EQ(Integer(Le16(f, s.integers)), -1234);
  EXPECT_EQ(Le16(f, s.words), 260);
  EXPECT_EQ(Le16(f, s.words + 6), 312);
  EXPECT_EQ(Le16(f, s.words + 8), 156);
  EXPECT_EQ(Le16(f, s.words + 28), 13);
  EXPECT_EQ(Le16(f, s.words + 36), 7);
  EXPECT_EQ(Le16(f, s.words + 38), 1999);
  // Word 21, the last of the 22 in the section.
  EXPECT_EQ(Le16(f, s.words + 42), 5);

  // Short integers: SHT, HDT, SDT, HHT, SPT, EST, E10ST, LST, then the single values.
  const long S = s.shortInts;
  EXPECT_EQ(f[S + 0], 17);
  // A negative entry is stored as its two's complement byte: 256 - 7 = 249.
  EXPECT_EQ(f[S + 10], 249);  // HDT[7, 2] = -7
  EXPECT_EQ(f[S + 60], 13);
  EXPECT_EQ(f[S + 123], 2);
  EXPECT_EQ(f[S + 183], 234);  // SPT[2, 2] = -22
  EXPECT_EQ(f[S + 283], 47);
  EXPECT_EQ(f[S + 363], 127);
  EXPECT_EQ(f[S + 393], 128);  // LST[12, 7] = -128
  // LST rows have five entries, 7 to 11, so [17][11] is 5 * 5 + 4 = 29 bytes after [12][7], at 393
  // + 29 = 422.
  EXPECT_EQ(f[S + 422], 99);
  EXPECT_EQ(f[S + 423], 1);
  EXPECT_EQ(f[S + 433], 252);  // aceAdjust -4
  EXPECT_EQ(f[S + 446], 157);  // underIndex -99
  if constexpr (kCoverBetting) {
    // The 18 bytes from spotRow[1] to spotLastRow[9] are in the file only with cover betting,
    // which makes this section 465 bytes long instead of 447.
    EXPECT_EQ(f[S + 447], 255);  // spotRow[1] = -1
    EXPECT_EQ(f[S + 464], 1);    // spotLastRow[9]
  }

  // Bytes, with overUnderHalves twice.
  const long B = s.bytes;
  EXPECT_EQ(f[B + 0], 4);
  EXPECT_EQ(f[B + 10], 6);
  EXPECT_EQ(f[B + 16], 3);
  EXPECT_EQ(f[B + 17], 18);
  EXPECT_EQ(f[B + 20], 3);
  EXPECT_EQ(f[B + 23], 24);
  long tail;
  if constexpr (kCoverBetting) {
    EXPECT_EQ(f[B + 24], 1);     // betUnits[-1, -90]
    EXPECT_EQ(f[B + 566], 200);  // betUnits[1, 90]
    EXPECT_EQ(f[B + 567], 2);    // handsByCount[-90]
    EXPECT_EQ(f[B + 747], 9);    // handsByCount[90]
    tail = B + 748;
  } else {
    // Here betUnits and handsByCount alternate, one pair for each count, so count 90 is at 24 + 2
    // * 180 = 384. With cover betting the whole of betUnits comes first.
    EXPECT_EQ(f[B + 24], 1);     // betUnits[-90]
    EXPECT_EQ(f[B + 25], 2);     // handsByCount[-90]
    EXPECT_EQ(f[B + 384], 200);  // betUnits[90]
    EXPECT_EQ(f[B + 385], 9);    // handsByCount[90]
    tail = B + 386;
  }
  EXPECT_EQ(f[tail], 4);          // acMult
  EXPECT_EQ(f[tail + 1], 255);    // splitCount -1
  EXPECT_EQ(f[tail + 2], 11);     // shoe[1]
  EXPECT_EQ(f[tail + 1001], 10);  // shoe[1000]
  EXPECT_EQ(f[tail + 1002], 2);   // tcType
  EXPECT_EQ(f[tail + 1003], 3);   // insuranceDivisor
  // Two single bytes, 1000 cards and two more single bytes make the 1004 that end the section.
  EXPECT_EQ(tail + 1004, s.booleans);

  // Booleans.
  const long F = s.booleans;
  EXPECT_EQ(f[F + 0], 1);
  EXPECT_EQ(f[F + 1], 0);
  EXPECT_EQ(f[F + 15], 1);
  EXPECT_EQ(f[F + 27], 1);  // overUnderOn
  EXPECT_EQ(f[F + 28], 1);  // first betsPlacedHalf
  // One boolean for each entry of the bet table: 3 * 181 with cover betting, 181 without.
  const long halves = kCoverBetting ? 543 : 181;
  EXPECT_EQ(f[F + 28 + halves - 1], 1);
  // The entry for count 89 was not marked; a 1 here would mean that the table is shifted.
  EXPECT_EQ(f[F + 28 + halves - 2], 0);
  EXPECT_EQ(f[F + 28 + halves], 1);      // bankHalf
  EXPECT_EQ(f[F + 28 + halves + 1], 1);  // sessionResultHalf
  EXPECT_EQ(F + 28 + halves + 2, s.end);
}

class PostponeLayout : public ::testing::Test {
 protected:
  void SetUp() override { FreshEngine(); }
  TempDir dir;
};

TEST_F(PostponeLayout, EightPredefinedVariables) {
  SetMarkedState();
  ASSERT_TRUE(SavePostponed("POSTPONE.007"));
  EXPECT_EQ(sim.variableBytes, 128);
  const auto f = BytesOf("POSTPONE.007");
  // The fixed part of the file, 74428 or 51966 bytes, plus eight records of 16 bytes.
  EXPECT_EQ(f.size(), kCoverBetting ? 74556u : 52094u);
  CheckLayout(f, 128);
}

TEST_F(PostponeLayout, TwoMoreVariablesMoveLaterSectionsBy32Bytes) {
  SetTenPlayingVariables();
  SetMarkedState();
  ASSERT_TRUE(SavePostponed("POSTPONE.007"));
  EXPECT_EQ(sim.variableBytes, 160);
  const auto f = BytesOf("POSTPONE.007");
  CheckLayout(f, 160);
  // The tenth record, at 768 + 9 * 16 = 912, is the last one before the single reals.
  EXPECT_EQ(std::string(f.begin() + 768 + 9 * 16 + 1, f.begin() + 768 + 9 * 16 + 15), "LOWCOUNT      ");
  EXPECT_EQ(f[768 + 9 * 16 + 15], 253);  // -3
}

TEST_F(PostponeLayout, MarkerBytesTellTheBuild) {
  ASSERT_TRUE(SavePostponed("POSTPONE.042"));
  const auto marker = BytesOf("START.042");
  // The first byte is 1 for a build that rounds the true count, the second is 1 for one with cover
  // betting. A program name not listed below leaves the expected bytes empty, and the comparison
  // fails.
  const std::string program = kProgramName;
  std::vector<std::uint8_t> expected;
  if (program == "simcov") expected = {0, 1};
  if (program == "simcovr") expected = {1, 1};
  if (program == "simstd") expected = {0, 0};
  if (program == "simstdr") expected = {1, 0};
  EXPECT_EQ(marker, expected);
}

TEST_F(PostponeLayout, FilesGoBesideThePostponedFile) {
  std::filesystem::create_directory("store");
  ASSERT_TRUE(SavePostponed("store/POSTPONE.005"));
  EXPECT_TRUE(Exists("store/POSTPONE.005"));
  EXPECT_EQ(BytesOf("store/START.005").size(), 2u);
  for (const auto& entry : std::filesystem::directory_iterator("store")) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "POSTPONE.005" || name == "START.005" || name == "POSTPONE.005.sum") << name;
  }
  // The temporary files and the marker must not appear in the current directory when the postponed
  // file goes elsewhere.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    EXPECT_EQ(entry.path().filename().string(), "store");
  }
}

TEST_F(PostponeLayout, InTheCurrentDirectoryAsPostpone000) {
  ASSERT_TRUE(SavePostponed("POSTPONE.000"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"POSTPONE.000", "POSTPONE.000.sum", "START.000"}));
}

}  // namespace
