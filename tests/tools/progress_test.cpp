// The progress line of a sharded run: its figures from the shards' progress files, within 79
// columns whatever the figures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simulate/progress.h"

namespace {

ShardProgress Shard(double rounds, double shoes, double maxShoes, double stake, double net, double variance) {
  ShardProgress p;
  p.known = true;
  p.rounds = rounds;
  p.shoes = shoes;
  p.maxShoes = maxShoes;
  p.stake = stake;
  p.net = net;
  p.variance = variance;
  return p;
}

// Two shards of 1000 shoes each, 500 played in all after 10 s: a quarter of the run, 30 s left;
// 12,000 rounds at 1,200 a second; a net of -50 on a stake of 10,000 is -0.500 %, and a variance
// of 2,500 a standard error of 50 / 10,000 = 0.500 %. In full ("1,200 rounds/s") the line would
// take 82 columns.
TEST(ProgressLine, SumsTheShardsFigures) {
  const std::vector<ShardProgress> shards = {Shard(7000, 300, 1000, 6000, -20, 1600),
                                             Shard(5000, 200, 1000, 4000, -30, 900)};
  EXPECT_EQ(ProgressLine(shards, 2, 10),
            "rounds 12,000 (25.0%), 1,200/s, 0:00:30 left, advantage -0.500% (SE 0.500%)");
}

// Billions of rounds at a hundred million a second no longer wrap an 80-column terminal: the
// counts go to millions, then "advantage" to "adv.", and a line still too long is cut. A stake of
// 1e11 with a variance of 1e16 gives a standard error of 1e8 / 1e11 = 0.100 %.
TEST(ProgressLine, StaysWithinSeventyNineColumns) {
  struct Case {
    double rounds, shoes, seconds, net;
    const char* expected;  // nullptr: only the width is checked
  };
  const Case cases[] = {
      // 3703.5 s left (a quarter played in 1234.5 s), 100,005,499 rounds a second.
      {123456789012.0, 250, 1234.5, -1.23456e9,
       "rounds 123,456.8 M (25.0%), 100.0 M/s, 1:01:44 left, adv. -1.235% (SE 0.100%)"},
      {2345678901.0, 500, 20, 1e7, "rounds 2,345.7 M (50.0%), 117.3 M/s, 0:00:20 left, advantage 0.010% (SE 0.100%)"},
      // Millions of hours left.
      {123456789012.0, 1e-6, 1e6, -1.23456e9, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<ShardProgress> shards = {Shard(c.rounds, c.shoes, 1000, 1e11, c.net, 1e16)};
    const std::string line = ProgressLine(shards, 1, c.seconds);
    EXPECT_LE(line.size(), kProgressWidth) << line;
    EXPECT_TRUE(line.rfind("rounds 123,456.8 M", 0) == 0 || line.rfind("rounds 2,345.7 M", 0) == 0) << line;
    if (c.expected != nullptr) {
      EXPECT_EQ(line, c.expected);
    }
  }
}

}  // namespace

namespace {

// The figures of the progress file, from the same two shards as the line above; a run without a
// limit of shoes has none of the share, the maxShoes or the time left.
TEST(SumProgress, TotalsOfTheShards) {
  const std::vector<ShardProgress> shards = {Shard(7000, 300, 1000, 6000, -20, 1600),
                                             Shard(5000, 200, 1000, 4000, -30, 900)};
  const ProgressTotals t = SumProgress(shards, 2, 10);
  EXPECT_EQ(t.rounds, 12000);
  EXPECT_EQ(t.shoes, 500);
  EXPECT_TRUE(t.limited);
  EXPECT_EQ(t.maxShoes, 2000);
  EXPECT_DOUBLE_EQ(t.rate, 1200);
  EXPECT_TRUE(t.timeLeftKnown);
  EXPECT_DOUBLE_EQ(t.timeLeft, 30);
  EXPECT_TRUE(t.advantageKnown);
  EXPECT_DOUBLE_EQ(t.advantage, -0.5);
  EXPECT_DOUBLE_EQ(t.se, 0.5);
  // One of four shards known: its 1000 shoes stand for each of the others.
  EXPECT_EQ(SumProgress({shards[0]}, 4, 10).maxShoes, 4000);
  // Resumed with 6000 rounds and 250 shoes played before: the rate and the time left count the
  // 6000 rounds and 250 shoes of these 10 s, so the 1500 shoes left take 60 s.
  std::vector<ShardProgress> resumed = shards;
  resumed[0].startRounds = 6000;
  resumed[0].startShoes = 250;
  const ProgressTotals again = SumProgress(resumed, 2, 10);
  EXPECT_DOUBLE_EQ(again.rate, 600);
  EXPECT_DOUBLE_EQ(again.timeLeft, 60);
  const ProgressTotals unlimited = SumProgress({Shard(7000, 300, 2147483647.0, 0, 0, 0)}, 1, 10);
  EXPECT_FALSE(unlimited.limited);
  EXPECT_FALSE(unlimited.timeLeftKnown);
  EXPECT_FALSE(unlimited.advantageKnown);
}

}  // namespace
