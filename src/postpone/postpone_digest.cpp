/*
 * Builds and parses the text stored beside a postponed file: a digest line that exposes changed
 * bytes, then lines carrying tables of the shared sim state. The two table readers take the whole
 * text and find their line by counting line feeds, so the lines must be joined in the order
 * digest, hands, fractions. They parse into local tables and assign to sim only once the text is
 * accepted, so a refusal leaves it as it was. CheckDigest reads the first line alone and changes
 * no state.
 */
#include "postpone/postpone_digest.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "core/sim_state.h"

namespace {

template <class Table>
void Zero(Table& table) {
  table = Table{};
}

}  // namespace

std::string DigestPathOf(const std::string& postponedPath) { return postponedPath + ".sum"; }

std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    // The xor precedes the multiply, as FNV-1a requires; the product wraps modulo 2^64, and empty
    // input returns the start value.
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

std::string DigestText(const std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& marker) {
  std::vector<std::uint8_t> both = bytes;
  both.insert(both.end(), marker.begin(), marker.end());
  char line[64];
  // The digest runs over both files, but the length counts the postponed file alone. The longest
  // line is 14 + 16 + 1 + 20 + 1 characters, 52, which fits the buffer with its terminator.
  std::snprintf(line, sizeof line, "FNV1A64+START %016" PRIx64 " %zu\n", Fnv1a64(both), bytes.size());
  return line;
}

std::string HandsByPostDealLine() {
  std::string line = "HANDSBYPOSTDEAL";
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    line += ' ';
    line += std::to_string(sim.handsByPostDeal[k]);
  }
  line += '\n';
  return line;
}

bool ReadHandsByPostDeal(const std::string& digestText) {
  const std::size_t start = digestText.find('\n');
  if (start == std::string::npos) return false;
  std::istringstream in(digestText.substr(start + 1));
  std::string word;
  if (!(in >> word) || word != "HANDSBYPOSTDEAL") return false;
  CountTable<Counter> values{};
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    // Eighteen digits always fit in 64 bits, so stoll cannot throw. If the line is short, the next
    // word comes from the following line, and its letters fail this test.
    if (!(in >> word) || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    values[k] = std::stoll(word);
    // The bound needs sim.postDealFreq loaded beforehand: with a frequency of 2, 18 passes and 19
    // is refused.
    if (values[k] > 9 * sim.postDealFreq[k]) return false;
  }
  if (std::getline(in, word) && word.find_first_not_of(' ') != std::string::npos) return false;
  sim.handsByPostDeal = values;
  return true;
}

std::string ResultFractionsLine() {
  std::string line = "RESULTFRACTIONS";
  for (const auto* table : {&sim.resultFractionSum, &sim.resultFractionSquareSum})
    for (int k = kMinCount; k <= kMaxCount; ++k) {
      line += ' ';
      line += std::to_string((*table)[k]);
    }
  line += '\n';
  return line;
}

bool ReadResultFractions(const std::string& digestText) {
  std::size_t start = digestText.find('\n');
  if (start != std::string::npos) start = digestText.find('\n', start + 1);
  if (start == std::string::npos || start + 1 >= digestText.size()) {
    // A digest without the line comes from a run whose results were all whole half stakes.
    Zero(sim.resultFractionSum);
    Zero(sim.resultFractionSquareSum);
    return true;
  }
  // The line alone: a line after it may follow (UnverifiedLine).
  const std::size_t end = digestText.find('\n', start + 1);
  std::istringstream in(digestText.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1));
  std::string word;
  if (!(in >> word) || word != "RESULTFRACTIONS") return false;
  CountTable<Counter> sums{}, squares{};
  for (auto* table : {&sums, &squares})
    for (int k = kMinCount; k <= kMaxCount; ++k) {
      if (!(in >> word)) return false;
      // A whole number of at most 18 digits, with a sign when negative.
      const std::size_t sign = word[0] == '-' ? 1 : 0, digits = word.size() - sign;
      // A lone "-" leaves no digits and is refused, while "-5" has one digit after its sign.
      if (digits == 0 || digits > 18 || word.find_first_not_of("0123456789", sign) != std::string::npos) return false;
      (*table)[k] = std::stoll(word);
    }
  if (in >> word) return false;
  sim.resultFractionSum = sums;
  sim.resultFractionSquareSum = squares;
  return true;
}

bool DigestCoversMarker(const std::string& digestText) { return digestText.rfind("FNV1A64+START ", 0) == 0; }

DigestCheck CheckDigest(const std::optional<std::string>& digestText, const std::vector<std::uint8_t>& bytes,
                        const std::vector<std::uint8_t>& marker) {
  if (!digestText) return DigestCheck::kAbsent;
  // Without a line feed, find gives npos and adding 1 wraps to 0, so the first line is empty and
  // ends as kUnreadable.
  const std::string firstLine = digestText->substr(0, digestText->find('\n') + 1);
  // The tag tells the form: "FNV1A64+START" covers the marker too, "FNV1A64" the file alone.
  const bool withMarker = DigestCoversMarker(firstLine);
  // The lengths of the two tags with their trailing blank, where the hex digits begin.
  const std::size_t tag = withMarker ? 14 : 8;
  if (!withMarker && firstLine.rfind("FNV1A64 ", 0) != 0) return DigestCheck::kUnreadable;
  std::uint64_t digest = 0;
  unsigned long long length = 0;
  char tail = 0;
  const int got = std::sscanf(firstLine.c_str() + tag, "%16" SCNx64 " %llu%c", &digest, &length, &tail);
  if (got < 2 || (got == 3 && tail != '\n') || firstLine.size() > tag + 40) return DigestCheck::kUnreadable;
  std::vector<std::uint8_t> covered = bytes;
  if (withMarker) covered.insert(covered.end(), marker.begin(), marker.end());
  // The length is compared with the postponed file alone, even when the digest covers the marker
  // as well.
  if (length != bytes.size() || digest != Fnv1a64(covered)) return DigestCheck::kDiffers;
  return withMarker ? DigestCheck::kMatches : DigestCheck::kMatchesFileOnly;
}

std::string UnverifiedLine() { return "UNVERIFIED\n"; }

bool DigestSaysUnverified(const std::string& digestText) {
  std::istringstream lines(digestText);
  // Looks at every line, so the mark is found wherever it stands, but it must fill its line
  // exactly.
  for (std::string line; std::getline(lines, line);)
    if (line == "UNVERIFIED") return true;
  return false;
}
