// The sweeper of sweeper.h: a process of its own that outlives the one that started it.
#include "sweeper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

#include "shard/state_file.h"

namespace fs = std::filesystem;

namespace {

int toSweeper = -1;  // the write end of the pipe; -1 without a sweeper

// How long the sweeper waits for the processes working in a directory before it removes it (under
// kUnlessNeeded: before it leaves it, still worked in).
constexpr auto kWaitForWorkers = std::chrono::seconds(30);

void Tell(char what, const std::string& dir) {
  if (toSweeper < 0) return;
  const std::string line = what + dir + "\n";
  // One short write: lines of different calls never interleave.
  [[maybe_unused]] const ssize_t written = ::write(toSweeper, line.data(), line.size());
}

bool Inside(const fs::path& path, const std::string& dir) {
  const std::string text = path.string();
  return text == dir || (text.size() > dir.size() && text.compare(0, dir.size(), dir) == 0 && text[dir.size()] == '/');
}

// True while a process has its working directory in dir (an engine that has not ended yet).
bool Worked(const std::string& dir) {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path cwd = fs::read_symlink(it->path() / "cwd", linkError);
    if (!linkError && Inside(cwd, dir)) return true;
  }
  return false;
}

// Under kUnlessNeeded a directory still worked in when the wait is over stays (an engine stopped
// by SIGSTOP may yet write its report there), and so does one that holds what the user may need.
void Sweep(const std::set<std::string>& dirs, SweepRule rule) {
  const auto until = std::chrono::steady_clock::now() + kWaitForWorkers;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) continue;
    while (Worked(dir) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (rule == SweepRule::kUnlessNeeded && (Worked(dir) || HoldsWhatTheUserMayNeed(dir))) continue;
    fs::remove_all(dir, ec);
  }
}

bool StartsWith(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The end of the process by its own exit (not by a signal): the sweeper then leaves everything.
void TellOwnEnd() {
  if (toSweeper < 0) return;
  [[maybe_unused]] const ssize_t written = ::write(toSweeper, ".\n", 2);
}

// The sweeper's life: away from the starter's group, signals and files, it reads the directories
// until the pipe closes, then sweeps those not kept (under kUnlessNeeded, only when the starter
// did not end by itself).
[[noreturn]] void RunSweeper(int fromRank, SweepRule rule) {
  ::setpgid(0, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_IGN);
  // Holding the rank's output open would keep mpirun waiting for it.
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != fromRank) ::close(fd);
  std::set<std::string> dirs;
  bool ownEnd = false;
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fromRank, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, std::size_t(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string dir = pending.substr(1, end - 1);
      if (pending[0] == '+') dirs.insert(dir);
      else if (pending[0] == '-') dirs.erase(dir);
      else if (pending[0] == '.') ownEnd = true;
    }
  }
  if (!(rule == SweepRule::kUnlessNeeded && ownEnd)) Sweep(dirs, rule);
  ::_exit(0);
}

}  // namespace

void StartSweeper(SweepRule rule) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // no sweeper: the program still removes what it can
  // Two forks, the middle process ending at once: the sweeper is no child of this process, which
  // then waits only for the programs it starts (and a search for its children finds only those).
  const pid_t middle = ::fork();
  if (middle == 0) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[1]);
      RunSweeper(ends[0], rule);
    }
    ::_exit(pid < 0 ? 1 : 0);
  }
  ::close(ends[0]);
  int raw = 0;
  pid_t got = -1;
  while (middle > 0 && (got = ::waitpid(middle, &raw, 0)) < 0 && errno == EINTR) {
  }
  if (middle <= 0 || got != middle || !WIFEXITED(raw) || WEXITSTATUS(raw) != 0) {
    ::close(ends[1]);
    return;
  }
  toSweeper = ends[1];
  if (rule == SweepRule::kUnlessNeeded) std::atexit(TellOwnEnd);
}

bool HoldsWhatTheUserMayNeed(const std::string& dir) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (StartsWith(name, "REPORT.TMP") || EndsWith(name, ".partial") || StartsWith(name, "POSTPONE.") ||
        StartsWith(name, "START."))
      return true;
    if (EndsWith(name, ".state") && it->is_regular_file(ec)) {
      ShardState state;
      if (!ReadStateFile(it->path().string(), state).empty() || !state.endedEarly) return true;
    }
  }
  // A directory that cannot be read through is kept.
  return bool(ec);
}

void RemoveAtEnd(const std::string& dir) { Tell('+', dir); }
void KeepAtEnd(const std::string& dir) { Tell('-', dir); }
