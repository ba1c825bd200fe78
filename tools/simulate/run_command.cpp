#include "run_command.h"

#include <optional>

#include "command_line.h"
#include "options.h"
#include "progress_file.h"
#include "run_shards.h"
#include "run_steps.h"

namespace {

int RunPlainSimulation(const Options& opt, const char* argv0) {
  // From the start, so that a SIGUSR1 while the inputs are checked postpones the run as soon as
  // the engine can, rather than ending simulate.
  PlainPostponeSignal postponeSignal;
  RunPlan plan;
  if (const std::string problem = CheckRunInputs(opt, argv0, plan); !problem.empty()) return Fail(problem);
  if (const std::string problem = StageWorkDir(opt, plan); !problem.empty()) return Fail(problem);
  EngineRun run;
  if (const std::string problem = StartEngine(opt, plan, run); !problem.empty()) return Fail(problem);
  return KeepResults(opt, plan, run);
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, const char* argv0) {
  Options opt;
  if (const int status = ParseRunOptions(args, opt); status >= 0) return status;
  if (!opt.progressFile.empty())
    if (const std::string problem = StartProgressFile(opt.progressFile); !problem.empty()) return Fail(problem);
  int status = 0;
  {
    // The file is rewritten between the engines' runs too (mksettings, the merge).
    std::optional<ProgressWatch> heartbeat;
    if (!opt.progressFile.empty()) heartbeat.emplace(std::vector<std::string>{}, 1, false);
    status = opt.Sharded() ? RunShardedSimulation(opt, args, argv0) : RunPlainSimulation(opt, argv0);
  }
  FinishProgressFile(status);
  return status;
}
