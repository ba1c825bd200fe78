// The merge of shard states into one report: the engine's command "--merge REPORTDIR STATE...".
#pragma once
#include <string>
#include <vector>

#include "shard/state_file.h"

// A complete set of states of one run: the file of every shard index, and shard 0's state read whole
// (its inputs set the merge up). Only one other state is in memory at a time, so that a merge of any
// number of shards needs the memory of two.
struct StateSet {
  std::vector<std::string> fileOfIndex;  // as given
  std::string directory;                 // the one they were given in, for reading them after a chdir
  ShardState first;
};

// Checks the states as a complete set of one run of this program from their headers: same layout,
// program, generator, inputs and K, every index from 0 to K-1 once; then reads shard 0 whole. Empty
// text when the set is good, otherwise a message naming the file and what differs.
std::string CheckStateSet(const std::vector<std::string>& paths, StateSet& set);

// Reads the states one at a time in index order, checks each whole against the set and adds its
// statistics into sim, and takes the earliest start time. Empty text when done, otherwise what is
// wrong or does not fit.
std::string MergeStatistics(const StateSet& set);

// The state files of a merge's arguments: an argument @FILE stands for the paths FILE lists, one a
// line (a set of more shards than a command line holds). Empty text when read, otherwise what failed.
std::string ExpandStateArguments(const std::vector<std::string>& args, std::vector<std::string>& paths);

// args: [--report-name-file FILE] REPORTDIR STATE... Writes the merged report into REPORTDIR (its
// path into FILE) and returns the exit status: 0 written, 1 refused (nothing written), 2 a bad
// command line.
int RunMerge(const std::vector<std::string>& args);
