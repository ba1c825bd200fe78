// simulate-mpi: simulate --shards K over MPI ranks. Rank 0 checks the inputs and stages them; the
// staged inputs go to every rank, so the ranks need not share a file system. Rank r runs shards
// r, r + P, r + 2P, ... as engine processes exactly as simulate does, and sends each state file's
// bytes to rank 0, which writes them into its run directory and merges them into the report.
#include <mpi.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simulate/job_runner.h"
#include "simulate/merge_command.h"
#include "simulate/options.h"
#include "simulate/run_shards.h"
#include "simulate/command_line.h"
#include "simulate/work_dir.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

// The run's inputs for the results twins (RunInputs.$$$) travel with the engine's inputs.
constexpr const char* kInputNames[] = {"Settings.$$$", "KVT_SC.INI", "TABLES.TBL", "COUNTS.DAT", "RunInputs.$$$"};
constexpr int kTagLength = 1, kTagBytes = 2;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Sends a text from rank 0 to every rank.
void Broadcast(std::string& text, int rank) {
  std::uint64_t size = text.size();
  MPI_Bcast(&size, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
  if (rank != 0) text.resize(size);
  if (size > 0) MPI_Bcast(text.data(), int(size), MPI_BYTE, 0, MPI_COMM_WORLD);
}

int Finish(int status) {
  MPI_Finalize();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  MPI_Init(&argc, &argv);
  int rank = 0, ranks = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &ranks);
  const std::vector<std::string> args(argv + 1, argv + argc);

  // Rank 0 checks the command line and reports what is wrong; the others parse it once it is good.
  Options parsed;
  int status = -1;
  if (rank == 0) {
    status = ParseRunOptions(args, parsed, "simulate-mpi");
    if (status < 0 && (parsed.resume || !parsed.shard.empty() || parsed.jobs >= 0))
      status = BadCommandLine("simulate-mpi", "simulate-mpi runs --shards K over the ranks; it takes no --resume, --shard or --jobs");
  }
  MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (status >= 0) return Finish(status);
  if (rank != 0) ParseRunOptions(args, parsed, "simulate-mpi");
  const Options* opt = &parsed;
  const std::uint32_t count = std::uint32_t(opt->shards > 0 ? opt->shards : ranks);

  ShardPlan plan;
  std::string problem;
  if (rank == 0) problem = PrepareShardPlan(*opt, args, argv[0], count, plan);
  Broadcast(problem, rank);
  if (!problem.empty()) {
    if (rank == 0) std::fprintf(stderr, "simulate-mpi: %s; the engine was not started\n", problem.c_str());
    if (!plan.runDir.empty()) fs::remove_all(plan.runDir);
    return Finish(1);
  }
  // The staged inputs go to the other ranks, which stage them in run directories of their own.
  for (const char* name : kInputNames) {
    std::string bytes;
    if (rank == 0) bytes = ReadBytes((fs::path(plan.runDir) / "inputs" / name).string());
    Broadcast(bytes, rank);
    if (rank != 0) {
      if (plan.runDir.empty()) {
        plan.opt = *opt;
        plan.args = args;
        plan.count = count;
        plan.build = opt->build;
        plan.binDir = opt->binDir.empty() ? OwnDirectory(argv[0]) : opt->binDir;
        plan.engine = (fs::path(plan.binDir) / plan.build).string();
        if (!MakeWorkDir(plan.runDir, problem)) break;
        plan.reportsAbs = plan.runDir;
        fs::create_directory(fs::path(plan.runDir) / "inputs");
      }
      if (!WriteWholeFile((fs::path(plan.runDir) / "inputs" / name).string(), bytes, problem)) break;
    }
  }

  // The extension lines every shard gets, so that all ranks' shards have the same inputs.
  std::string extensionLines;
  for (const std::string& line : plan.extensions) extensionLines += line + "\n";
  Broadcast(extensionLines, rank);
  if (rank != 0) {
    plan.extensions.clear();
    for (std::size_t at = 0, end; (end = extensionLines.find('\n', at)) != std::string::npos; at = end + 1)
      plan.extensions.push_back(extensionLines.substr(at, end - at));
  }

  std::vector<std::uint32_t> mine;
  for (std::uint32_t s = std::uint32_t(rank); s < count; s += std::uint32_t(ranks)) mine.push_back(s);
  JobsResult jobs;
  if (problem.empty()) {
    StopSignals signals;
    jobs = RunJobs(plan, 1, false, mine);
  }

  // Every rank sends rank 0 the bytes of each of its states (an empty text for a shard that
  // failed), with why it failed.
  int failures = 0;
  std::vector<std::string> states;
  for (std::uint32_t s = 0; s < count; ++s) {
    const int owner = int(s % std::uint32_t(ranks));
    if (rank == owner) {
      std::string why = !problem.empty() ? problem : WhyShardFailed(plan, jobs.outcomes[s], s);
      std::string bytes = why.empty() ? ReadBytes(StatePath(plan, s)) : "";
      if (why.empty() && bytes.empty()) why = "its state file cannot be read";
      if (owner != 0) {
        std::uint64_t sizes[2] = {bytes.size(), why.size()};
        MPI_Send(sizes, 2, MPI_UINT64_T, 0, kTagLength, MPI_COMM_WORLD);
        if (!bytes.empty()) MPI_Send(bytes.data(), int(bytes.size()), MPI_BYTE, 0, kTagBytes, MPI_COMM_WORLD);
        if (!why.empty()) MPI_Send(why.data(), int(why.size()), MPI_BYTE, 0, kTagBytes, MPI_COMM_WORLD);
      } else if (!why.empty()) {
        std::fprintf(stderr, "simulate-mpi: shard %u/%u on rank 0 %s\n", s, count, why.c_str());
        ++failures;
      }
    } else if (rank == 0) {
      std::uint64_t sizes[2] = {0, 0};
      MPI_Recv(sizes, 2, MPI_UINT64_T, owner, kTagLength, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      std::string bytes(sizes[0], '\0'), why(sizes[1], '\0');
      if (sizes[0] > 0) MPI_Recv(bytes.data(), int(sizes[0]), MPI_BYTE, owner, kTagBytes, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (sizes[1] > 0) MPI_Recv(why.data(), int(sizes[1]), MPI_BYTE, owner, kTagBytes, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
      if (!why.empty()) {
        std::fprintf(stderr, "simulate-mpi: shard %u/%u on rank %d %s\n", s, count, owner, why.c_str());
        ++failures;
      } else if (!WriteWholeFile(StatePath(plan, s), bytes, problem)) {
        std::fprintf(stderr, "simulate-mpi: %s\n", problem.c_str());
        ++failures;
      }
    }
    if (rank == 0) states.push_back(StatePath(plan, s));
  }
  if (rank != 0) {
    if (!plan.runDir.empty()) fs::remove_all(plan.runDir);
    return Finish(0);
  }
  if (failures > 0) {
    std::fprintf(stderr, "simulate-mpi: no report was written; the states that arrived are kept in %s\n",
                 plan.runDir.c_str());
    return Finish(1);
  }
  status = MergeStates(plan.engine, opt->reportsDir, plan.reportsAbs, states, (fs::path(plan.runDir) / "merge.log").string(),
                       opt->figures, true);
  if (status == 0) fs::remove_all(plan.runDir);
  else status = 1;
  if (status == 0 && jobs.stopped) status = 5;
  return Finish(status);
}
