/*
 * Holds the run's name = value entries in one list, filled from the extensions file or directly by
 * a caller. After either, TakePayoff turns blackjackPays into extensionPayoff, while other entries
 * stay as text and are interpreted when asked for.
 */
#include "core/extensions.h"

#include "core/number_text.h"
#include "platform/files.h"

namespace {

std::vector<ExtensionEntry> entries;

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Reads blackjackPays = A:B into extensionPayoff; an empty text when all is well.
std::string TakePayoff() {
  extensionPayoff = {};
  for (const ExtensionEntry& e : entries) {
    if (e.name != "blackjackPays") continue;
    const auto colon = e.value.find(':');
    // These stay at -1 when the colon or a number is missing, so the range test below also catches
    // malformed text. 6:5 gives 6 and 5; a blank before the colon is refused, because the integer
    // parser allows leading blanks only.
    int a = -1, b = -1;
    if (colon != std::string::npos) {
      const auto num = ParseIntegerText(e.value.substr(0, colon));
      const auto den = ParseIntegerText(e.value.substr(colon + 1));
      if (num && den) a = int(*num), b = int(*den);
    }
    if (a < 0 || a > 100 || b < 1 || b > 10)
      return std::string(kExtensionsFile) + ":" + std::to_string(e.line) +
             ": blackjackPays must be A:B with B from 1 to 10 and A from 0 to 100";
    extensionPayoff = {a, b};
  }
  return "";
}

}  // namespace

BlackjackPayoff extensionPayoff;

std::string LoadExtensions() {
  entries.clear();
  if (!FileExists(kExtensionsFile)) return "";
  const auto lines = ReadTextLines(kExtensionsFile, 4096);
  if (!lines) return std::string(kExtensionsFile) + " cannot be read";
  for (std::size_t i = 0; i < lines->size(); ++i) {
    std::string line = (*lines)[i];
    const auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    // The first equals sign splits the line, so later ones belong to the value. An empty value is
    // accepted, an empty name is not.
    const auto eq = line.find('=');
    const int number = int(i + 1);
    if (eq == std::string::npos || Trim(line.substr(0, eq)).empty())
      return std::string(kExtensionsFile) + ":" + std::to_string(number) + ": not a name = value line";
    entries.push_back({Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), number});
  }
  // Reached only when every line could be split: a malformed line leaves the file in place,
  // whereas a bad blackjackPays is reported after the file is deleted.
  DeleteFile(kExtensionsFile);
  return TakePayoff();
}

void SetExtensions(const std::vector<ExtensionEntry>& given) {
  entries = given;
  TakePayoff();
}

std::optional<std::string> ExtensionValue(const std::string& name) {
  // Searched from the end, so the last of several entries with one name counts, as it does in
  // TakePayoff.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (it->name == name) return it->value;
  return std::nullopt;
}

const std::vector<ExtensionEntry>& Extensions() { return entries; }

int EndStatusWithoutReport(int distinct) { return ExtensionValue("exitStatuses") == "1" ? distinct : 0; }
int EndStatusEndedEarly() { return EndStatusWithoutReport(kExitEndedEarly); }
