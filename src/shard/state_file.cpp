/*
 * Saves the statistics and inputs of a shard as a binary state file, reads such files back and
 * adds their statistics to the running simulation. BuildShardState gathers the state from globals,
 * EncodeState lays it out and WriteStateFile puts it on disk; ReadStateFile checks the layout,
 * loads the bytes and hands them to DecodeState. One walk, ForEachStatistic, fixes the order of
 * the statistics for counting, collecting and adding. The layout is spelled out in EncodeState,
 * DecodeState and CheckStateLayout, so a changed field must change in all three.
 */
#include "shard/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/build.h"
#include "core/run_inputs.h"
#include "platform/files.h"
#include "shard/shard_mode.h"

namespace {

// Per-row tables summed as they are, in this order after betsPlaced.
RowTable<Counter> SimState::*const kRowTables[] = {
    &SimState::handsWon,     &SimState::handsPushed, &SimState::blackjacksPaid, &SimState::blackjackPushes,
    &SimState::insuranceWon, &SimState::insuranceLost, &SimState::overWon,      &SimState::overLost,
    &SimState::underWon,     &SimState::underLost,   &SimState::softDoubles,    &SimState::hardDoubles,
    &SimState::splits,       &SimState::surrenders};
// Per-count tables, in this order.
CountTable<Counter> SimState::*const kCountTables[] = {
    &SimState::roundsAtCount,   &SimState::postDealFreq,   &SimState::insuranceWonByCount,
    &SimState::insuranceLostByCount, &SimState::overWonBySide, &SimState::overLostBySide,
    &SimState::underWonBySide,  &SimState::underLostBySide, &SimState::spotCovariance, &SimState::handsByPostDeal,
    &SimState::resultFractionSum, &SimState::resultFractionSquareSum};

// Visits every statistic in the file's order. f(value) for a plain counter; halves(whole, half)
// for a value kept as a whole count and a half carry; narrow(value) for a 32-bit field.
template <class Plain, class Halves, class Narrow>
void ForEachStatistic(Plain plain, Halves halves, Narrow narrow) {
  // The loops carry no names or tags into the file: a word's meaning is its position in this walk.
  // Adding, removing or moving a statistic shifts those after it, and files written before would
  // then be added to the wrong fields unless the layout version changes too.
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = kMinCount; c <= kMaxCount; ++c) halves(sim.betsPlaced[r][c], sim.betsPlacedHalf[r][c]);
  for (auto table : kRowTables)
    for (int r = kRowLo; r <= kRowHi; ++r)
      for (int c = kMinCount; c <= kMaxCount; ++c) plain((sim.*table)[r][c]);
  for (auto table : kCountTables)
    for (int c = kMinCount; c <= kMaxCount; ++c) plain((sim.*table)[c]);
  for (int h = -21; h <= 21; ++h)
    for (int c = kMinCount; c <= kMaxCount; ++c) plain((*sim.resultDist)[h][c]);
  plain(sim.dealerBjTenUp);
  plain(sim.dealerBjAceUp);
  for (int v = 2; v <= 11; ++v) plain(sim.dealerHitCards[v]);
  for (int n = 2; n <= 17; ++n) plain(sim.dealerHandSize[n]);
  for (int up = 2; up <= 11; ++up)
    for (int t = 17; t <= 26; ++t) plain(sim.dealerFinal[up][t]);
  plain(sim.shoesPlayed);
  plain(sim.shoesLeftOnCount);
  plain(sim.sessionsWon);
  narrow(sim.session);
  halves(sim.sessionResultSum, sim.sessionResultHalf);
}

// Little-endian writing and bounds-checked reading of the layout's fields.
struct Encoder {
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) { Unsigned(v, 2); }
  void U32(std::uint32_t v) { Unsigned(v, 4); }
  void U64(std::uint64_t v) { Unsigned(v, 8); }
  void Blob(const std::uint8_t* data, std::size_t size) {
    // The length goes ahead of the contents, so neighbouring fields cannot run together: "ab" then
    // "c" gives other bytes than "a" then "bc". InputsDigest relies on this as much as the file
    // does.
    U64(size);
    bytes.insert(bytes.end(), data, data + size);
  }
  void Blob(const std::vector<std::uint8_t>& v) { Blob(v.data(), v.size()); }
  void Blob(const std::string& s) { Blob(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); }
  void Unsigned(std::uint64_t v, int width) {
    // Lowest byte first whatever the machine's own order: 0x0102 at width 2 is written as 02 01.
    for (int i = 0; i < width; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  }
};

