// Step 3 of a run: the engine in the working directory, owning the terminal while it runs.
#include <signal.h>

#include <cstdio>

#include "command_line.h"
#include "progress_file.h"
#include "run_steps.h"

std::string StartEngine(const Options& opt, const RunPlan& plan, EngineRun& run) {
  std::vector<std::string> params = {kIniName, plan.reportsAbs + "/", plan.postponeAbs + "/"};
  if (opt.resume) {
    params.push_back(opt.resumeNumber);
    params.push_back(opt.resumeName);
  }
  // What the postpone directory held before, to tell afterwards which postponed file the engine
  // wrote (the report's own name comes from the engine).
  run.postponeBefore = TakeSnapshot(plan.postponeAbs);
  std::fflush(stdout);
  {
    TerminalGuard terminal;
    // The engine's progress file, watched for --progress-file and the progress line.
    ProgressWatch watch({JoinPath(plan.workDir, kProgressName)}, 1, ProgressLineBesideEngine());
    // The first Ctrl-C or SIGTERM passed on ends the engine at its next shoe with the report of
    // what was played; a second one abandons the run.
    run.end = RunProgram(plan.engine, params, plan.workDir, true);
  }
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
