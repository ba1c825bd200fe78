// The options of sharded runs: --jobs, --shards, --shard, --state and --state-dir, and their
// postponement: --postpone-after, --postpone-dir and --resume-shards; one of the run's option groups,
// whose values land in Options (jobs, shards, shard, stateFile, stateDir, postponeAfter,
// postponeShardsDir, resumeShards).
#pragma once
#include <CLI/CLI.hpp>
#include <string>

#include "options.h"

void AddShardOptions(CLI::App& app, Options& opt);
// What is wrong with the combination of the shard options given, or an empty text.
std::string CheckShardOptions(const Options& opt);