struct Decoder {
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
  // Stays set once a read would pass the end. From then on reads give zero or empty values and the
  // position stands still, so DecodeState can read many fields in a row and test this once
  // afterwards.
  bool short_ = false;
  bool Need(std::uint64_t n) {
    // Compared with the bytes that remain rather than as at + n, which could wrap around for a
    // huge declared length. The position never passes the end, so the subtraction cannot wrap
    // either.
    if (short_ || n > bytes.size() - at) short_ = true;
    return !short_;
  }
  std::uint64_t Unsigned(int width) {
    if (!Need(std::uint64_t(width))) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= std::uint64_t(bytes[at + i]) << (8 * i);
    at += std::size_t(width);
    return v;
  }
  std::uint8_t U8() { return std::uint8_t(Unsigned(1)); }
  std::uint16_t U16() { return std::uint16_t(Unsigned(2)); }
  std::uint32_t U32() { return std::uint32_t(Unsigned(4)); }
  std::uint64_t U64() { return Unsigned(8); }
  std::vector<std::uint8_t> Blob() {
    const std::uint64_t n = U64();
    // A length beyond the remaining bytes is refused before any memory is taken for it.
    if (!Need(n)) return {};
    std::vector<std::uint8_t> v(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
    at += std::size_t(n);
    return v;
  }
  std::string Text() {
    const auto v = Blob();
    return std::string(v.begin(), v.end());
  }
};

void PutTime(Encoder& e, const ClockTime& t, const ClockDate& d) {
  // Eight values of two bytes, 16 in all; with the ended-early byte they make the 17 bytes that
  // CheckStateLayout steps over. DecodeState lists the same fields in the same order.
  for (Word w : {t.hour, t.minute, t.second, t.hundredths, d.year, d.month, d.day, d.dayOfWeek}) e.U16(w);
}

std::string TooManyExtensions(std::uint64_t entries) {
  return "it holds " + std::to_string(entries) + " extension entries, more than the " +
         std::to_string(kMaxStateExtensions) + " a state may hold";
}

std::string FixedName(const std::string& name) {
  // A name must fit in eight bytes: a longer one is cut here, while InputsDigest in
  // BuildShardState takes it whole, and the decoded state would then fail its digest check.
  std::string out = name.substr(0, 8);
  out.resize(8, '\0');
  return out;
}

}  // namespace

// These entries are left out of InputsDigest, so shards that differ in them alone still have equal
// digests. The text of the run inputs is digested as a field of its own.
bool IsPerShardExtension(const std::string& name) {
  return name == "shard" || name == "stateFile" || name == "progressFile" || name == "endAtStart" ||
         name == "runInputs" || name == "postponeRequest";
}

