// The progress line of a run of several shards, summed from the shards' progress files.
#pragma once
#include <string>
#include <vector>

struct ShardProgress {
  bool known = false;
  double rounds = 0, shoes = 0, maxShoes = 0, stake = 0, net = 0, variance = 0;
  // What the run had played when the engine took it up: a resumed run's earlier sessions.
  double startRounds = 0, startShoes = 0;
};

// Reads a progress file; known is false when there is none yet.
ShardProgress ReadProgress(const std::string& path);
// The figures of a run so far, summed over its shards (one for a plain run) after seconds.
struct ProgressTotals {
  double rounds = 0, shoes = 0, seconds = 0, rate = 0;
  bool limited = false;  // the run has a number of shoes: maxShoes, share and the time left are known
  double maxShoes = 0, share = 0;
  bool timeLeftKnown = false;
  double timeLeft = 0;
  bool advantageKnown = false;  // a bet has been staked
  double advantage = 0, se = 0;  // on initial bets so far, in percent of the initial bets
};
// The shoes of the shards not yet started (count in all) are taken to be like those of the others;
// the rate and the time left count what was played since the engines took the run up.
ProgressTotals SumProgress(const std::vector<ShardProgress>& shards, std::size_t count, double seconds);

// The widest progress line: an 80-column terminal shows it without wrapping.
inline constexpr std::size_t kProgressWidth = 79;
// The line: rounds played and their share of the run, rounds per second, the time left, and the
// initial bet advantage so far with its standard error, within kProgressWidth columns (large counts
// in millions). count is the number of shards.
std::string ProgressLine(const std::vector<ShardProgress>& shards, std::size_t count, double seconds);
