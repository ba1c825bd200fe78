#include "run_shards.h"


#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "command_line.h"
#include "config/settings_record.h"
#include "cores.h"
#include "job_runner.h"
#include "launch.h"
#include "merge_command.h"
#include "progress_file.h"
#include "resume_shards.h"
#include "run_inputs_file.h"
#include "run_steps.h"
#include "settings_input.h"
#include "shard/shard_mode.h"
#include "shard/state_file.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kInputNames[] = {kSettingsName, kIniName, kTablesName, kCountsName};

// Exit statuses of a sharded run beyond 0, 1 and 2.
constexpr int kStatusPostponed = 3;
// Exit statuses of a sharded run beyond 0, 1 and 2.
constexpr int kStatusAbandoned = 4;
// Unlike an abandoned run, this one leaves a result: a report, or a single shard's state, with the
// shoes played so far.
constexpr int kStatusEndedEarly = 5;

// Pads to at least three digits, so 7 gives "007"; 1000 keeps its four.
std::string Padded(std::uint32_t index) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", index);
  return text;
}

}  // namespace

// The command that reruns shard index alone: simulate's own arguments without --jobs, --shards and
// --state-dir, then --shard and --state.
std::string RerunCommand(const ShardPlan& plan, std::uint32_t index) {
  std::string text = "simulate";
  for (std::size_t i = 0; i < plan.args.size(); ++i) {
    const std::string& a = plan.args[i];
    if (a == "--jobs" || a == "--shards" || a == "--state-dir") {
      ++i;
      continue;
    }
    if (a.rfind("--jobs=", 0) == 0 || a.rfind("--shards=", 0) == 0 || a.rfind("--state-dir=", 0) == 0) continue;
    text += " " + a;
  }
  return text + " --shard " + std::to_string(index) + "/" + std::to_string(plan.count) + " --state " +
         StatePath(plan, index);
}

std::string WhyShardFailed(const ShardPlan& plan, const ShardOutcome& o, std::uint32_t index) {
  if (!o.started) return "could not be started: " + o.error;
  if (o.status > 128) return "was killed by signal " + std::to_string(o.status - 128);
  if (o.status != 0) return "ended with status " + std::to_string(o.status);
  if (!fs::exists(CurrentStatePath(plan, index))) return "wrote no state";
  return "";
}

int JobCount(int jobs) { return jobs > 0 ? jobs : UsableCores(); }

std::string ShardDir(const ShardPlan& plan, std::uint32_t index) { return JoinPath(plan.runDir, "shard-" + Padded(index)); }
std::string StatesDir(const ShardPlan& plan) { return plan.stateDir.empty() ? plan.runDir : plan.stateDir; }
std::string StatePath(const ShardPlan& plan, std::uint32_t index) {
  return JoinPath(StatesDir(plan), "shard-" + Padded(index) + ".state");
}
std::string EngineStatePath(const ShardPlan& plan, std::uint32_t index) {
  return JoinPath(plan.runDir, "shard-" + Padded(index) + ".state");
}

std::string CurrentStatePath(const ShardPlan& plan, std::uint32_t index) {
  const std::string kept = StatePath(plan, index);
  return fs::exists(kept) ? kept : EngineStatePath(plan, index);
}

std::string KeepFinishedState(const ShardPlan& plan, std::uint32_t index) {
  const std::string from = EngineStatePath(plan, index), to = StatePath(plan, index);
  if (from == to || !fs::exists(from)) return "";
  // A shard ended early by a signal has not finished: in the state directory its state would pass
  // for a whole share, and the rerun of the missing shards and their merge would give a report of
  // fewer shoes. It stays in the run directory, for the merge of what was played.
  ShardState state;
  if (!ReadStateFile(from, state).empty() || state.endedEarly) return "";
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) {  // another file system
    ec.clear();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) return "the state cannot be kept in " + plan.stateDir + ": " + ec.message();
    fs::remove(from, ec);
  }
  return "";
}

std::string PrepareStateDir(const Options& opt, ShardPlan& plan, bool mustHoldNoStates) {
  if (opt.stateDir.empty()) return "";
  std::string error;
  if (!PrepareDirectory(opt.stateDir, "state directory", plan.stateDir, error)) return error;
  if (!mustHoldNoStates) return "";
  std::error_code ec;
  std::string first;  // the first state by name, for a message that does not depend on the order read
  for (const auto& entry : fs::directory_iterator(plan.stateDir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("shard-", 0) == 0 && name.ends_with(".state") && (first.empty() || name < first)) first = name;
  }
  if (first.empty()) return "";
  return "the state directory " + opt.stateDir + " already holds " + first +
         " of another run; merge those states or name another directory";
}
std::string ProgressPath(const ShardPlan& plan, std::uint32_t index) { return JoinPath(ShardDir(plan, index), "progress"); }
std::string LogPath(const ShardPlan& plan, std::uint32_t index) { return JoinPath(ShardDir(plan, index), "console.log"); }
std::string PostponeRequestPath(const ShardPlan& plan) { return JoinPath(plan.runDir, "postpone-request"); }