std::uint64_t Fnv1a(const std::uint8_t* bytes, std::size_t size, std::uint64_t hash) {
  for (std::size_t i = 0; i < size; ++i) {
    // Each byte is mixed in before the multiplication, which wraps modulo 2^64 by design of
    // FNV-1a. Passing an earlier result as hash continues the sum over further bytes.
    hash ^= bytes[i];
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::uint64_t InputsDigest(const ShardState& state) {
  Encoder e;
  e.Blob(state.program);
  e.Blob(state.settings);
  e.Blob(state.ini);
  e.Blob(state.tables);
  e.Blob(state.counts);
  e.Blob(state.runInputs);
  e.Blob(state.generator);
  // The shard count is part of the digest but the index is not, so the shards of one run agree
  // while a split into another number of shards differs. The tables' name, start time and
  // statistics stay out as well.
  e.U32(state.shardCount);
  // The entries are digested in their stored order, so the same extensions in another order give
  // another digest.
  for (const ExtensionEntry& entry : state.extensions) {
    if (IsPerShardExtension(entry.name)) continue;
    e.Blob(entry.name);
    e.Blob(entry.value);
  }
  return Fnv1a(e.bytes.data(), e.bytes.size());
}

// Counts by making the walk itself, so the number follows any change to ForEachStatistic.
std::size_t StatisticsCount() {
  std::size_t n = 0;
  ForEachStatistic([&](Counter&) { ++n; }, [&](auto&, bool&) { ++n; }, [&](LongInt&) { ++n; });
  return n;
}

std::vector<std::int64_t> CollectStatistics() {
  std::vector<std::int64_t> words;
  ForEachStatistic([&](Counter& v) { words.push_back(v); },
                   [&](auto& whole, bool& half) { words.push_back(2 * std::int64_t(whole) + (half ? 1 : 0)); },
                   [&](LongInt& v) { words.push_back(v); });
  return words;
}

bool AddStatistics(const std::vector<std::int64_t>& words, std::string& what) {
  // Every word and every merged sum stays within 2^44 in magnitude: far beyond what runs reach (a
  // counter grows by a few units a round), and low enough that the report's sums over every count
  // and row of counters times bets stay within 64 bits.
  constexpr std::int64_t kMaxStatistic = std::int64_t(1) << 44;
  // All words are checked before the first is added, so a file with an impossible value leaves the
  // simulation untouched.
  for (std::size_t w = 0; w < words.size(); ++w)
    if (words[w] > kMaxStatistic || words[w] < -kMaxStatistic) {
      what = "its statistic number " + std::to_string(w + 1) + " holds " + std::to_string(words[w]) +
             ", beyond what a run can count (at most 2^44 in magnitude)";
      return false;
    }
  // The walk takes words by position without a bounds check, so the caller must pass at least
  // StatisticsCount() of them.
  std::size_t i = 0;
  // A failure does not stop the walk: later statistics are still added, and only the first
  // failure's text is kept. After a false result the simulation may be partly merged and must not
  // be reported.
  bool fits = true;
  auto narrowed = [&](std::int64_t value, const char* name) {
    if (value >= std::numeric_limits<LongInt>::min() && value <= std::numeric_limits<LongInt>::max()) return true;
    if (fits) what = std::string("the merged ") + name + " " + std::to_string(value) + " exceeds its 32-bit field";
    fits = false;
    return false;
  };
  auto bounded = [&](std::int64_t value) {
    if (value >= -kMaxStatistic && value <= kMaxStatistic) return true;
    // The index has already moved past the word being added, so it reads as a number counted from
    // 1, like the message above.
    if (fits) what = "the merged statistic number " + std::to_string(i) + " " + std::to_string(value) +
                     " goes beyond what a run can count (at most 2^44 in magnitude)";
    fits = false;
    return false;
  };
  ForEachStatistic([&](Counter& v) {
                     const std::int64_t merged = v + words[i++];
                     if (bounded(merged)) v = merged;
                   },
                   [&](auto& whole, bool& half) {
                     // Adding in halves carries by itself: 3 and a half plus 3 and a half is 7 + 7
                     // = 14, which gives 7 and no half.
                     const std::int64_t total = 2 * std::int64_t(whole) + (half ? 1 : 0) + words[i++];
                     if (!bounded(total)) return;
                     // Taking the odd bit off first makes the division exact and rounds down for
                     // negative totals: -3 becomes (-3 - 1) / 2 = -2 with a half, the same form
                     // CollectStatistics folds.
                     const std::int64_t merged = (total - (total & 1)) / 2;
                     half = (total & 1) != 0;
                     // The total may reach 2^44 and its whole part 2^43, more than a LongInt
                     // holds, so a field of that size needs the narrower check as well.
                     if constexpr (sizeof(whole) == sizeof(LongInt)) {
                       if (!narrowed(merged, "session result")) return;
                     }
                     // The unary plus yields a plain value type; decltype of whole itself would be
                     // a reference, since the parameter is one.
                     whole = decltype(+whole)(merged);
                   },
                   [&](LongInt& v) {
                     const std::int64_t merged = std::int64_t(v) + words[i++];
                     if (narrowed(merged, "number of sessions")) v = LongInt(merged);
                   });
  return fits;
}

ShardState BuildShardState(bool endedEarly) {
  ShardState state;
  state.program = kProgramName;
  state.shardIndex = CurrentShard().index;
  state.shardCount = CurrentShard().count;
  state.generator = GeneratorName();
  const ShardInputs& in = CapturedInputs();
  state.settings = in.settings;
  state.ini = in.ini;
  state.tables = in.tables;
  state.tablesName = in.tablesName;
  state.counts = in.counts;
  state.runInputs = runInputsText;
  state.extensions = Extensions();
  state.startTime = sim.startTime;
  state.startDate = sim.startDate;
  state.endedEarly = endedEarly;
  state.statistics = CollectStatistics();
  // Comes after the fields it covers are filled; a later change to one of them would make
  // DecodeState refuse the file.
  state.inputsDigest = InputsDigest(state);
  return state;
}

std::vector<std::uint8_t> EncodeState(const ShardState& s) {
  Encoder e;
  // The fixed header is 44 bytes: magic at 0, version at 8, program at 12, index at 20, count at
  // 24, digest at 28 and generator at 36. ReadStateHeader and CheckStateLayout use these offsets
  // as plain numbers.
  e.bytes.insert(e.bytes.end(), kStateMagic, kStateMagic + 8);
  e.U32(kStateLayoutVersion);
  const std::string program = FixedName(s.program);
  e.bytes.insert(e.bytes.end(), program.begin(), program.end());
  e.U32(s.shardIndex);
  e.U32(s.shardCount);
  e.U64(s.inputsDigest);
  const std::string generator = FixedName(s.generator);
  e.bytes.insert(e.bytes.end(), generator.begin(), generator.end());
  e.Blob(s.settings);
  e.Blob(s.ini);
  e.Blob(s.tablesName);
  e.Blob(s.tables);
  e.Blob(s.counts);
  e.Blob(s.runInputs);
  e.U32(std::uint32_t(s.extensions.size()));
  for (const ExtensionEntry& entry : s.extensions) {
    e.Blob(entry.name);
    e.Blob(entry.value);
  }
  PutTime(e, s.startTime, s.startDate);
  e.U8(s.endedEarly ? 1 : 0);
  e.U64(s.statistics.size());
  for (std::int64_t w : s.statistics) e.U64(std::uint64_t(w));
  // The sum is computed before its own eight bytes are appended, so it covers everything ahead of
  // it.
  e.U64(Fnv1a(e.bytes.data(), e.bytes.size()));
  return e.bytes;
}

std::string DecodeState(const std::vector<std::uint8_t>& bytes, ShardState& s) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), kStateMagic, 8) != 0) return "not a shard state file";
  Decoder d{bytes};
  d.at = 8;
  const std::uint32_t version = d.U32();
  if (version != kStateLayoutVersion)
    return "layout version " + std::to_string(version) + ", this program reads version " +
           std::to_string(kStateLayoutVersion);
  // Twelve bytes of magic and version plus eight of checksum are the least that the next steps can
  // work on.
  if (bytes.size() < 20) return "truncated";
  std::uint64_t stored = 0;
  for (int i = 0; i < 8; ++i) stored |= std::uint64_t(bytes[bytes.size() - 8 + std::size_t(i)]) << (8 * i);
  // Checked before the fields are parsed, so ordinary damage is reported as such and not as a
  // broken layout.
  if (Fnv1a(bytes.data(), bytes.size() - 8) != stored) return "damaged or truncated (its checksum does not match)";
  auto name = [&]() {
    std::string text;
    if (d.Need(8)) text.assign(reinterpret_cast<const char*>(bytes.data() + d.at), 8);
    d.at += d.short_ ? 0 : 8;
    // Cuts the padding off at the first NUL; a name that fills all eight bytes has none and is
    // kept whole.
    return text.substr(0, text.find('\0'));
  };
  // From here on the caller's state is overwritten, so after an error it may hold a partly decoded
  // file.
  s = ShardState{};
  s.program = name();
  s.shardIndex = d.U32();
  s.shardCount = d.U32();
  s.inputsDigest = d.U64();
  s.generator = name();
  s.settings = d.Blob();
  s.ini = d.Blob();
  s.tablesName = d.Text();
  s.tables = d.Blob();
  s.counts = d.Blob();
  s.runInputs = d.Text();
  const std::uint32_t entries = d.U32();
  if (entries > kMaxStateExtensions) return TooManyExtensions(entries);
  for (std::uint32_t i = 0; i < entries && !d.short_; ++i) {
    ExtensionEntry entry;
    entry.name = d.Text();
    entry.value = d.Text();
    s.extensions.push_back(entry);
  }
  Word* times[] = {&s.startTime.hour, &s.startTime.minute, &s.startTime.second, &s.startTime.hundredths,
                   &s.startDate.year, &s.startDate.month,  &s.startDate.day,    &s.startDate.dayOfWeek};
  for (Word* w : times) *w = d.U16();
  s.endedEarly = d.U8() != 0;
  const std::uint64_t words = d.U64();
  // Dividing the remaining bytes avoids the overflow that words * 8 could have, and bounds the
  // resize. The checksum is still among those bytes, so a count one too high passes here, but it
  // consumes the checksum and fails the position test below.
  if (!d.short_ && words <= (bytes.size() - d.at) / 8) {
    s.statistics.resize(std::size_t(words));
    for (auto& w : s.statistics) w = std::int64_t(d.U64());
  } else {
    d.short_ = true;
  }
  // The fields must end exactly where the checksum begins; bytes left over are refused as well as
  // missing ones.
  if (d.short_ || d.at + 8 != bytes.size()) return "its layout is broken (a field runs past the end)";
  if (s.shardCount < 1 || s.shardIndex >= s.shardCount)
    return "shard index " + std::to_string(s.shardIndex) + " of " + std::to_string(s.shardCount) + " is out of range";
  if (InputsDigest(s) != s.inputsDigest) return "its inputs do not match its digest";
  return "";
}

