// The progress line of a run of several shards, summed from the shards' progress files.
#pragma once
#include <string>
#include <vector>

struct ShardProgress {
  bool known = false;
  double rounds = 0, shoes = 0, maxShoes = 0, stake = 0, net = 0, variance = 0;
};

// Reads a progress file; known is false when there is none yet.
ShardProgress ReadProgress(const std::string& path);
// The widest progress line: an 80-column terminal shows it without wrapping.
inline constexpr std::size_t kProgressWidth = 79;
// The line: rounds played and their share of the run, rounds per second, the time left, and the
// initial bet advantage so far with its standard error, within kProgressWidth columns (large counts
// in millions). count is the number of shards.
std::string ProgressLine(const std::vector<ShardProgress>& shards, std::size_t count, double seconds);
