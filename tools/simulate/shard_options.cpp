/*
 * Declares the command-line options of sharded runs to CLI11 and afterwards judges whether those
 * given fit together. Validators check one value at a time while CLI11 parses: those for counts
 * and seconds write the number straight into Options, and a non-empty return is the message of a
 * bad value. CheckShardOptions sees only combinations, so it has to run after parsing. It changes
 * nothing and returns the first fault it meets, or an empty text.
 */
#include "shard_options.h"

#include <cstdlib>

#include "shard/shard_mode.h"

namespace {

// A whole number from lo to 100000 written in digits only.
bool ParseCount(const std::string& text, int lo, int& value) {
  // Six characters hold 100000 and keep v at 999999 or less, so the sum below cannot overflow an
  // int. An empty text would otherwise pass as 0 when lo is 0.
  if (text.empty() || text.size() > 6) return false;
  int v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    // "120" goes 1, 12, 120; leading zeros are accepted, so "007" gives 7.
    v = v * 10 + (ch - '0');
  }
  // value is written only after every test, so a refused text leaves the field as it was.
  if (v < lo || v > 100000) return false;
  value = v;
  return true;
}

// A CLI11 validator that reads the text into an int field, with the message of a bad value.
CLI::Validator CountInto(int& field, int lo, const std::string& message) {
  // field is captured by reference and must outlive the parsing; message is copied, because the
  // lambda runs long after this call has returned.
  return CLI::Validator(
      [&field, lo, message](std::string& text) { return ParseCount(text, lo, field) ? std::string() : message; },
      "");
}

// Seconds of --postpone-after: a number above 0 (decimals allowed) and at most a year.
bool ParseSeconds(const std::string& text, double& value) {
  // Allowing digits and points only keeps out what strtod would otherwise take: signs, exponents,
  // hexadecimal, "inf" and "nan".
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod has to use up the whole text: "1.2.3" stops after "1.2" and is refused, as is a lone
  // "." where nothing converts. The upper bound is 366 days, 31622400 seconds.
  if (end != text.c_str() + text.size() || !(v > 0) || v > 366.0 * 24 * 3600) return false;
  value = v;
  return true;
}

// The options that postpone a sharded run and resume it.
void AddPostponeOptions(CLI::App& app, Options& opt) {
  // Static because CLI11 keeps a reference to the bound string and fills it during parsing, after
  // this function has returned. The number itself reaches opt.postponeAfter through the validator.
  static std::string secondsText;
  app.add_option("--postpone-after", secondsText,
                 "with --jobs or --shards (or --resume-shards): postpones the run once it has run this "
                 "long (SIGUSR1 postpones it at any time); every running shard saves its whole state at "
                 "its next shoe, the finished shards keep theirs, and all goes into one directory "
                 "(status 3), which --resume-shards continues")
      ->type_name("SECONDS")
      ->check(CLI::Validator(
          [&opt](std::string& text) {
            return ParseSeconds(text, opt.postponeAfter)
                       ? std::string()
                       : "the time must be a number of seconds above 0 (decimals allowed), at most a year";
          },
          ""));
  app.add_option("--postpone-dir", opt.postponeShardsDir,
                 "where a postponed sharded run goes (made when missing, and empty); default: a new "
                 "SHARDS.nnn in the postpone directory, or, for a resumed run, the directory it was resumed "
                 "from")
      ->type_name("DIR");
  app.add_option("--resume-shards", opt.resumeShards,
                 "continues the sharded run postponed into DIR, its manifest and files checked first, to "
                 "the report the uninterrupted run would have written; takes --jobs (default: as many as "
                 "the run had), --reports, --state-dir and the options of postponement, and removes DIR "
                 "once the report is written")
      ->type_name("DIR");
}

}  // namespace

void AddShardOptions(CLI::App& app, Options& opt) {
  // These outlive the call for CLI11's sake, as secondsText does; the counts land in opt.jobs and
  // opt.shards.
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
            // The parsed shard is thrown away: this only tests the form, and opt.shard keeps the
            // text as given.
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
  AddPostponeOptions(app, opt);
}

std::string CheckShardOptions(const Options& opt) {
  // ParseSeconds refuses 0, so a time above 0 means that --postpone-after was given.
  const bool postponing = opt.postponeAfter > 0 || !opt.postponeShardsDir.empty();
  // Without a shard option there is nothing to judge; this comes before the test of opt.resume so
  // that a plain resumed run passes.
  if (!opt.Sharded() && opt.stateFile.empty() && opt.stateDir.empty() && !postponing) return "";
  if (opt.resume) return "a resumed simulation cannot run as shards (--jobs, --shards, --shard, --resume-shards)";
  if (!opt.resumeShards.empty()) {
    // Returning from this branch keeps a resumed sharded run away from the rules for new runs
    // below.
    if (!opt.shard.empty() || opt.shards > 0)
      return "--resume-shards continues the shards of the postponed run: it takes no --shard or --shards";
    return "";
  }
  // A single shard cannot be postponed either: --shard 0/4 with --postpone-after 60 ends here,
  // before the rules of --shard.
  if (postponing && (!opt.Sharded() || !opt.shard.empty()))
    return "--postpone-after and --postpone-dir go with --jobs N, --shards K or --resume-shards DIR";
  if (!opt.shard.empty()) {
    // jobs is compared with 0 inclusive because --jobs 0 is a valid request (one per core),
    // whereas a given --shards is at least 1.
    if (opt.jobs >= 0 || opt.shards > 0) return "--shard runs one shard alone: it takes no --jobs or --shards";
    if (opt.stateFile.empty()) return "--shard I/K needs --state FILE, the state file it writes";
    if (!opt.stateDir.empty()) return "--shard I/K writes its state to --state FILE: it takes no --state-dir";
    return "";
  }
  // The branch above has returned for every use of --shard, so a state file named here has no
  // shard to go with.
  if (!opt.stateFile.empty()) return "--state goes with --shard I/K";
  if (!opt.stateDir.empty() && !opt.Sharded()) return "--state-dir goes with --jobs N or --shards K";
  return "";
}

