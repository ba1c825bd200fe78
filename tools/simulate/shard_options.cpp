#include "shard_options.h"

#include "shard/shard_mode.h"

namespace {

// A whole number from lo to 100000 written in digits only.
bool ParseCount(const std::string& text, int lo, int& value) {
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  if (v < lo || v > 100000) return false;
  value = v;
  return true;
}

// A CLI11 validator that reads the text into an int field, with the message of a bad value.
CLI::Validator CountInto(int& field, int lo, const std::string& message) {
  return CLI::Validator(
      [&field, lo, message](std::string& text) { return ParseCount(text, lo, field) ? std::string() : message; },
      "");
}

}  // namespace

void AddShardOptions(CLI::App& app, Options& opt) {
  static std::string jobsText, shardsText;
  app.add_option("--jobs", jobsText,
                 "runs the simulation as shards on N processes of this machine, at most N at a time "
                 "(0: one per core this process may use); the shards' consoles go to logs and one progress line goes to "
                 "stderr; Ctrl-C or SIGTERM ends every shard at its next shoe and writes the report "
                 "of what was played (status 5), a second Ctrl-C abandons the run (status 4)")
      ->type_name("N")
      ->check(CountInto(opt.jobs, 0, "the number of jobs must be a whole number from 1 to 100000, or 0 for every core"));
  app.add_option("--shards", shardsText,
                 "splits the run into K shards (default: 120, or one a shoe when maxShoes is less; the same on every "
                 "machine and for every N); each plays maxShoes / K "
                 "shoes (the first maxShoes mod K one more) with its own sessions and its own Philox "
                 "random stream, keyed by the seed and the shard's number; for a given seed and K the "
                 "report is the same whatever N is")
      ->type_name("K")
      ->check(CountInto(opt.shards, 1, "the number of shards must be a whole number from 1 to 100000"));
  app.add_option("--shard", opt.shard, "runs shard I (0 to K-1) of K alone; needs --state")
      ->type_name("I/K")
      ->check(CLI::Validator(
          [](std::string& text) {
            ShardSpec wanted;
            return ParseShardSpec(text, wanted) ? std::string() : "expected I/K, shard I of K with I from 0 to K-1";
          },
          ""));
  app.add_option("--state", opt.stateFile, "the state file that --shard I/K writes (merge them with simulate merge)")
      ->type_name("FILE");
  app.add_option("--state-dir", opt.stateDir,
                 "keeps the state file of each shard of --jobs or --shards in DIR (made when missing, and "
                 "holding no shard states yet) as soon as the shard has finished, after the report too; when "
                 "the run does not end with its report, rerun the missing shards with --shard I/K --state "
                 "DIR/shard-III.state and merge DIR/shard-*.state with simulate merge")
      ->type_name("DIR");
}

std::string CheckShardOptions(const Options& opt) {
  if (!opt.Sharded() && opt.stateFile.empty() && opt.stateDir.empty()) return "";
  if (opt.resume) return "a resumed simulation cannot run as shards (--jobs, --shards, --shard)";
  if (!opt.shard.empty()) {
    if (opt.jobs >= 0 || opt.shards > 0) return "--shard runs one shard alone: it takes no --jobs or --shards";
    if (opt.stateFile.empty()) return "--shard I/K needs --state FILE, the state file it writes";
    if (!opt.stateDir.empty()) return "--shard I/K writes its state to --state FILE: it takes no --state-dir";
    return "";
  }
  if (!opt.stateFile.empty()) return "--state goes with --shard I/K";
  if (!opt.stateDir.empty() && !opt.Sharded()) return "--state-dir goes with --jobs N or --shards K";
  return "";
}

