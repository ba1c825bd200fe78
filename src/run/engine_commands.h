// The engine's own commands beside a simulation (--version, --merge): a first argument beginning
// with "--", which the front end of the record never passes (it always passes the ini file's name
// first). "Mode" in this code means a way the engine runs: plain, or as a shard (shard_mode).
#pragma once
#include <string>
#include <vector>

bool IsEngineCommand(int argc, char** argv);
// Runs the command and returns the exit status.
int RunEngineCommand(const std::vector<std::string>& args);
