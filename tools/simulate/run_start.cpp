// Step 3 of a run: the engine in the working directory, owning the terminal while it runs.
#include <cstdio>

#include "run_steps.h"

std::string StartEngine(const Options& opt, const RunPlan& plan, EngineRun& run) {
  std::vector<std::string> params = {kIniName, plan.reportsAbs + "/", plan.postponeAbs + "/"};
  if (opt.resume) {
    params.push_back(opt.resumeNumber);
    params.push_back(opt.resumeName);
  }
  // What the directories held before, to tell afterwards which files the engine wrote.
  run.reportsBefore = TakeSnapshot(plan.reportsAbs);
  run.postponeBefore = TakeSnapshot(plan.postponeAbs);
  std::fflush(stdout);
  {
    TerminalGuard terminal;
    run.end = RunProgram(plan.engine, params, plan.workDir);
  }
  if (run.end.started) return "";
  RemoveWorkDir(plan.workDir);
  return "cannot start " + plan.engine + ": " + run.end.error;
}
