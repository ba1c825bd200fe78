// The shard state file: everything a merge needs from one shard, in a versioned little-endian
// layout of its own (described in docs/state-file.md). It is written to a temporary name and
// renamed, and read back refusing anything that does not check out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/extensions.h"
#include "core/sim_state.h"

inline constexpr char kStateMagic[8] = {'B', 'J', 'S', 'H', 'A', 'R', 'D', '\x1a'};
inline constexpr std::uint32_t kStateLayoutVersion = 3;
// The generator field of a sharded run's state: the Philox shuffle's version. "philox" (version 1)
// drew a 32-bit word a card; "philox2" drew 16-bit halves, exchanging from the shoe's end; "philox3"
// takes the same draws forward, a chunk of the shoe at a time as the deal reaches it; "philox4" takes
// them for every shoe from the shoe's start order and its own place in the stream. Each dealt
// other cards for the same seed and shard, so the states of two versions cannot be merged.
inline constexpr char kPhiloxGenerator[] = "philox4";
inline constexpr const char* kOldPhiloxGenerators[] = {"philox", "philox2", "philox3"};
// Extension entries a state may hold: far more than any run gives its engine.
inline constexpr std::uint32_t kMaxStateExtensions = 4096;

struct ShardState {
  std::string program;     // simcov, simcovr, simstd or simstdr
  std::uint32_t shardIndex = 0, shardCount = 1;
  std::uint64_t inputsDigest = 0;
  std::string generator;   // lcg or kPhiloxGenerator
  // The run's inputs: settings record, ini file, playing-tables file and its name, counting
  // systems, the front end's run inputs and the extensions.
  std::vector<std::uint8_t> settings, ini, tables, counts;
  std::string tablesName, runInputs;
  std::vector<ExtensionEntry> extensions;
  ClockTime startTime{};
  ClockDate startDate{};
  bool endedEarly = false;  // ended by a signal before its share of shoes
  // The statistics in the order of ForEachStatistic; bets and session results in halves.
  std::vector<std::int64_t> statistics;
};

// Extensions that differ from shard to shard (the shard's number and its files' paths; the run
// inputs' text itself is in the state) and so stay out of the digest and out of the merge.
bool IsPerShardExtension(const std::string& name);
// 64-bit FNV-1a: the digest of the inputs and the checksum of the file.
std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull);
std::uint64_t InputsDigest(const ShardState& state);

// Number of statistics words of this build.
std::size_t StatisticsCount();
// The statistics of sim as words, and words added into sim.
std::vector<std::int64_t> CollectStatistics();
// Adds the words into sim; false (and what) when a sum leaves the width the report prints, or a
// word or a merged statistic goes beyond 2^44 in magnitude (no run counts that far).
bool AddStatistics(const std::vector<std::int64_t>& words, std::string& what);

// The state of the shard that has just run.
ShardState BuildShardState(bool endedEarly);
std::vector<std::uint8_t> EncodeState(const ShardState& state);
// Decodes and checks magic, layout version, checksum and the layout; empty text when good,
// otherwise what is wrong.
std::string DecodeState(const std::vector<std::uint8_t>& bytes, ShardState& state);

// Writes the state to path through a temporary name; empty text when done, otherwise what failed.
std::string WriteStateFile(const std::string& path, const ShardState& state);
// Reads a state file's header (program, index, count, digest, generator) after checking its layout as
// ReadStateFile does, without taking in the rest; empty text when good, otherwise what is wrong.
std::string ReadStateHeader(const std::string& path, ShardState& state);
// Reads and decodes a state file, its header and size checked against its layout before the rest is
// read; empty text when good, otherwise what is wrong (without the name).
std::string ReadStateFile(const std::string& path, ShardState& state);