std::string WriteStateFile(const std::string& path, const ShardState& state) {
  const std::vector<std::uint8_t> bytes = EncodeState(state);
  // Written beside the target so that the rename stays within one directory. Until that rename the
  // file at path, if there is one, keeps its old contents.
  const std::string temporary = path + ".partial";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return "the state file " + temporary + " cannot be created: " + std::strerror(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes or be interrupted by a signal, so the loop goes on
    // from what was accepted.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before close and unlink, either of which may change errno.
      const std::string reason = std::strerror(errno);
      ::close(fd);
      ::unlink(temporary.c_str());
      return "the state file " + temporary + " cannot be written: " + reason;
    }
    done += std::size_t(n);
  }
  // The data is flushed before the rename, so the final name is not given to contents the system
  // has yet to store.
  const bool synced = ::fsync(fd) == 0;
  // Close stands first in the condition so that the descriptor is released even when the flush
  // failed.
  if (::close(fd) != 0 || !synced) {
    ::unlink(temporary.c_str());
    return "the state file " + temporary + " cannot be written";
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    ::unlink(temporary.c_str());
    return "the state file " + path + " cannot be made: " + reason;
  }
  return "";
}

namespace {

// Reads n bytes at offset; false at the end of the file or on an error.
bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  while (n > 0) {
    const ssize_t got = ::pread(fd, out, n, off_t(offset));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the end of the file, which can come early if the file shrank after its size was
    // taken.
    if (got <= 0) return false;
    out += got;
    n -= std::size_t(got);
    offset += std::uint64_t(got);
  }
  return true;
}

