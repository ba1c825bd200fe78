// simulate's command line: a subcommand (merge, summary, plot, rerun, ...) or a run, new or resumed,
// plain or in shards. Returns the exit status.
#pragma once
#include <string>
#include <vector>

int RunSimulateCommand(const std::vector<std::string>& args, const char* argv0);
