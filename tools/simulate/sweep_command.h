// simulate sweep SETTINGS TABLES COUNTS --vary FIELD=V1,V2,... [--vary ...]: every point of the
// cross product run as a sharded simulation with the same seed and shards (common random
// numbers), a table of the main figures, DIR/sweep.csv and DIR/sweep.json; a rerun of the same
// command resumes from the points that finished.
#pragma once
#include <string>
#include <vector>

// args without the word sweep; the exit status.
int SweepCommand(const std::vector<std::string>& args, const char* argv0);
