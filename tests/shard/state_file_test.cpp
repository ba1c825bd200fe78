// The shard state file: its round trip, the refusals of damaged, truncated, foreign and future
// files, and the sums of statistics kept as whole counts with a half carry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "core/build.h"
#include "shard/state_file.h"
#include "support/test_support.h"

namespace {

ShardState SampleState() {
  ShardState s;
  s.program = kProgramName;
  s.shardIndex = 2;
  s.shardCount = 5;
  s.generator = "philox";
  s.settings = {1, 2, 3, 250};
  s.ini = {'S', 'C', 'R', 'F', 'I', 'L', 'E', '=', 'T'};
  s.tables = {'H', 'H', 'T'};
  s.tablesName = "TABLES.TBL";
  s.counts = {'C'};
  s.runInputs = "{\"seed\": 1}";
  s.extensions = {{"generator", "philox", 1}, {"shard", "2/5", 2}, {"resultsTwins", "1", 3}};
  s.startTime = {7, 8, 9, 10};
  s.startDate = {2026, 12, 22, 2};
  s.endedEarly = true;
  s.statistics = {0, -1, 5, 1ll << 40, -(1ll << 50)};
  s.inputsDigest = InputsDigest(s);
  return s;
}

}  // namespace

TEST(StateFile, EncodedStateDecodesToTheSameFields) {
  const ShardState s = SampleState();
  ShardState back;
  ASSERT_EQ(DecodeState(EncodeState(s), back), "");
  EXPECT_EQ(back.program, s.program);
  EXPECT_EQ(back.shardIndex, 2u);
  EXPECT_EQ(back.shardCount, 5u);
  EXPECT_EQ(back.generator, "philox");
  EXPECT_EQ(back.settings, s.settings);
  EXPECT_EQ(back.ini, s.ini);
  EXPECT_EQ(back.tables, s.tables);
  EXPECT_EQ(back.tablesName, s.tablesName);
  EXPECT_EQ(back.counts, s.counts);
  EXPECT_EQ(back.runInputs, s.runInputs);
  ASSERT_EQ(back.extensions.size(), 3u);
  EXPECT_EQ(back.extensions[2].name, "resultsTwins");
  EXPECT_EQ(back.extensions[2].value, "1");
  EXPECT_EQ(back.startTime.hundredths, 10);
  EXPECT_EQ(back.startDate.year, 2026);
  EXPECT_TRUE(back.endedEarly);
  EXPECT_EQ(back.statistics, s.statistics);
  EXPECT_EQ(back.inputsDigest, s.inputsDigest);
}

TEST(StateFile, HeaderIsLittleEndianAtFixedOffsets) {
  const std::vector<std::uint8_t> bytes = EncodeState(SampleState());
  ASSERT_GT(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 7), "BJSHARD");
  EXPECT_EQ(bytes[7], 0x1a);
  EXPECT_EQ(bytes[8], 3);  // layout version 3, little-endian
  EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12])), std::string(kProgramName));
  EXPECT_EQ(bytes[20], 2);  // shard index
  EXPECT_EQ(bytes[24], 5);  // shard count
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36])), "philox");
}

TEST(StateFile, DigestCoversInputsAndKButNotThePerShardExtensions) {
  const ShardState s = SampleState();
  ShardState other = s;
  other.shardIndex = 4;
  other.extensions[1].value = "4/5";
  other.extensions.push_back({"stateFile", "elsewhere", 4});
  other.extensions.push_back({"progressFile", "p", 5});
  other.extensions.push_back({"runInputs", "elsewhere/inputs.json", 6});
  EXPECT_EQ(InputsDigest(other), InputsDigest(s));
  auto changed = [&](auto change) {
    ShardState c = s;
    change(c);
    return InputsDigest(c) != InputsDigest(s);
  };
  EXPECT_TRUE(changed([](ShardState& c) { c.settings[0] ^= 1; }));
  EXPECT_TRUE(changed([](ShardState& c) { c.ini.push_back('X'); }));
  EXPECT_TRUE(changed([](ShardState& c) { c.tables[1] = 'D'; }));
  EXPECT_TRUE(changed([](ShardState& c) { c.counts.clear(); }));
  EXPECT_TRUE(changed([](ShardState& c) { c.generator = "lcg"; }));
  EXPECT_TRUE(changed([](ShardState& c) { c.shardCount = 6; }));
  EXPECT_TRUE(changed([](ShardState& c) { c.runInputs += " "; }));
  EXPECT_TRUE(changed([](ShardState& c) { c.extensions[2].value = "0"; }));
}