namespace {
bool ResumedShard(const ShardPlan& plan, std::uint32_t index) {
  return index < plan.resumed.size() && plan.resumed[index] != 0;
}
}  // namespace

std::vector<std::string> EngineArgs(const ShardPlan& plan, std::uint32_t index) {
  const std::string dir = ShardDir(plan, index);
  std::vector<std::string> args = {kIniName, plan.reportsAbs + "/", dir + "/"};
  if (ResumedShard(plan, index)) args.insert(args.end(), {kShardPostponeNumber, "SHARD"});
  return args;
}

void SetUpShardPlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                    std::uint32_t count, ShardPlan& plan) {
  plan.opt = opt;
  plan.args = args;
  plan.count = count;
  plan.binDir = opt.binDir.empty() ? OwnDirectory(argv0) : opt.binDir;
  plan.build = opt.build;
  plan.engine = JoinPath(plan.binDir, plan.build);
}

std::string PrepareShardPlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                             std::uint32_t count, ShardPlan& plan) {
  SetUpShardPlan(opt, args, argv0, count, plan);
  if (plan.binDir.empty()) return "cannot find the directory of the engine programs; name it with --bin DIR";
  // The inputs are checked as for a single run: the settings with the command line's changes and
  // against the engine's limits, the ini variables derived from the rules unless given.
  std::vector<std::string> payoff;
  std::string error = CheckNewSimulationInputs(opt, plan.settings, plan.variables, payoff);
  if (!error.empty()) return error;
  plan.extensions = {"exitStatuses = 1"};
  plan.extensions.insert(plan.extensions.end(), payoff.begin(), payoff.end());
  // Every shard must have a shoe to play (0 is no limit).
  const LongInt maxShoes = IntegerValue(plan.settings.record.maxShoes);
  if (opt.shards <= 0 && opt.jobs >= 0 && maxShoes > 0 && std::uint32_t(maxShoes) < count)
    plan.count = count = std::uint32_t(maxShoes);  // the default number of shards: a shard a shoe
  if (maxShoes > 0 && std::uint32_t(maxShoes) < count)
    return std::to_string(count) + " shards are more than the run's " + std::to_string(maxShoes) +
           " shoes (maxShoes): every shard needs a shoe to play";

  plan.mksettings = JoinPath(plan.binDir, "mksettings");
  for (const std::string& program : {plan.engine, plan.mksettings}) {
    error = CheckProgram(program);
    if (!error.empty()) return error;
  }
  if (!PrepareDirectory(opt.reportsDir, "report directory", plan.reportsAbs, error)) return error;
  if (error = PrepareStateDir(opt, plan, true); !error.empty()) return error;
  if (!MakeWorkDir(plan.runDir, error)) return error;
  // The inputs are staged once, the record made from the settings text as the command line changed it.
  const std::string inputs = JoinPath(plan.runDir, "inputs");
  fs::create_directory(inputs);
  error = StageEngineInputs(opt, plan.settings, plan.variables, plan.mksettings, inputs);
  if (!error.empty()) return error;
  if (SizeOfFile(JoinPath(inputs, kSettingsName)) != static_cast<long long>(kSettingsRecordSize))
    return "mksettings made a settings record of the wrong size";
  // The run's inputs for the results twins of the merged report.
  const std::string runInputs = RunInputsOfSettings(opt, plan.settings, plan.variables, plan.build, error);
  if (runInputs.empty()) return error;
  return WriteWholeFile(JoinPath(inputs, kRunInputsName), runInputs, error) ? "" : error;
}

