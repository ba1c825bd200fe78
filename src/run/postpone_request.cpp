#include "run/postpone_request.h"

#include <unistd.h>

#include <chrono>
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
bool requestSpent = false;
// The file is looked for every 32 shoes and at most every 0.1 s: a look costs a system call, which
// at hundreds of thousands of shoes a second would take a share of the run, and the user who sent
// the signal does not notice a tenth of a second.
constexpr unsigned kShoesBetweenChecks = 32;
constexpr auto kTimeBetweenLooks = std::chrono::milliseconds(100);
unsigned shoesSinceCheck = 0;
std::chrono::steady_clock::time_point lastLook;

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
  requestSpent = false;
  shoesSinceCheck = kShoesBetweenChecks - 1;
  lastLook = std::chrono::steady_clock::now() - kTimeBetweenLooks;
}

void PollPostponeRequest() {
  if (requestPath.empty() || requestSpent || ++shoesSinceCheck < kShoesBetweenChecks) return;
  shoesSinceCheck = 0;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook < kTimeBetweenLooks) return;
  lastLook = now;
  // The path is the front end's own, taken as it is: no search for another letter case.
  if (::access(requestPath.c_str(), F_OK) == 0) PostponeAsAsked();
}
