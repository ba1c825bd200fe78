// Extensions of a run that the engine's command line and settings record cannot carry (shards, the
// generator, the results twins, payoffs the record cannot state). A front end that wants them leaves
// "Extensions.$$$" in the working directory beside the other inputs: one "name = value" line each,
// names in lower camel case, '#' starting a comment. The front end of the record never writes this
// file, so without it the engine runs exactly as before. The file is read at start-up and deleted,
// like the other one-shot inputs.
#pragma once
#include <optional>
#include <string>
#include <vector>

constexpr const char* kExtensionsFile = "Extensions.$$$";

struct ExtensionEntry {
  std::string name;
  std::string value;
  int line = 0;
};

// Reads and deletes the extensions file of the current directory, if there is one. Returns an
// empty text when all is well, otherwise a message naming the line at fault.
std::string LoadExtensions();
// Sets the extensions directly (tests, and the engine's own commands).
void SetExtensions(const std::vector<ExtensionEntry>& entries);
// The value of an extension, or nothing when it was not given.
std::optional<std::string> ExtensionValue(const std::string& name);
const std::vector<ExtensionEntry>& Extensions();

// The status of an end without a report: distinct (3 postponed, 4 abandoned) when the front end
// gave "exitStatuses = 1", otherwise 0 as the front end of the record expects.
constexpr int kExitPostponed = 3;
constexpr int kExitAbandoned = 4;
int EndStatusWithoutReport(int distinct);
// The status of a run the user ended early with a report of what was played: 5 under
// "exitStatuses = 1", otherwise 0.
constexpr int kExitEndedEarly = 5;
int EndStatusEndedEarly();

// The blackjack payoff A:B of the extension blackjackPays (for payoffs the record cannot hold in
// halves of the bet, such as 6:5), read when the extensions are loaded or set; den is 0 when it
// was not given.
struct BlackjackPayoff {
  int num = 0, den = 0;
};
extern BlackjackPayoff extensionPayoff;
