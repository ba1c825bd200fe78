// Step 3 of a run: the engine in the working directory, owning the terminal while it runs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.h"
#include "progress_file.h"
#include "run_steps.h"

namespace {

// The running engine's request file, made by the signal handler itself (open and close are
// async-signal-safe); the path is read only while pathReady is set.
char requestPath[4096];
volatile sig_atomic_t pathReady = 0, postponeAsked = 0;
struct sigaction savedUsr1;

void MakeRequest() {
  const int fd = ::open(requestPath, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

void OnPostponeSignal(int) {
  const int saved = errno;
  postponeAsked = 1;
  if (pathReady) MakeRequest();
  errno = saved;
}

}  // namespace

PlainPostponeSignal::PlainPostponeSignal() {
  postponeAsked = 0;
  pathReady = 0;
  struct sigaction action {};
  action.sa_handler = OnPostponeSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &action, &savedUsr1);
}

PlainPostponeSignal::~PlainPostponeSignal() {
  pathReady = 0;
  ::sigaction(SIGUSR1, &savedUsr1, nullptr);
}

bool PlainPostponeSignal::Requested() { return postponeAsked != 0; }

std::string StartEngine(const Options& opt, const RunPlan& plan, EngineRun& run) {
  std::vector<std::string> params = {kIniName, plan.reportsAbs + "/", plan.postponeAbs + "/"};
  if (opt.resume) {
    params.push_back(opt.resumeNumber);
    params.push_back(opt.resumeName);
  }
  // What the postpone directory held before, to tell afterwards which postponed file the engine
  // wrote (the report's own name comes from the engine).
  run.postponeBefore = TakeSnapshot(plan.postponeAbs);
  const std::string request = JoinPath(plan.workDir, kPostponeRequestName);
  if (request.size() < sizeof requestPath) {
    std::memcpy(requestPath, request.c_str(), request.size() + 1);
    pathReady = 1;
    if (postponeAsked) MakeRequest();
  }
  std::fflush(stdout);
  {
    TerminalGuard terminal;
    // The engine's progress file, watched for --progress-file and the progress line.
    ProgressWatch watch({JoinPath(plan.workDir, kProgressName)}, 1, ProgressLineBesideEngine());
    // The first Ctrl-C or SIGTERM passed on ends the engine at its next shoe with the report of
    // what was played; a second one abandons the run.
    run.end = RunProgram(plan.engine, params, plan.workDir, true);
  }
  pathReady = 0;
  // What the engine left is kept whole whatever signal comes now; simulate ends right after.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGTERM, SIG_IGN);
  if (run.end.killedForSecond) {
    run.end.status = exit_status::kAbandoned;
    run.end.signal = 0;
  }
  if (run.end.started) return "";
  RemoveWorkDir(plan.workDir);
  return "cannot start " + plan.engine + ": " + run.end.error;
}
