// A run as one shard of a larger simulation, asked for through the extensions "generator",
// "shard", "stateFile", "endAtStart" and "postponeRequest". A shard plays its share
// of the shoes with the Philox stream of its index and ends by writing its state file instead of a
// report; SIGINT and SIGTERM end it at the next shoe with a state of what was played. Once the file
// that "postponeRequest" names exists, the shard postpones itself at the next shoe into
// "POSTPONE.000" of its postpone directory, with the sidecar of shard/shard_resume.h (status 3);
// resumed from there, it goes on exactly where it stopped.
// The progress file of any run, shard or not, comes through "progressFile" (rounds, shoes,
// maxShoes, stake, net and variance, one "name value" a line, replaced by a rename).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// True while the engine runs as a shard (the extension "shard" was given).
extern bool shardMode;

struct ShardSpec {
  std::uint32_t index = 0;
  std::uint32_t count = 1;
};

// The inputs of the run as the engine found them, kept for the state file: a merge rebuilds the
// run's rules, tables and variables from them.
struct ShardInputs {
  std::vector<std::uint8_t> settings, ini, tables, counts;
  std::string tablesName;
};

// Parses "I/K" (0 <= I < K); false when the text is not such a pair.
bool ParseShardSpec(const std::string& text, ShardSpec& spec);
// Shoes of shard index when maxShoes are shared among count shards: the first maxShoes mod count
// shards play one more.
std::int64_t ShardShare(std::int64_t maxShoes, std::uint32_t index, std::uint32_t count);

const ShardSpec& CurrentShard();
const ShardInputs& CapturedInputs();
// "lcg" or kPhiloxGenerator (state_file.h): the generator of this run, as its state names it.
std::string GeneratorName();

// Called once the extensions are loaded, before the one-shot inputs are read: checks the shard
// extensions and keeps the bytes of the settings record and ini file. An empty text when all is
// well, otherwise what is wrong.
std::string PrepareShardMode();
// Called after the simulation is loaded: keys Philox, gives the shard its share of the shoes (a
// resumed shard takes its stream and the run's start from the sidecar instead) and takes SIGINT and
// SIGTERM as an end at the next shoe. Stops the program on a shard that cannot run.
void StartShardRun();
// The progress file, when asked for: written at the start, now and then while shoes are played
// (at most every 32 shoes and 0.2 s, so that the rounds pay nothing for it), and at the end.
void StartProgress();
void PollProgress();
void FinishProgress();
// Polled at every new shoe while a shard runs: writes the progress file now and then, postpones the
// shard when asked, and returns true when a signal asked the shard to end.
bool ShardEndsAtThisShoe();
// The end of a shard: its state file, then the end of the program with status 0.
[[noreturn]] void FinishShardRun();
