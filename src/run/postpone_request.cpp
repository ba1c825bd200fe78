#include "run/postpone_request.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/extensions.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "postpone/postpone_file.h"
#include "postpone/resume.h"

namespace {

std::string requestPath;  // empty: no request can come
RequestFileWatch request;
bool requestSpent = false;
// The clock is asked every 32 shoes, and the file looked for at most every 0.1 s.
constexpr unsigned kShoesBetweenChecks = 32;
unsigned shoesSinceCheck = 0;

// The postponed file to save into: the resumed run's own, else the first number whose postponed
// file and marker are both free, claimed by making the file (an engine beside this one in the same
// postpone directory never takes the same number); the save then replaces it. Empty when all 999
// are taken.
std::string ClaimPostponedPath(bool& claimed) {
  claimed = false;
  if (!ResumedFile().empty()) return ResumedFile();
  for (int n = 1; n <= 999; ++n) {
    char extension[8];
    std::snprintf(extension, sizeof extension, "%03d", n);
    const std::string path = sim.postponeDir + "POSTPONE." + extension;
    if (FileExists(sim.postponeDir + "START." + extension)) continue;
    std::FILE* f = std::fopen(ResolvePath(path).c_str(), "wbx");
    if (f == nullptr) continue;
    std::fclose(f);
    claimed = true;
    return path;
  }
  return "";
}

void TellFailure(const std::vector<std::string>& reason) {
  std::string text;
  for (const std::string& line : reason) text += line + "\n";
  WriteFileBytes(requestPath, std::vector<std::uint8_t>(text.begin(), text.end()));
}

void PostponeAsAsked() {
  requestSpent = true;
  if (!DirectoryWritable(sim.postponeDir))
    return TellFailure({"the postpone directory " + sim.postponeDir + " is missing or cannot be written"});
  bool claimed = false;
  const std::string path = ClaimPostponedPath(claimed);
  if (path.empty()) return TellFailure({"the postpone directory " + sim.postponeDir + " has no free number from 001 to 999"});
  const SaveResult saved = SavePostponed(path);
  if (saved) EndProgram(EndStatusWithoutReport(kExitPostponed));
  if (claimed) DeleteFile(path);
  TellFailure(saved.reason);
}

}  // namespace

void StartPostponeRequests() {
  requestPath = ExtensionValue("postponeRequest").value_or("");
  request = RequestFileWatch(requestPath);
  requestSpent = false;
  shoesSinceCheck = kShoesBetweenChecks - 1;
}

void PollPostponeRequest() {
  if (requestPath.empty() || requestSpent || ++shoesSinceCheck < kShoesBetweenChecks) return;
  shoesSinceCheck = 0;
  if (request.Present()) PostponeAsAsked();
}
