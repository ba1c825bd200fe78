// The options of sharded runs: --jobs, --shards, --shard, --state and --state-dir, one of the run's
// option groups; their values land in Options (jobs, shards, shard, stateFile, stateDir).
#pragma once
#include <CLI/CLI.hpp>
#include <string>

#include "options.h"

void AddShardOptions(CLI::App& app, Options& opt);
// What is wrong with the combination of the shard options given, or an empty text.
std::string CheckShardOptions(const Options& opt);
