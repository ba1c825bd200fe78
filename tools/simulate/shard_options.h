// The options of sharded runs: --jobs, --shards, --shard and --state, their checks and help.
#pragma once
#include <string>

#include "options.h"

bool IsShardOption(const std::string& name);
// Takes the value of one of these options into opt; false with error set when it is not good.
bool TakeShardOption(const std::string& name, const std::string& value, Options& opt, std::string& error);
// Checks the options together once the command line is read; false with error set.
bool CheckShardOptions(const Options& opt, std::string& error);
const char* ShardHelpText();