std::string PrepareShardDir(const ShardPlan& plan, std::uint32_t index, const std::string& statePath, bool endAtStart) {
  const std::string dir = ShardDir(plan, index);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create " + dir + ": " + ec.message();
  std::string error;
  for (const char* name : kInputNames)
    if (!CopyFileTo(JoinPath(JoinPath(plan.runDir, "inputs"), name), JoinPath(dir, name), error)) return error;
  std::string extensions;
  for (const std::string& line : plan.extensions) extensions += line + "\n";
  extensions += "generator = philox\nshard = " + std::to_string(index) + "/" + std::to_string(plan.count) +
                           "\nstateFile = " + statePath + "\nprogressFile = " + ProgressPath(plan, index) + "\n";
  if (endAtStart) extensions += "endAtStart = 1\n";
  if (plan.postponable) extensions += "postponeRequest = " + PostponeRequestPath(plan) + "\n";
  if (ResumedShard(plan, index))
    for (const char* name : kPostponedShardFiles)
      if (!CopyFileTo(JoinPath(PostponedShardDir(plan.resumeSource, index), name), JoinPath(dir, name), error))
        return error;
  if (!WriteWholeFile(JoinPath(dir, kExtensionsName), extensions, error)) return error;
  // A shard prepared where the inputs were not made (another MPI rank) asks for the twins alone;
  // the merge takes the inputs from the first shard's state.
  const std::string runInputs = JoinPath(JoinPath(plan.runDir, "inputs"), kRunInputsName);
  if (!fs::exists(runInputs)) return AddResultsExtensions(dir, "", error) ? "" : error;
  if (!CopyFileTo(runInputs, JoinPath(dir, kRunInputsName), error) ||
      !AddResultsExtensions(dir, std::string("runInputs = ") + kRunInputsName + "\n", error))
    return error;
  return "";
}

void RemoveRunDir(const ShardPlan& plan) {
  std::error_code ec;
  if (!plan.runDir.empty()) fs::remove_all(plan.runDir, ec);
}

namespace {

// The absolute path of --state, whose directory must exist; empty text or what is wrong.
std::string StateFileOf(const Options& opt, fs::path& state) {
  std::error_code ec;
  state = fs::absolute(opt.stateFile, ec);
  if (ec || !fs::is_directory(state.parent_path(), ec)) return "the directory of --state " + opt.stateFile + " does not exist";
  return "";
}

// The shard's engine with its console on the terminal, until it has written its state. SIGTERM
// (a batch system's time limit) or Ctrl-C ends the shard at its next shoe with the state of what
// it played; stopped tells that it was so ended.
std::string RunShardEngine(const ShardPlan& plan, const Options& opt, const ShardSpec& wanted, const fs::path& state,
                           bool& stopped) {
  std::fflush(stdout);
  StopSignals signals;
  SpawnOptions how;
  how.dir = ShardDir(plan, wanted.index);
  how.nullInput = true;
  std::string problem;
  ProgressWatch watch({ProgressPath(plan, wanted.index)}, 1, ProgressLineBesideEngine());
  const pid_t pid = SpawnProcess(plan.engine, {kIniName, plan.reportsAbs + "/", how.dir + "/"}, how, problem);
  if (pid < 0) return problem;
  const int status = WaitPassingSignals(pid);
  stopped = StopSignals::Count() > 0;
  if (status == 0 && fs::exists(state)) return "";
  return "shard " + opt.shard + " ended with status " + std::to_string(status) + "; no state was written";
}

// simulate --shard I/K --state FILE: the one shard, its console on the terminal.
int RunSingleShard(const Options& opt, const std::vector<std::string>& args, const char* argv0) {
  ShardSpec wanted;
  ParseShardSpec(opt.shard, wanted);
  ShardPlan plan;
  fs::path state;
  bool stopped = false;
  std::string problem = PrepareShardPlan(opt, args, argv0, wanted.count, plan);
  if (problem.empty()) problem = StateFileOf(opt, state);
  if (problem.empty()) problem = PrepareShardDir(plan, wanted.index, state.string(), false);
  if (problem.empty()) problem = RunShardEngine(plan, opt, wanted, state, stopped);
  if (problem.empty())
    std::printf("simulate: state of shard %s written to %s\n", opt.shard.c_str(), opt.stateFile.c_str());
  RemoveRunDir(plan);
  if (!problem.empty()) return Fail(problem);
  return stopped ? kStatusEndedEarly : 0;
}

// The shards that failed, each said with its console log; when any did, how to rerun them and
// merge (a resumed run is resumed again instead). True when every shard left its state.
bool AllShardsDone(const Options& opt, const ShardPlan& plan, const JobsResult& jobs) {
  std::vector<std::uint32_t> failed;
  for (std::uint32_t i = 0; i < plan.count; ++i) {
    if (!plan.resumeSource.empty() && !jobs.outcomes[i].started && fs::exists(StatePath(plan, i))) continue;
    const std::string why = WhyShardFailed(plan, jobs.outcomes[i], i);
    if (why.empty()) continue;
    failed.push_back(i);
    std::fprintf(stderr, "simulate: shard %u/%u (%s) %s; its console log is %s\n", i, plan.count, plan.build.c_str(),
                 why.c_str(), LogPath(plan, i).c_str());
    NoteRunMessage("shard " + std::to_string(i) + "/" + std::to_string(plan.count) + " " + why +
                   "; no report was written");
  }
  if (failed.empty()) return true;
  if (!plan.resumeSource.empty()) {
    std::fprintf(stderr, "simulate: no report was written; the postponed run is kept as it was in %s: resume it "
                 "again with: simulate --resume-shards %s\n", opt.resumeShards.c_str(), opt.resumeShards.c_str());
    return false;
  }
  std::fprintf(stderr, "simulate: no report was written; the states of the other shards are kept in %s\n",
               StatesDir(plan).c_str());
  for (const std::uint32_t i : failed)
    std::fprintf(stderr, "simulate: rerun shard %u with: %s\n", i, RerunCommand(plan, i).c_str());
  std::fprintf(stderr, "simulate: then merge with: simulate merge --reports %s %s\n", opt.reportsDir.c_str(),
               JoinPath(StatesDir(plan), "shard-*.state").c_str());
  return false;
}

// The shards' states merged into the report; the states are kept when the merge fails.
int MergeShards(const Options& opt, const ShardPlan& plan) {
  std::vector<std::string> states;
  for (std::uint32_t i = 0; i < plan.count; ++i) states.push_back(CurrentStatePath(plan, i));
  const int status =
      MergeStates(plan.engine, opt.reportsDir, plan.reportsAbs, states, JoinPath(plan.runDir, "merge.log"), opt.figures, true);
  if (status == 0) return 0;
  std::fprintf(stderr, "simulate: the states are kept in %s; the merge's console log is %s\n", StatesDir(plan).c_str(),
               JoinPath(plan.runDir, "merge.log").c_str());
  return 1;
}

bool EveryShardFinished(const ShardPlan& plan) {
  for (std::uint32_t i = 0; i < plan.count; ++i)
    if (!fs::exists(StatePath(plan, i))) return false;
  return true;
}

}  // namespace

