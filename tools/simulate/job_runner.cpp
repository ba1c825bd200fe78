/*
 * Starts engine processes by fork and exec and supervises them by polling, without threads.
 * SpawnProcess learns through a pipe whether the exec worked; the pid it returns goes to one of
 * the two waiting functions, or into the table of running shards that RunJobs reaps itself. The
 * signal handler does nothing but raise a counter, which a StopSignals object zeroes when it is
 * made and the polling loops compare with the count they last acted on. That object must be alive
 * before the shards start, or a Ctrl-C is not counted.
 */
#include "job_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "progress.h"

namespace {

// Written in the handler and read by the polling loops, hence volatile and sig_atomic_t.
volatile sig_atomic_t signalCount = 0;

void OnStopSignal(int) {
  // The cap keeps the counter from overflowing; RunJobs needs to tell apart no signal, one, and
  // more than one.
  if (signalCount < 100) signalCount = signalCount + 1;
}

// The handling in force before StopSignals, for its destructor to put back. There is one set for
// the whole process, so two StopSignals objects must not overlap.
struct sigaction savedInt, savedTerm, savedHup;

}  // namespace

StopSignals::StopSignals() {
  signalCount = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &savedInt);
  ::sigaction(SIGTERM, &action, &savedTerm);
  ::sigaction(SIGHUP, &action, &savedHup);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGTERM, &savedTerm, nullptr);
  ::sigaction(SIGHUP, &savedHup, nullptr);
}

int StopSignals::Count() { return signalCount; }

pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                   const std::string& logPath, bool keepStderr, bool ownGroup, std::string& error) {
  std::vector<std::string> words = {path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, which must not change or go away before the exec.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) {
    error = std::strerror(errno);
    return -1;
  }
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (pid == 0) {
    // The child: only async-signal-safe calls; an error number goes back through the pipe.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // Until this reset the child still has the parent's handlers, and a signal ignored by the
    // parent would stay ignored across the exec.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(sig, &dfl, nullptr);
    if (ownGroup) ::setpgid(0, 0);
    int err = 0;
    // A process in a group of its own is in the background of the terminal, where reading from it
    // would stop the process.
    const int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
    if (!logPath.empty()) {
      const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out < 0) err = errno;
      else {
        ::dup2(out, 1);
        if (!keepStderr) ::dup2(out, 2);
      }
    }
    // Each step runs only while err is 0, so the parent is told the first failure.
    if (err == 0 && !dir.empty() && ::chdir(dir.c_str()) != 0) err = errno;
    if (err == 0) {
      ::execv(path.c_str(), argv.data());
      err = errno;
    }
    [[maybe_unused]] ssize_t n = ::write(fds[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(fds[1]);
  int childErr = 0;
  ssize_t got;
  // A successful exec closes the child's write end, so the read gives 0 bytes; a failure gives one
  // whole int. The parent's own write end had to be closed first, or the read would never see the
  // end.
  do {
    got = ::read(fds[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(fds[0]);
  if (got == sizeof childErr) {
    // The child has exited with 127; waiting for it here leaves no zombie.
    WaitProcess(pid);
    error = std::strerror(childErr);
    return -1;
  }
  return pid;
}

namespace {

// Follows the shell's convention: exit 3 gives 3, an end by SIGKILL (9) gives 137.
int StatusOf(int raw) {
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return 1;
}

}  // namespace

int WaitProcess(pid_t pid) {
  int raw = 0;
  pid_t got;
  do {
    got = ::waitpid(pid, &raw, 0);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? 1 : StatusOf(raw);
}

int WaitPassingSignals(pid_t pid) {
  int passed = 0;
  for (;;) {
    int raw = 0;
    // Does not block, so that the signal count is looked at between two polls, every 20 ms.
    const pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) return StatusOf(raw);
    if (got < 0 && errno != EINTR) return 1;
    if (StopSignals::Count() > passed) {
      // Signals that arrive within one pause are passed on as a single SIGTERM.
      passed = StopSignals::Count();
      ::kill(pid, SIGTERM);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

JobsResult RunJobs(const ShardPlan& plan, int jobs, bool showProgress, const std::vector<std::uint32_t>& indices) {
  JobsResult result;
  // Sized for the whole plan even when indices names a few shards; the others keep started false
  // and status -1.
  result.outcomes.resize(plan.count);
  std::vector<std::uint32_t> order = indices;
  if (order.empty())
    for (std::uint32_t i = 0; i < plan.count; ++i) order.push_back(i);
  std::map<pid_t, std::uint32_t> running;
  std::size_t next = 0;
  int signalsSeen = 0;
  const bool terminal = ::isatty(2) != 0;
  const auto interval = terminal ? std::chrono::milliseconds(250) : std::chrono::milliseconds(10000);
  const auto start = std::chrono::steady_clock::now();
  auto lastLine = start;
  bool lineShown = false;
  auto showLine = [&](bool final) {
    if (!showProgress) return;
    std::vector<ShardProgress> shards;
    for (std::uint32_t i = 0; i < plan.count; ++i) shards.push_back(ReadProgress(ProgressPath(plan, i)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string line = ProgressLine(shards, plan.count, seconds);
    if (terminal)
      std::fprintf(stderr, "\r%s\x1b[K%s", line.c_str(), final ? "\n" : "");
    else
      std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    lineShown = true;
  };

  for (;;) {
    const int signals = StopSignals::Count();
    if (signals > signalsSeen) {
      signalsSeen = signals;
      // Two signals within one pause make the count jump from 0 to 2, which goes straight to
      // abandoning.
      if (signals == 1) {
        result.stopped = true;
        for (const auto& [pid, index] : running) ::kill(pid, SIGTERM);
      } else {
        result.abandoned = true;
        for (const auto& [pid, index] : running) ::kill(pid, SIGKILL);
      }
    }
    // Goes on after a first signal, so that the remaining shards still leave their states; only
    // abandoning stops new starts.
    while (!result.abandoned && running.size() < std::size_t(jobs) && next < order.size()) {
      const std::uint32_t index = order[next++];
      ShardOutcome& outcome = result.outcomes[index];
      // A shard not begun when the user stopped the run ends at its first shoe, so that the set
      // of states is complete.
      outcome.error = PrepareShardDir(plan, index, StatePath(plan, index), result.stopped);
      if (!outcome.error.empty()) continue;
      const pid_t pid = SpawnProcess(plan.engine, {"KVT_SC.INI", plan.reportsAbs + "/", ShardDir(plan, index) + "/"},
                                     ShardDir(plan, index), LogPath(plan, index), false, true, outcome.error);
      if (pid < 0) continue;
      outcome.started = true;
      running[pid] = index;
    }
    // After abandoning, the loop still runs until the killed shards are reaped.
    if (running.empty() && (next >= order.size() || result.abandoned)) break;
    int raw = 0;
    const pid_t done = ::waitpid(-1, &raw, WNOHANG);
    if (done > 0) {
      auto it = running.find(done);
      if (it != running.end()) {
        result.outcomes[it->second].status = StatusOf(raw);
        running.erase(it);
      }
      // Skips the pause, so a free place is filled at once.
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto now = std::chrono::steady_clock::now();
    if (now - lastLine >= interval) {
      lastLine = now;
      showLine(false);
    }
  }
  if (showProgress && !result.abandoned) showLine(true);
  else if (lineShown && terminal) std::fputc('\n', stderr);
  return result;
}
