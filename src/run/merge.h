// The merge of shard states into one report: the engine's command "--merge REPORTDIR STATE...".
#pragma once
#include <string>
#include <vector>

#include "shard/state_file.h"

// Reads and checks the states as a complete set of one run of this program: same layout, program,
// inputs and K, every index from 0 to K-1 once. Fills states in index order. Empty text when the
// set is good, otherwise a message naming the file and what differs.
std::string CheckStateSet(const std::vector<std::string>& paths, std::vector<ShardState>& states);

// Adds the states' statistics into sim, in index order, and takes the earliest start time. Empty
// text when done, otherwise what does not fit.
std::string MergeStatistics(const std::vector<ShardState>& states);

// args: [--report-name-file FILE] REPORTDIR STATE... Writes the merged report into REPORTDIR (its
// path into FILE) and returns the exit status: 0 written, 1 refused (nothing written), 2 a bad
// command line.
int RunMerge(const std::vector<std::string>& args);