// Checks a state file of fileSize bytes from its header and the lengths its fields declare, read
// without their contents: the magic, the layout version, every field within the file and the file
// ending where the layout puts its checksum. Empty text when it does, otherwise what is wrong.
std::string CheckStateLayout(int fd, std::uint64_t fileSize) {
  std::uint8_t head[12];
  if (fileSize < 12 || !ReadAt(fd, 0, head, 12) || std::memcmp(head, kStateMagic, 8) != 0)
    return "not a shard state file";
  const std::uint32_t version = std::uint32_t(head[8]) | std::uint32_t(head[9]) << 8 | std::uint32_t(head[10]) << 16 |
                                std::uint32_t(head[11]) << 24;
  if (version != kStateLayoutVersion)
    return "layout version " + std::to_string(version) + ", this program reads version " +
           std::to_string(kStateLayoutVersion);
  const std::string broken = "its layout is broken (a field runs past the end)";
  std::uint64_t at = 44;  // past the fixed header: program, index, count, digest, generator
  auto field = [&](int width, std::uint64_t& value) {
    std::uint8_t bytes[8];
    // The position can lie beyond the end, as in a file of 20 bytes where it starts at 44, so this
    // is tested before the subtraction, which would wrap.
    if (at > fileSize || std::uint64_t(width) > fileSize - at || !ReadAt(fd, at, bytes, std::size_t(width)))
      return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint64_t(bytes[i]) << (8 * i);
    at += std::uint64_t(width);
    return true;
  };
  auto blob = [&]() {
    std::uint64_t n = 0;
    if (!field(8, n) || n > fileSize - at) return false;
    // Only the length was read; the contents are stepped over, so the cost does not grow with
    // their size.
    at += n;
    return true;
  };
  for (int i = 0; i < 6; ++i)  // settings, ini, tables' name, tables, counts, run inputs
    if (!blob()) return broken;
  std::uint64_t entries = 0;
  if (!field(4, entries)) return broken;
  // Also limits the loop below, which reads two lengths from the file for each entry.
  if (entries > kMaxStateExtensions)
    return TooManyExtensions(entries);
  for (std::uint64_t i = 0; i < entries; ++i)
    if (!blob() || !blob()) return broken;
  at += 17;  // start time and date, ended early
  std::uint64_t words = 0;
  // When the count cannot be read, the first test ends the condition before the subtraction. The
  // bound also keeps 8 * words from wrapping below.
  if (!field(8, words) || words > (fileSize - at) / 8) return broken;
  // With six empty fields, no extensions and no statistics this is 44 + 48 + 4 + 17 + 8 + 0 + 8 =
  // 129 bytes, the smallest file that passes.
  const std::uint64_t expected = at + 8 * words + 8;
  if (fileSize != expected)
    return "its size of " + std::to_string(fileSize) + " bytes is not the " + std::to_string(expected) +
           " bytes its layout gives";
  return "";
}

}  // namespace

