#include "job_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

#include "launch.h"
#include "progress.h"
#include "progress_file.h"
#include "run_steps.h"
#include "work_dir.h"

namespace {

StopCounter signalCount;

void OnStopSignal(int) { signalCount.Count(); }

// The handling in force before StopSignals, for its destructor to put back. There is one set for
// the whole process, so two StopSignals objects must not overlap.
struct sigaction savedInt, savedTerm, savedHup;

volatile sig_atomic_t postponeAsked = 0;
struct sigaction savedUsr1;

void OnPostponeSignal(int) { postponeAsked = 1; }

// The request file that every shard of the plan looks for; a run that cannot make it says so, and
// its shards play on.
void AskShardsToPostpone(const ShardPlan& plan) {
  std::string error;
  if (!WriteWholeFile(PostponeRequestPath(plan), "postpone\n", error))
    std::fprintf(stderr, "\nsimulate: the run cannot be postponed: %s\n", error.c_str());
}

// The wait loops sleep until a child ends or a short time has passed, whichever comes first: SIGCHLD
// writes a byte into a pipe that poll watches, so that a shard's end starts the next shard (or the
// merge) at once, and a child that ends between the loop's waitpid and its poll is not missed.
int childPipe[2] = {-1, -1};

void OnChildEnd(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(childPipe[1], &byte, 1);
  errno = saved;
}

class ChildEnds {
 public:
  ChildEnds() {
    if (childPipe[0] < 0 && ::pipe2(childPipe, O_CLOEXEC | O_NONBLOCK) != 0) childPipe[0] = childPipe[1] = -1;
    if (childPipe[0] < 0) return;
    struct sigaction action {};
    action.sa_handler = OnChildEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    installed_ = ::sigaction(SIGCHLD, &action, &saved_) == 0;
  }
  ~ChildEnds() {
    if (installed_) ::sigaction(SIGCHLD, &saved_, nullptr);
  }
  ChildEnds(const ChildEnds&) = delete;
  ChildEnds& operator=(const ChildEnds&) = delete;

  // Returns when a child has ended since the last call, a signal came, or the time has passed.
  void WaitUpTo(std::chrono::milliseconds most) {
    if (!installed_) {
      std::this_thread::sleep_for(most);
      return;
    }
    struct pollfd p {};
    p.fd = childPipe[0];
    p.events = POLLIN;
    if (::poll(&p, 1, int(most.count())) > 0) {
      char drain[64];
      while (::read(childPipe[0], drain, sizeof drain) > 0) {
      }
    }
  }

 private:
  bool installed_ = false;
  struct sigaction saved_ {};
};

constexpr auto kLongestWait = std::chrono::milliseconds(20);

}  // namespace

PostponeSignal::PostponeSignal() {
  postponeAsked = 0;
  struct sigaction action {};
  action.sa_handler = OnPostponeSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR1, &action, &savedUsr1);
}

PostponeSignal::~PostponeSignal() { ::sigaction(SIGUSR1, &savedUsr1, nullptr); }

bool PostponeSignal::Requested() { return postponeAsked != 0; }

StopSignals::StopSignals() {
  signalCount = StopCounter{};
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

int StopSignals::Count() { return signalCount.count; }

int WaitPassingSignals(pid_t pid) {
  ChildEnds ends;
  int passed = 0;
  for (;;) {
    int raw = 0;
    const pid_t got = ::waitpid(pid, &raw, WNOHANG);
    if (got == pid) return StatusOfWait(raw);
    if (got < 0 && errno != EINTR) return 1;
    if (StopSignals::Count() > passed) {
      passed = StopSignals::Count();
      ::kill(pid, SIGTERM);
    }
    ends.WaitUpTo(kLongestWait);
  }
}

JobsResult RunJobs(const ShardPlan& plan, int jobs, bool showProgress, const std::vector<std::uint32_t>& indices) {
  JobsResult result;
  result.outcomes.resize(plan.count);
  std::vector<std::uint32_t> order = indices;
  if (order.empty())
    for (std::uint32_t i = 0; i < plan.count; ++i) order.push_back(i);
  // The shards' progress files summed into the file of --progress-file, when one is asked for.
  std::optional<ProgressWatch> watch;
  if (showProgress && ProgressFileActive()) {
    std::vector<std::string> sources;
    for (std::uint32_t i = 0; i < plan.count; ++i) sources.push_back(ProgressPath(plan, i));
    watch.emplace(sources, plan.count, false);
  }
  ChildEnds ends;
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
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (plan.postponable && !result.postponed && !result.abandoned &&
        (PostponeSignal::Requested() || (plan.postponeAfter > 0 && elapsed >= plan.postponeAfter))) {
      result.postponed = true;
      AskShardsToPostpone(plan);
    }
    const int signals = StopSignals::Count();
    if (signals > signalsSeen) {
      signalsSeen = signals;
      if (signals == 1) {
        result.stopped = true;
        for (const auto& [pid, index] : running) ::kill(pid, SIGTERM);
      } else {
        result.abandoned = true;
        for (const auto& [pid, index] : running) ::kill(pid, SIGKILL);
      }
    }
    // A postponed run begins no more shards: they are left to its resume.
    while (!result.abandoned && !result.postponed && running.size() < std::size_t(jobs) && next < order.size()) {
      const std::uint32_t index = order[next++];
      ShardOutcome& outcome = result.outcomes[index];
      // A shard not begun when the user stopped the run ends at its first shoe, so that the set
      // of states is complete.
      outcome.error = PrepareShardDir(plan, index, EngineStatePath(plan, index), result.stopped);
      if (!outcome.error.empty()) continue;
      SpawnOptions how;
      how.dir = ShardDir(plan, index);
      how.nullInput = true;
      how.logPath = LogPath(plan, index);
      how.ownGroup = true;
      how.endSignalsHeld = true;  // a stop at the shard's very start ends it at its first shoe
      const pid_t pid = SpawnProcess(plan.engine, EngineArgs(plan, index), how, outcome.error);
      if (pid < 0) continue;
      outcome.started = true;
      running[pid] = index;
    }
    if (running.empty() && (next >= order.size() || result.abandoned || result.postponed)) break;
    int raw = 0;
    const pid_t done = ::waitpid(-1, &raw, WNOHANG);
    if (done > 0) {
      auto it = running.find(done);
      if (it != running.end()) {
        ShardOutcome& outcome = result.outcomes[it->second];
        outcome.status = StatusOfWait(raw);
        if (outcome.status == 0) {
          const std::string problem = KeepFinishedState(plan, it->second);
          if (!problem.empty()) std::fprintf(stderr, "\nsimulate: shard %u: %s\n", it->second, problem.c_str());
        }
        running.erase(it);
      }
      continue;
    }
    ends.WaitUpTo(kLongestWait);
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
