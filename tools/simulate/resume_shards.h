// Postponing a sharded run and resuming it (simulate --resume-shards DIR). A postponed run is one
// directory: the staged inputs, the state of every finished shard, the engine's postponed file and
// its sidecar for every shard that was running, and manifest.json (docs/postponed-shards.md), which
// lists each file with its size and digest and is checked, with every file, before anything runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "job_runner.h"
#include "options.h"
#include "run_shards.h"

// A shard postpones itself as number 000 of its own directory, into these files.
inline constexpr const char* kShardPostponeNumber = "000";
inline constexpr const char* kPostponedShardFiles[] = {"POSTPONE.000", "POSTPONE.000.sum", "START.000",
                                                       "POSTPONE.000.shard"};
inline constexpr const char* kManifestName = "manifest.json";
inline constexpr int kManifestVersion = 1;

// The directory of shard index's postponed files in a postponed run's directory: "shard-III".
std::string PostponedShardDir(const std::string& dir, std::uint32_t index);

// Sets up the plan's postponement from --postpone-after and --postpone-dir: the postpone directory
// made when missing, a named directory that must not hold files yet. Empty text or what is wrong.
std::string PreparePostponement(const Options& opt, ShardPlan& plan);

// Saves the postponed run into its directory: written whole under a temporary name beside it and
// renamed into place (a resumed run's directory is replaced only then). Says on stderr where it
// went and how to resume it. Status 3 when saved, 1 when not (the shards' files are then kept in
// the run directory, which the message names).
int PostponeShardedRun(const Options& opt, const ShardPlan& plan, const JobsResult& jobs);

// Removes a postponed run's directory once the run it held has written its report.
void RetirePostponedRun(const std::string& dir);

// simulate --resume-shards DIR: the exit status.
int ResumeShardedSimulation(const Options& opt, const std::vector<std::string>& args, const char* argv0);