std::string ReadStateFile(const std::string& path, ShardState& state) {
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY);
  if (fd < 0) return "cannot be read";
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0) problem = "cannot be read";
  else if (!S_ISREG(st.st_mode)) problem = "not a shard state file (not a regular file)";
  // The header and the layout's lengths are checked before the file is read whole, so that a large
  // file of something else is refused without being taken into memory.
  if (problem.empty()) problem = CheckStateLayout(fd, std::uint64_t(st.st_size));
  std::vector<std::uint8_t> bytes;
  if (problem.empty()) {
    bytes.resize(std::size_t(st.st_size));
    if (!ReadAt(fd, 0, bytes.data(), bytes.size())) problem = "cannot be read";
  }
  ::close(fd);
  return problem.empty() ? DecodeState(bytes, state) : problem;
}

// Fills in the program, index, count, digest and generator, leaving the other fields empty. The
// lengths are checked, but the checksum and the inputs digest are not compared with the contents;
// ReadStateFile does that.
std::string ReadStateHeader(const std::string& path, ShardState& state) {
  const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY);
  if (fd < 0) return "cannot be read";
  struct stat st {};
  std::string problem;
  std::uint8_t head[44];
  if (::fstat(fd, &st) != 0) problem = "cannot be read";
  else if (!S_ISREG(st.st_mode)) problem = "not a shard state file (not a regular file)";
  if (problem.empty()) problem = CheckStateLayout(fd, std::uint64_t(st.st_size));
  // A layout that passed is longer than 44 bytes, so a failure here is a read error or a file that
  // changed meanwhile.
  if (problem.empty() && !ReadAt(fd, 0, head, sizeof head)) problem = "cannot be read";
  ::close(fd);
  if (!problem.empty()) return problem;
  auto u32 = [&](int at) {
    return std::uint32_t(head[at]) | std::uint32_t(head[at + 1]) << 8 | std::uint32_t(head[at + 2]) << 16 |
           std::uint32_t(head[at + 3]) << 24;
  };
  auto name = [&](int at) {
    const std::string text(reinterpret_cast<const char*>(head + at), 8);
    return text.substr(0, text.find('\0'));
  };
  state = ShardState{};
  state.program = name(12);
  state.shardIndex = u32(20);
  state.shardCount = u32(24);
  // The low half comes first, matching the byte order of Encoder::U64.
  state.inputsDigest = std::uint64_t(u32(28)) | std::uint64_t(u32(32)) << 32;
  state.generator = name(36);
  if (state.shardCount < 1 || state.shardIndex >= state.shardCount)
    return "shard index " + std::to_string(state.shardIndex) + " of " + std::to_string(state.shardCount) +
           " is out of range";
  return "";
}
