#include "sweeper.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

int toSweeper = -1;  // the write end of the pipe; -1 without a sweeper

// How long the sweeper waits for the processes working in a directory before it removes it.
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

void Sweep(const std::set<std::string>& dirs) {
  const auto until = std::chrono::steady_clock::now() + kWaitForWorkers;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) continue;
    while (Worked(dir) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    fs::remove_all(dir, ec);
  }
}

// The sweeper's life: away from the rank's group, signals and files, it reads the directories
// until the pipe closes, then sweeps those not kept.
[[noreturn]] void RunSweeper(int fromRank) {
  ::setpgid(0, 0);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_IGN);
  // Holding the rank's output open would keep mpirun waiting for it.
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  for (int fd = 3; fd < 1024; ++fd)
    if (fd != fromRank) ::close(fd);
  std::set<std::string> dirs;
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
      else dirs.erase(dir);
    }
  }
  Sweep(dirs);
  ::_exit(0);
}

}  // namespace

void StartSweeper() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;  // no sweeper: the rank still removes what it can
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[1]);
    RunSweeper(ends[0]);
  }
  ::close(ends[0]);
  if (pid < 0) {
    ::close(ends[1]);
    return;
  }
  toSweeper = ends[1];
}

void RemoveAtEnd(const std::string& dir) { Tell('+', dir); }
void KeepAtEnd(const std::string& dir) { Tell('-', dir); }
