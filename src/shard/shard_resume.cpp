/*
 * Turns a ShardResume into a short text and back, and checks that a postponed file is the one the
 * text was saved with. The encoder writes one keyed line per group of fields and closes with a
 * checksum over the lines before it. The decoder verifies that checksum first, then takes the
 * lines strictly in the order they were written, so both functions must change together. Problems
 * come back as text, an empty one meaning success.
 */
#include "shard/shard_resume.h"

#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "shard/state_file.h"

namespace {

// Taken from the stream type itself, so that the word count in the philox line follows the type
// when its block changes.
constexpr std::size_t kBlockWords = std::size(PhiloxStream{}.block);

std::uint64_t TextChecksum(const std::string& text) {
  return Fnv1a(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// Reads a line "KEY value..." whose key must be key; false when it is not there.
bool LineOf(std::istringstream& in, const std::string& key, std::istringstream& fields) {
  // The line is consumed even when its key is another one, so a failed call cannot be retried with
  // a different key. Assigning a new stream to fields also clears the end state left by the
  // previous line.
  std::string line, first;
  if (!std::getline(in, line)) return false;
  fields = std::istringstream(line);
  return fields >> first && first == key;
}

bool ReadHex(std::istringstream& in, std::uint64_t& value) {
  std::string text;
  // Exactly 16 digits, as Hex pads them, and lower case only: "00000000000000ff" gives 255, while
  // "ff" alone is refused.
  if (!(in >> text) || text.size() != 16) return false;
  value = 0;
  for (char ch : text) {
    int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (digit < 0) return false;
    value = value << 4 | std::uint64_t(digit);
  }
  return true;
}

// A whole number from 0 to limit, in digits only.
template <class T>
bool ReadNumber(std::istringstream& in, T& value, std::uint64_t limit) {
  std::string text;
  // Twenty characters are the length of the largest 64-bit number; leading zeros count towards
  // them.
  if (!(in >> text) || text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    const std::uint64_t digit = std::uint64_t(ch - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = T(v);
  return true;
}

// Takes a word from the stream if there is one, so it belongs after the last field; trailing
// blanks and line ends still count as the end.
bool AtEnd(std::istringstream& in) {
  std::string rest;
  return !(in >> rest);
}

}  // namespace

std::string ShardResumePathOf(const std::string& postponedPath) { return postponedPath + ".shard"; }

std::string EncodeShardResume(const ShardResume& r) {
  std::ostringstream out;
  out << kShardResumeMagic << " " << kShardResumeVersion << "\n";
  out << "shard " << r.spec.index << " " << r.spec.count << "\n";
  out << "philox " << r.philox.key[0] << " " << r.philox.key[1] << " " << r.philox.counter << " " << r.philox.next
      << " " << kBlockWords;
  for (std::uint32_t word : r.philox.block) out << " " << word;
  out << "\n";
  out << "shoe " << r.dealLimit << "\n";
  out << "started " << r.startDate.year << " " << r.startDate.month << " " << r.startDate.day << " "
      << r.startDate.dayOfWeek << " " << r.startTime.hour << " " << r.startTime.minute << " " << r.startTime.second
      << " " << r.startTime.hundredths << "\n";
  out << "tables " << r.tablesName << "\n";
  out << "postponed " << Hex(r.postponedDigest) << " " << r.postponedSize << "\n";
  // The checksum covers the body with its last LF, which is the text before "check " that the
  // decoder cuts off and sums again.
  const std::string body = out.str();
  return body + "check " + Hex(TextChecksum(body)) + "\n";
}

std::string DecodeShardResume(const std::string& text, ShardResume& r) {
  // Searched from the end, because the tables' name may itself contain "check "; the real check
  // line comes after it.
  const std::size_t checkAt = text.rfind("check ");
  if (checkAt == std::string::npos || (checkAt > 0 && text[checkAt - 1] != '\n'))
    return "not a postponed shard's file (no check line)";
  // The check line is the last: 16 hex digits and one LF.
  std::istringstream checkLine(text.substr(checkAt + 6));
  std::uint64_t check = 0;
  if (text.size() != checkAt + 6 + 16 + 1 || text.back() != '\n' || !ReadHex(checkLine, check))
    return "its check line is damaged";
  if (check != TextChecksum(text.substr(0, checkAt))) return "it is damaged (its checksum does not match)";

  std::istringstream in(text.substr(0, checkAt));
  std::istringstream f;
  int version = 0;
  if (!LineOf(in, kShardResumeMagic, f) || !ReadNumber(f, version, 1000) || !AtEnd(f))
    return "not a postponed shard's file";
  if (version < kShardResumeVersion)
    return "of layout version " + std::to_string(version) + ", from an earlier program whose sharded shuffle drew "
           "other cards; this program reads version " + std::to_string(kShardResumeVersion) +
           " (run the shards again from their start)";
  if (version != kShardResumeVersion)
    return "of layout version " + std::to_string(version) + "; this program reads version " +
           std::to_string(kShardResumeVersion);
  ShardResume got;
  if (!LineOf(in, "shard", f) || !ReadNumber(f, got.spec.index, 99999) || !ReadNumber(f, got.spec.count, 100000) ||
      !AtEnd(f) || got.spec.count < 1 || got.spec.index >= got.spec.count)
    return "its shard line is damaged";
  std::size_t words = 0;
  if (!LineOf(in, "philox", f) || !ReadNumber(f, got.philox.key[0], UINT32_MAX) ||
      !ReadNumber(f, got.philox.key[1], UINT32_MAX) || !ReadNumber(f, got.philox.counter, UINT64_MAX) ||
      !ReadNumber(f, got.philox.next, kBlockWords) || !ReadNumber(f, words, 1000))
    return "its philox line is damaged";
  // The count stands before the words, so a block of another size gets its own message instead of
  // being reported as damage.
  if (words != kBlockWords)
    return "its generator keeps " + std::to_string(words) + " words a block; this program keeps " +
           std::to_string(kBlockWords);
  for (std::uint32_t& word : got.philox.block)
    if (!ReadNumber(f, word, UINT32_MAX)) return "its philox line is damaged";
  if (!AtEnd(f)) return "its philox line is damaged";
  if (!LineOf(in, "shoe", f) || !ReadNumber(f, got.dealLimit, kMaxCards) || got.dealLimit < 1 || !AtEnd(f))
    return "its shoe line is damaged";
  if (!LineOf(in, "started", f) || !ReadNumber(f, got.startDate.year, 9999) || !ReadNumber(f, got.startDate.month, 12) ||
      !ReadNumber(f, got.startDate.day, 31) || !ReadNumber(f, got.startDate.dayOfWeek, 6) ||
      !ReadNumber(f, got.startTime.hour, 23) || !ReadNumber(f, got.startTime.minute, 59) ||
      !ReadNumber(f, got.startTime.second, 59) || !ReadNumber(f, got.startTime.hundredths, 99) || !AtEnd(f))
    return "its started line is damaged";
  // The name is the rest of its line: a file name may hold blanks.
  if (!LineOf(in, "tables", f) || !std::getline(f >> std::ws, got.tablesName) || got.tablesName.empty())
    return "its tables line is damaged";
  if (!LineOf(in, "postponed", f) || !ReadHex(f, got.postponedDigest) ||
      !ReadNumber(f, got.postponedSize, UINT32_MAX) || !AtEnd(f))
    return "its postponed line is damaged";
  if (!AtEnd(in)) return "it holds lines after its postponed line";
  // Assigned only once every line has passed, so on an error the caller's record keeps its old
  // contents.
  r = got;
  return "";
}

std::string CheckPostponedPartner(const ShardResume& r, const std::vector<std::uint8_t>& postponed) {
  // The sizes are compared first, so a file of another length is refused without being summed.
  if (postponed.size() == r.postponedSize && Fnv1a(postponed.data(), postponed.size()) == r.postponedDigest) return "";
  return "the postponed file is not the one it was saved with (its digest differs)";
}
