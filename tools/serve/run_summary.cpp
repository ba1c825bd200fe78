#include "run_summary.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "simulate/launch.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The longest a summary may take (it reads one twin: milliseconds); beyond it the child is ended.
constexpr auto kSummaryTime = std::chrono::seconds(20);

// Waits for pid until the deadline; its exit status, or -1 after ending it at the deadline.
int WaitWithDeadline(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kSummaryTime;
  for (;;) {
    int raw = 0;
    const pid_t ended = ::waitpid(pid, &raw, WNOHANG);
    if (ended == pid) return StatusOfWait(raw);
    if (ended < 0) return 1;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &raw, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool SummaryOfTwin(const std::string& simulate, const std::string& twinPath, const std::string& scratchDir,
                   Json& summary, std::string& error) {
  std::error_code ec;
  fs::create_directories(scratchDir, ec);
  std::string out = JoinPath(scratchDir, "summary-XXXXXX");
  const int fd = ::mkstemp(out.data());
  if (fd < 0) {
    error = "cannot make a scratch file in the reports directory";
    return false;
  }
  ::close(fd);
  SpawnOptions how;
  how.nullInput = true;
  how.logPath = out;  // stdout and stderr: the JSON, or the message of a twin it refuses
  how.ownGroup = true;
  const pid_t pid = SpawnProcess(simulate, {"summary", twinPath, "--json"}, how, error);
  const int status = pid < 0 ? 1 : WaitWithDeadline(pid);
  bool ok = true;
  const std::string text = ReadWholeFile(out, ok);
  fs::remove(out, ec);
  if (pid < 0) return false;
  if (status == -1) {
    error = "simulate summary took longer than " + std::to_string(kSummaryTime.count()) + " s";
    return false;
  }
  summary = Json::parse(text, nullptr, false);
  if (status != 0 || summary.is_discarded() || !summary.is_object()) {
    error = text.empty() ? "simulate summary ended with status " + std::to_string(status) : text;
    while (!error.empty() && error.back() == '\n') error.pop_back();
    return false;
  }
  return true;
}
