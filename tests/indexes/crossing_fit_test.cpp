// The crossing of a cell's mean gain with zero and the table entry that plays it, on bins made by
// hand: each bin holds compositions whose gains lie on a known line, with a known scatter.
#include <gtest/gtest.h>

#include <cmath>

#include "indexes/crossing_fit.h"
#include "indexes/index_run.h"

namespace {

constexpr int kLo = -10;

// Bins -10..10 whose compositions have the gain slope x (count - cross), with every composition's
// gain spread evenly by +-spread about it; counts at the bin's integer plus offset.
std::vector<BinSums> LineBins(double slope, double cross, double spread, double offset = 0) {
  std::vector<BinSums> bins(21);
  for (int k = kLo; k <= 10; ++k) {
    const double x = k + offset;
    for (int i = 0; i < 200; ++i) {
      const double g = slope * (x - cross) + spread * (i % 2 == 0 ? 1 : -1);
      bins[size_t(k - kLo)].Add(1, g, g, x);
    }
  }
  return bins;
}

TEST(IndexCrossing, FindsTheZeroOfALine) {
  const Crossing c = FitCrossing(LineBins(0.01, 1.3, 0.02), kLo, 3);
  ASSERT_EQ(c.status, Crossing::kFound);
  EXPECT_NEAR(c.index, 1.3, 1e-9);
  EXPECT_TRUE(c.playAbove);
  // Seven bins of 200 gains of standard deviation 0.02: each mean has an error of 0.02 / sqrt(199)
  // = 0.00142; the line's zero, 1.3 from the bins' centre at 1, moves by about that over the slope
  // 0.01: well under a quarter count and above zero.
  EXPECT_GT(c.se, 0.01);
  EXPECT_LT(c.se, 0.25);
}

TEST(IndexCrossing, FallingGainPlaysBelow) {
  const Crossing c = FitCrossing(LineBins(-0.02, -2.5, 0.01), kLo, 3);
  ASSERT_EQ(c.status, Crossing::kFound);
  EXPECT_NEAR(c.index, -2.5, 1e-9);
  EXPECT_FALSE(c.playAbove);
}

TEST(IndexCrossing, NoneInRange) {
  // Zero at +14: the play is worse at every count of the range.
  const Crossing c = FitCrossing(LineBins(0.01, 14, 0.001), kLo, 3);
  EXPECT_EQ(c.status, Crossing::kNone);
  EXPECT_FALSE(c.playAbove);
}

TEST(IndexCrossing, TooLittleData) {
  std::vector<BinSums> bins(21);
  bins[10].Add(1, 0.1, 0.1, 0);
  EXPECT_EQ(FitCrossing(bins, kLo, 3).status, Crossing::kUnknown);
}

// The entry for the engine's integer comparison: a truncated count's bin k > 0 holds counts from k
// to k + 1, whose mean here is k + 0.5. A zero at 2.7 lies inside bin 2 (mean 2.5, below it): the
// first bin whose counts lie above it is 3. A zero at 2.3 makes bin 2 (mean 2.5) the first.
TEST(IndexCrossing, EntryOfTheTables) {
  IndexSettings s;
  s.minCount = kLo;
  s.maxCount = 10;
  IndexResult r;
  r.cell.table = IndexTable::kHardStand;
  r.bins = LineBins(0.01, 2.7, 0.001, 0.5);
  r.crossing = FitCrossing(r.bins, kLo, 3);
  EXPECT_EQ(EntryFor(r, s), 3);
  r.bins = LineBins(0.01, 2.3, 0.001, 0.5);
  r.crossing = FitCrossing(r.bins, kLo, 3);
  EXPECT_EQ(EntryFor(r, s), 2);
  // A reversed cell (8,8 against a ten splits at or below its entry) with the split better below
  // -1.7: the last bin whose counts lie below it is -3 (mean -2.5; bin -2's mean -1.5 is above it).
  r.cell.table = IndexTable::kSplit;
  r.cell.reversed = true;
  r.bins = LineBins(-0.01, -1.7, 0.001, 0.5);
  r.crossing = FitCrossing(r.bins, kLo, 3);
  EXPECT_EQ(EntryFor(r, s), -3);
  // No crossing, the play worse everywhere: NEVER (99), NEVER_R (-99) in a reversed cell.
  r.bins = LineBins(0.01, 14, 0.001);
  r.crossing = FitCrossing(r.bins, kLo, 3);
  EXPECT_EQ(EntryFor(r, s), -99);
  r.cell.reversed = false;
  r.cell.table = IndexTable::kHardStand;
  EXPECT_EQ(EntryFor(r, s), 99);
}

}  // namespace
