// simulate-mpi: simulate --shards K over MPI ranks. Rank 0 checks the inputs and stages them; the
// staged inputs go to every rank, so the ranks need not share a file system. Rank r runs shards
// r, r + P, r + 2P, ... as engine processes exactly as simulate does, and sends each state file's
// bytes to rank 0, which writes them into its run directory and merges them into the report.
// Every rank's run directory goes when the rank ends, killed or not (the sweeper), unless it holds
// the states of a failed run without --state-dir.
#include <mpi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "simulate/command_line.h"
#include "simulate/job_runner.h"
#include "simulate/merge_command.h"
#include "simulate/options.h"
#include "simulate/run_inputs_file.h"
#include "simulate/run_shards.h"
#include "simulate/run_steps.h"
#include "simulate/sweeper.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;

namespace {

// The run's inputs for the results twins (RunInputs.$$$) travel with the engine's inputs.
constexpr const char* kInputNames[] = {kSettingsName, kIniName, kTablesName, kCountsName, kRunInputsName};
constexpr int kTagLength = 1, kTagBytes = 2;

struct Ranks {
  int rank = 0, count = 1;
  bool Root() const { return rank == 0; }
};

std::string ReadBytes(const std::string& path) {
  bool ok = true;
  return ReadWholeFile(path, ok);
}

// Sends a text from rank 0 to every rank.
void Broadcast(std::string& text, const Ranks& ranks) {
  std::uint64_t size = text.size();
  MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  if (!ranks.Root()) text.resize(size);
  if (size > 0) MPI_Bcast(text.data(), int(size), MPI_BYTE, 0, MPI_COMM_WORLD);
}

int Finish(int status) {
  MPI_Finalize();
  return status;
}

// Rank 0 checks the command line and reports what is wrong; the others parse it once it is good.
// Returns -1 when the run goes on, otherwise the status every rank exits with.
int ParseOnEveryRank(const std::vector<std::string>& args, const Ranks& ranks, Options& opt) {
  int status = -1;
  if (ranks.Root()) {
    status = ParseRunOptions(args, opt, "simulate-mpi");
    if (status < 0 && (opt.resume || !opt.shard.empty() || opt.jobs >= 0 || !opt.resumeShards.empty() ||
                       opt.postponeAfter > 0 || !opt.postponeShardsDir.empty()))
      status = BadCommandLine("simulate-mpi", "simulate-mpi runs --shards K over the ranks; it takes no --resume, --shard, "
                                              "--jobs, --resume-shards or postponement (--postpone-after, --postpone-dir)");
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (status < 0 && !ranks.Root()) ParseRunOptions(args, opt, "simulate-mpi");
  return status;
}

// Stage: rank 0 checks the inputs and stages them as simulate does; every rank learns the verdict.
std::string StageOnRoot(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                        std::uint32_t count, const Ranks& ranks, ShardPlan& plan) {
  std::string problem;
  if (ranks.Root()) problem = PrepareShardPlan(opt, args, argv0, count, plan);
  if (!plan.runDir.empty()) RemoveAtEnd(plan.runDir);
  Broadcast(problem, ranks);
  return problem;
}

// The plan of a rank other than 0, about to receive the staged inputs in a run directory of its own.
std::string MakeRankPlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                         std::uint32_t count, ShardPlan& plan) {
  SetUpShardPlan(opt, args, argv0, count, plan);
  std::string problem;
  if (!MakeWorkDir(plan.runDir, problem)) return problem;
  RemoveAtEnd(plan.runDir);
  // Rank 0 found the state directory free; on a shared file system this rank's shards go there too.
  if (problem = PrepareStateDir(opt, plan, false); !problem.empty()) return problem;
  plan.reportsAbs = plan.runDir;
  fs::create_directory(JoinPath(plan.runDir, "inputs"));
  return "";
}

// Broadcast: the staged inputs and the extension lines of every shard go from rank 0 to the other
// ranks, so that all ranks' shards have the same inputs. What went wrong on this rank, or an empty
// text.
std::string BroadcastInputs(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                            std::uint32_t count, const Ranks& ranks, ShardPlan& plan) {
  std::string problem;
  for (const char* name : kInputNames) {
    std::string bytes;
    if (ranks.Root()) bytes = ReadBytes(JoinPath(JoinPath(plan.runDir, "inputs"), name));
    Broadcast(bytes, ranks);
    if (ranks.Root() || !problem.empty()) continue;
    if (plan.runDir.empty() && !(problem = MakeRankPlan(opt, args, argv0, count, plan)).empty()) continue;
    WriteWholeFile(JoinPath(JoinPath(plan.runDir, "inputs"), name), bytes, problem);
  }
  std::string extensionLines;
  for (const std::string& line : plan.extensions) extensionLines += line + "\n";
  Broadcast(extensionLines, ranks);
  if (!ranks.Root()) {
    plan.extensions.clear();
    for (std::size_t at = 0, end; (end = extensionLines.find('\n', at)) != std::string::npos; at = end + 1)
      plan.extensions.push_back(extensionLines.substr(at, end - at));
  }
  return problem;
}

// Run this rank's shards: r, r + P, r + 2P, ..., one at a time, unless staging failed here.
JobsResult RunThisRanksShards(const ShardPlan& plan, std::uint32_t count, const Ranks& ranks,
                              const std::string& problem) {
  std::vector<std::uint32_t> mine;
  for (std::uint32_t s = std::uint32_t(ranks.rank); s < count; s += std::uint32_t(ranks.count)) mine.push_back(s);
  JobsResult jobs;
  if (problem.empty()) {
    StopSignals signals;
    jobs = RunJobs(plan, 1, false, mine);
  }
  return jobs;
}

// Every rank sends rank 0 the bytes of each of its states (an empty text for a shard that failed),
// with why it failed; rank 0 writes them into its run directory. Returns, on rank 0, the shards
// that failed.
std::vector<std::uint32_t> GatherStates(const ShardPlan& plan, std::uint32_t count, const Ranks& ranks,
                                        const JobsResult& jobs, std::string problem) {
  std::vector<std::uint32_t> failures;
  for (std::uint32_t s = 0; s < count; ++s) {
    const int owner = int(s % std::uint32_t(ranks.count));
    if (ranks.rank == owner) {
      std::string why = !problem.empty() ? problem : WhyShardFailed(plan, jobs.outcomes[s], s);
      std::string bytes = why.empty() ? ReadBytes(CurrentStatePath(plan, s)) : "";
      if (why.empty() && bytes.empty()) why = "its state file cannot be read";
      if (owner != 0) {
        std::uint64_t sizes[2] = {bytes.size(), why.size()};
        MPI_Send(sizes, 2, MPI_UINT64_T, 0, kTagLength, MPI_COMM_WORLD);
        if (!bytes.empty()) MPI_Send(bytes.data(), int(bytes.size()), MPI_BYTE, 0, kTagBytes, MPI_COMM_WORLD);
        if (!why.empty()) MPI_Send(why.data(), int(why.size()), MPI_BYTE, 0, kTagBytes, MPI_COMM_WORLD);
      } else if (!why.empty()) {
        std::fprintf(stderr, "simulate-mpi: shard %u/%u on rank 0 %s\n", s, count, why.c_str());
        failures.push_back(s);
      }
    } else if (ranks.Root()) {
      std::uint64_t sizes[2] = {0, 0};
      MPI_Recv(sizes, 2, MPI_UINT64_T, owner, kTagLength, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      std::string bytes(sizes[0], '\0'), why(sizes[1], '\0');
      if (sizes[0] > 0) MPI_Recv(bytes.data(), int(sizes[0]), MPI_BYTE, owner, kTagBytes, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (sizes[1] > 0) MPI_Recv(why.data(), int(sizes[1]), MPI_BYTE, owner, kTagBytes, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (!why.empty()) {
        std::fprintf(stderr, "simulate-mpi: shard %u/%u on rank %d %s\n", s, count, owner, why.c_str());
        failures.push_back(s);
      } else if (!WriteWholeFile(EngineStatePath(plan, s), bytes, problem) ||
                 !(problem = KeepFinishedState(plan, s)).empty()) {
        // Written where this rank's own engine would have written it, and kept alike.
        std::fprintf(stderr, "simulate-mpi: %s\n", problem.c_str());
        failures.push_back(s);
      }
    }
  }
  return failures;
}

// Merge, on rank 0: the states into the report, unless a shard failed; then how to rerun the
// failed ones and merge. The exit status.
int MergeOnRoot(const Options& opt, const ShardPlan& plan, const std::vector<std::uint32_t>& failures,
                const JobsResult& jobs) {
  if (!failures.empty()) {
    std::fprintf(stderr, "simulate-mpi: no report was written; the states that arrived are kept in %s\n",
                 StatesDir(plan).c_str());
    for (const std::uint32_t s : failures)
      std::fprintf(stderr, "simulate-mpi: rerun shard %u with: %s\n", s, RerunCommand(plan, s).c_str());
    std::fprintf(stderr, "simulate-mpi: then merge with: simulate merge --reports %s %s\n", opt.reportsDir.c_str(),
                 JoinPath(StatesDir(plan), "shard-*.state").c_str());
    // With --state-dir the run directory holds nothing that is kept.
    if (plan.stateDir.empty()) KeepAtEnd(plan.runDir);
    else fs::remove_all(plan.runDir);
    return 1;
  }
  std::vector<std::string> states;
  for (std::uint32_t s = 0; s < plan.count; ++s) states.push_back(CurrentStatePath(plan, s));
  int status = MergeStates(plan.engine, opt.reportsDir, plan.reportsAbs, states, JoinPath(plan.runDir, "merge.log"),
                           opt.figures, true);
  if (status == 0) {
    fs::remove_all(plan.runDir);
  } else {
    KeepAtEnd(plan.runDir);  // the merge's log, and the states without --state-dir
    status = 1;
  }
  if (status == 0 && jobs.stopped) status = exit_status::kEndedEarly;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  StartSweeper(SweepRule::kEverything);
  MPI_Init(&argc, &argv);
  Ranks ranks;
  MPI_Comm_rank(MPI_COMM_WORLD, &ranks.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks.count);
  const std::vector<std::string> args(argv + 1, argv + argc);

  Options opt;
  if (const int status = ParseOnEveryRank(args, ranks, opt); status >= 0) return Finish(status);
  const std::uint32_t count = opt.shards > 0 ? std::uint32_t(opt.shards) : kDefaultShards;
  ShardPlan plan;
  if (const std::string problem = StageOnRoot(opt, args, argv[0], count, ranks, plan); !problem.empty()) {
    if (ranks.Root()) std::fprintf(stderr, "simulate-mpi: %s; the engine was not started\n", problem.c_str());
    if (!plan.runDir.empty()) fs::remove_all(plan.runDir);
    return Finish(1);
  }
  const std::string problem = BroadcastInputs(opt, args, argv[0], count, ranks, plan);
  const JobsResult jobs = RunThisRanksShards(plan, count, ranks, problem);
  const std::vector<std::uint32_t> failures = GatherStates(plan, count, ranks, jobs, problem);
  if (!ranks.Root()) {
    if (!plan.runDir.empty()) fs::remove_all(plan.runDir);
    return Finish(0);
  }
  return Finish(MergeOnRoot(opt, plan, failures, jobs));
}