int FinishShardedRun(const Options& opt, ShardPlan& plan, const JobsResult& jobsResult) {
  if (jobsResult.abandoned) {
    RemoveRunDir(plan);
    std::fprintf(stderr, "simulate: the run was abandoned; no report was written%s%s\n",
                 plan.resumeSource.empty() ? "" : "; the postponed run is kept in ", opt.resumeShards.c_str());
    return kStatusAbandoned;
  }
  if (jobsResult.postponed && !EveryShardFinished(plan)) {
    const int status = PostponeShardedRun(opt, plan, jobsResult);
    if (status == kStatusPostponed) RemoveRunDir(plan);
    return status;
  }
  if (!AllShardsDone(opt, plan, jobsResult)) return 1;
  if (MergeShards(opt, plan) != 0) return 1;
  RemoveRunDir(plan);
  // Like a resumed postponed file, the postponed run is spent once its report is written.
  if (!plan.resumeSource.empty()) RetirePostponedRun(plan.resumeSource);
  if (!plan.stateDir.empty()) std::printf("simulate: the shards' states are kept in %s\n", opt.stateDir.c_str());
  if (jobsResult.stopped) {
    std::fprintf(stderr, "simulate: the run was ended early; the report holds the shoes played\n");
    return kStatusEndedEarly;
  }
  return 0;
}

int RunShardedSimulation(const Options& opt, const std::vector<std::string>& args, const char* argv0) {
  if (!opt.shard.empty()) return RunSingleShard(opt, args, argv0);
  // SIGUSR1 asks for the postponement from now on; its default would end simulate.
  PostponeSignal postponeSignal;
  if (!opt.resumeShards.empty()) return ResumeShardedSimulation(opt, args, argv0);
  const int jobs = JobCount(opt.jobs < 0 ? 0 : opt.jobs);
  const std::uint32_t count = opt.shards > 0 ? std::uint32_t(opt.shards) : kDefaultShards;
  ShardPlan plan;
  plan.jobs = jobs;
  std::string problem = PrepareShardPlan(opt, args, argv0, count, plan);
  if (problem.empty()) problem = PreparePostponement(opt, plan);
  if (!problem.empty()) {
    RemoveRunDir(plan);
    return Fail(problem + "; the engine was not started");
  }
  // The handlers stay for the merge too: a late second Ctrl-C then leaves the report whole.
  StopSignals signals;
  JobsResult jobsResult;
  {
    // The shards' progress files for --progress-file; RunJobs shows the progress line.
    std::vector<std::string> sources;
    for (std::uint32_t i = 0; i < plan.count; ++i) sources.push_back(ProgressPath(plan, i));
    ProgressWatch watch(sources, plan.count, false);
    jobsResult = RunJobs(plan, jobs, true);
  }
  return FinishShardedRun(opt, plan, jobsResult);
}