TEST(StateFile, DamagedTruncatedForeignAndFutureFilesAreRefused) {
  const std::vector<std::uint8_t> good = EncodeState(SampleState());
  ShardState out;
  // Every single byte changed somewhere in the file is caught.
  for (std::size_t at : {std::size_t(13), std::size_t(30), good.size() / 2, good.size() - 12, good.size() - 1}) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x20;
    EXPECT_NE(DecodeState(bad, out), "") << "byte " << at;
  }
  for (std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(40), good.size() - 1}) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
    EXPECT_NE(DecodeState(cut, out), "") << "cut to " << size;
  }
  std::vector<std::uint8_t> future = good;
  future[8] = 4;
  EXPECT_EQ(DecodeState(future, out), "layout version 4, this program reads version 3");
  const std::string text = "decks = 6\nmaxShoes = 20\n";
  EXPECT_EQ(DecodeState({text.begin(), text.end()}, out), "not a shard state file");
}

namespace {

// A file of the given size, sparse past its first bytes: it costs no disk, and a reader that took it whole
// into memory before checking it would have to read all of it.
void WriteSparse(const std::string& path, const std::vector<std::uint8_t>& bytes, long long size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  std::filesystem::resize_file(path, std::uintmax_t(size));
}

}  // namespace

TEST(StateFile, LargeFilesAreRefusedFromTheirHeaderAndLayout) {
  TempDir dir;
  const std::vector<std::uint8_t> good = EncodeState(SampleState());
  constexpr long long kGiB = 1ll << 30;
  std::vector<std::uint8_t> future = good;
  future[8] = 7;
  // The sample's extension count sits after the header (44 bytes) and six blobs.
  const std::size_t entriesAt = 44 + 6 * 8 + SampleState().settings.size() + SampleState().ini.size() +
                                SampleState().tablesName.size() + SampleState().tables.size() +
                                SampleState().counts.size() + SampleState().runInputs.size();
  ASSERT_EQ(good[entriesAt], 3);
  std::vector<std::uint8_t> manyEntries(good.begin(), good.begin() + std::ptrdiff_t(entriesAt));
  for (std::uint8_t b : {0x00, 0x00, 0x01, 0x00}) manyEntries.push_back(b);  // 65,536 entries
  const struct {
    const char* name;
    std::vector<std::uint8_t> start;
    std::string expected;
  } cases[] = {
      {"zeros", {}, "not a shard state file"},
      {"future", future, "layout version 7, this program reads version 3"},
      {"good state, then zeros", good,
       "its size of 1073741824 bytes is not the " + std::to_string(good.size()) + " bytes its layout gives"},
      {"many entries", manyEntries, "it holds 65536 extension entries, more than the 4096 a state may hold"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path() + "/large.state";
    WriteSparse(path, c.start, kGiB);
    ShardState out;
    EXPECT_EQ(ReadStateFile(path, out), c.expected) << c.name;
  }
  // A state cut short stops at the field that runs past its end.
  const std::string cut = dir.path() + "/cut.state";
  WriteSparse(cut, good, 100);
  ShardState out;
  EXPECT_EQ(ReadStateFile(cut, out), "its layout is broken (a field runs past the end)");
  EXPECT_EQ(ReadStateFile(dir.path(), out), "not a shard state file (not a regular file)");
}

TEST(StateFile, WrittenThroughATemporaryNameAndReadBack) {
  TempDir dir;
  const std::string path = dir.path() + "/shard.state";
  ASSERT_EQ(WriteStateFile(path, SampleState()), "");
  EXPECT_FALSE(std::filesystem::exists(path + ".partial"));
  ShardState back;
  EXPECT_EQ(ReadStateFile(path, back), "");
  EXPECT_EQ(back.statistics, SampleState().statistics);
  EXPECT_EQ(ReadStateFile(dir.path() + "/none", back), "cannot be read");
  EXPECT_NE(WriteStateFile(dir.path() + "/no/such/dir/state", SampleState()), "");
}

TEST(StateFile, HalfCarriesAddUpAsHalves) {
  FreshEngine();
  // Shard A: 3 bets and a half at row 0, count 2; session result -3.5 sub-units.
  sim.betsPlaced[0][2] = 3;
  sim.betsPlacedHalf[0][2] = true;
  sim.sessionResultSum = -4;
  sim.sessionResultHalf = true;
  sim.session = 2;
  sim.shoesPlayed = 10;
  const std::vector<std::int64_t> a = CollectStatistics();
  ASSERT_EQ(a.size(), StatisticsCount());
  // Shard B: 1 bet and a half; session result 2.5; 3 sessions, 6 shoes.
  FreshEngine();
  sim.betsPlaced[0][2] = 1;
  sim.betsPlacedHalf[0][2] = true;
  sim.sessionResultSum = 2;
  sim.sessionResultHalf = true;
  sim.session = 3;
  sim.shoesPlayed = 6;
  const std::vector<std::int64_t> b = CollectStatistics();
  FreshEngine();
  std::string what;
  ASSERT_TRUE(AddStatistics(a, what)) << what;
  ASSERT_TRUE(AddStatistics(b, what)) << what;
  // 3.5 + 1.5 = 5 bets; -3.5 + 2.5 = -1.
  EXPECT_EQ(sim.betsPlaced[0][2], 5);
  EXPECT_FALSE(sim.betsPlacedHalf[0][2]);
  EXPECT_EQ(sim.sessionResultSum, -1);
  EXPECT_FALSE(sim.sessionResultHalf);
  EXPECT_EQ(sim.session, 5);
  EXPECT_EQ(sim.shoesPlayed, 16);
  // Once more shard B: 6.5 bets, +1.5.
  ASSERT_TRUE(AddStatistics(b, what));
  EXPECT_EQ(sim.betsPlaced[0][2], 6);
  EXPECT_TRUE(sim.betsPlacedHalf[0][2]);
  EXPECT_EQ(sim.sessionResultSum, 1);
  EXPECT_TRUE(sim.sessionResultHalf);
}

TEST(StateFile, SessionsBeyondTheirFieldAreRefused) {
  FreshEngine();
  sim.session = 2000000000;
  const std::vector<std::int64_t> big = CollectStatistics();
  FreshEngine();
  std::string what;
  ASSERT_TRUE(AddStatistics(big, what));
  EXPECT_FALSE(AddStatistics(big, what));
  EXPECT_NE(what.find("number of sessions"), std::string::npos) << what;
}

// A state with a counter no run can reach is refused before the report sums counters times bets
// over every count and row: such sums would leave 64 bits.
TEST(StateFile, StatisticsBeyondWhatARunCountsAreRefused) {
  constexpr std::int64_t kLimit = std::int64_t(1) << 44;
  struct Case {
    std::int64_t first, second;  // shoesPlayed of two shards
    bool merges;
  };
  for (const Case& c : {Case{kLimit, 0, true}, Case{kLimit + 1, 0, false}, Case{-kLimit - 1, 0, false},
                        Case{kLimit / 2 + 1, kLimit / 2, false}, Case{kLimit / 2, kLimit / 2, true},
                        Case{std::numeric_limits<std::int64_t>::max(), 0, false}}) {
    FreshEngine();
    sim.shoesPlayed = c.first;
    const std::vector<std::int64_t> a = CollectStatistics();
    sim.shoesPlayed = c.second;
    const std::vector<std::int64_t> b = CollectStatistics();
    FreshEngine();
    std::string what;
    const bool merged = AddStatistics(a, what) && AddStatistics(b, what);
    EXPECT_EQ(merged, c.merges) << c.first << " + " << c.second << ": " << what;
    if (!c.merges) {
      EXPECT_NE(what.find("beyond what a run can count"), std::string::npos) << what;
    }
  }
}

TEST(StateFile, StatisticsCountIsTheDocumentedOne) {
  // Bets placed and 14 more per-row tables, 12 per-count tables and 43 result rows of 181 counts;
  // 128 dealer counters and 5 run totals.
  const std::size_t rows = kCoverBetting ? 3 : 1;
  EXPECT_EQ(StatisticsCount(), 181 * (15 * rows + 12 + 43) + 128 + 5);
  EXPECT_EQ(StatisticsCount(), kCoverBetting ? 18233u : 12803u);
}

TEST(StateFile, HandsByPostDealCountAddUpAcrossShards) {
  // The insurance table divides the insurances taken at a post-deal count by the counter's hands
  // dealt at that count; a merge must give it the shards' sum of those hands, not an estimate.
  FreshEngine();
  sim.handsByPostDeal[3] = 7;
  sim.handsByPostDeal[-2] = 11;
  const std::vector<std::int64_t> a = CollectStatistics();
  FreshEngine();
  sim.handsByPostDeal[3] = 5;
  const std::vector<std::int64_t> b = CollectStatistics();
  FreshEngine();
  std::string what;
  ASSERT_TRUE(AddStatistics(a, what)) << what;
  ASSERT_TRUE(AddStatistics(b, what)) << what;
  EXPECT_EQ(sim.handsByPostDeal[3], 12);
  EXPECT_EQ(sim.handsByPostDeal[-2], 11);
  EXPECT_EQ(sim.handsByPostDeal[0], 0);
}

// The shard-state fuzz target's seed is a state of the current layout (sealed with its checksum as
// the target seals it): a seed of an older layout would stop every fuzzed input at the version check.
TEST(StateFile, TheFuzzSeedIsOfTheCurrentLayout) {
  const std::string seed =
      std::string(SIM_SOURCE_DIR) + (kCoverBetting ? "/fuzz/corpus/shard_state_simcov/state.0" : "/fuzz/corpus/shard_state/state.0");
  std::ifstream in(seed, std::ios::binary);
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 8u) << seed;
  const std::uint64_t sum = Fnv1a(bytes.data(), bytes.size());
  for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(sum >> (8 * i)));
  ShardState state;
  EXPECT_EQ(DecodeState(bytes, state), "") << "fuzz/make_seeds.sh rebuilds the seeds";
  EXPECT_EQ(state.inputsDigest, InputsDigest(state));
}
