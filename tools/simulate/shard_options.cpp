#include "shard_options.h"

#include "shard/shard_mode.h"

namespace {

// A whole number from 0 to 100000 written in digits only.
bool ParseCount(const std::string& text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  return value <= 100000;
}

}  // namespace

bool IsShardOption(const std::string& name) {
  return name == "--jobs" || name == "--shards" || name == "--shard" || name == "--state";
}

bool TakeShardOption(const std::string& name, const std::string& value, Options& opt, std::string& error) {
  if (name == "--jobs") {
    if (!ParseCount(value, opt.jobs)) {
      error = "--jobs " + value + ": the number of jobs must be a whole number from 1 to 100000, or 0 for every core";
      return false;
    }
  } else if (name == "--shards") {
    if (!ParseCount(value, opt.shards) || opt.shards == 0) {
      error = "--shards " + value + ": the number of shards must be a whole number from 1 to 100000";
      return false;
    }
  } else if (name == "--shard") {
    ShardSpec spec;
    if (!ParseShardSpec(value, spec)) {
      error = "--shard " + value + ": expected I/K, shard I of K with I from 0 to K-1";
      return false;
    }
    opt.shard = value;
  } else {
    if (value.empty()) {
      error = "--state needs a value";
      return false;
    }
    opt.stateFile = value;
  }
  return true;
}

bool CheckShardOptions(const Options& opt, std::string& error) {
  if (!opt.Sharded() && opt.stateFile.empty()) return true;
  if (opt.resume) {
    error = "a resumed simulation cannot run as shards (--jobs, --shards, --shard)";
    return false;
  }
  if (!opt.shard.empty()) {
    if (opt.jobs >= 0 || opt.shards > 0) {
      error = "--shard runs one shard alone: it takes no --jobs or --shards";
      return false;
    }
    if (opt.stateFile.empty()) {
      error = "--shard I/K needs --state FILE, the state file it writes";
      return false;
    }
    return true;
  }
  if (!opt.stateFile.empty()) {
    error = "--state goes with --shard I/K";
    return false;
  }
  return true;
}

const char* ShardHelpText() {
  return R"(
Sharded runs (one simulation split into independent shards whose results are merged):
  --jobs N               runs the shards on N processes of this machine at most at a time
                         (0: one per core); the shards' consoles go to logs, one progress
                         line goes to stderr
  --shards K             splits the run into K shards (default: as many as jobs); each plays
                         maxShoes / K shoes (the first maxShoes mod K one more) with its own
                         sessions and its own Philox random stream, keyed by the seed and the
                         shard's number; for a given seed and K the report is the same
                         whatever N is
  --shard I/K --state FILE
                         runs shard I (0 to K-1) of K alone and writes only its state file
  simulate merge [--reports DIR] [--bin DIR] STATE...
                         merges the state files of all K shards of one run into a report

  Ctrl-C or SIGTERM ends every shard at its next shoe and writes the report of what was
  played (status 5); a second Ctrl-C abandons the run without a report (status 4). A shard
  that fails makes the run fail (status 1); the states of the others are kept, and the
  message says how to rerun that shard and merge.
)";
}
