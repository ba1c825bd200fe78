/*
 * Merges shard states by setting the run up again and adding up what the shards counted. RunMerge
 * reads its arguments, has CheckStateSet prove the set complete, then writes shard 0's inputs into
 * a temporary directory and makes that the current one. There it goes through the set-up steps of
 * a normal run, but MergeStatistics takes the place of dealing, and WriteRunReport ends it as
 * usual. The functions hand problems back as text, empty meaning good, and RunMerge turns them
 * into a refusal. State paths may be relative, so StateSet keeps the directory they started from.
 */
#include "run/merge.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "console/console.h"
#include "core/build.h"
#include "core/run_inputs.h"
#include "engine/statistics.h"
#include "platform/files.h"
#include "platform/process.h"
#include "run/run_engine.h"
#include "tables/ini_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMergeTablesName = "SHARDTBL.TBL";

// The ini file of the run with its SCRFILE line naming the tables file written beside it.
std::vector<std::uint8_t> IniForMerge(const std::vector<std::uint8_t>& ini) {
  // The new SCRFILE line goes first and every old one is dropped below, so the set-up finds the
  // tables under the name used in the temporary directory.
  std::string out = std::string("SCRFILE=") + kMergeTablesName + "\r\n";
  std::string line;
  auto flush = [&]() {
    // Leading spaces and letter case don't matter: "  scrfile = X" gives the word "SCRFILE" and is
    // dropped. Seven characters are compared, so a longer word beginning with SCRFILE is dropped
    // too.
    std::size_t start = line.find_first_not_of(' ');
    std::string word = start == std::string::npos ? "" : line.substr(start, 7);
    for (char& ch : word) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // Only the line feed was taken off, so a carriage return is still in the line and CRLF endings
    // survive.
    if (word != "SCRFILE") out += line + "\n";
    line.clear();
  };
  for (std::uint8_t b : ini) {
    // Ctrl-Z ends a DOS text file; whatever follows it is not part of the ini.
    if (b == 26) break;
    if (b == '\n') {
      flush();
    } else {
      line += char(b);
    }
  }
  // A last line without a line feed, or one cut off by Ctrl-Z, still counts.
  if (!line.empty()) flush();
  return {out.begin(), out.end()};
}

using StartKey = std::tuple<Word, Word, Word, Word, Word, Word, Word>;

// Tuples compare from left to right, so with the year first and the hundredths last, "<" means
// "started earlier".
StartKey StartOf(const ShardState& s) {
  return std::make_tuple(s.startDate.year, s.startDate.month, s.startDate.day, s.startTime.hour, s.startTime.minute,
                         s.startTime.second, s.startTime.hundredths);
}

// What differs between a state and the set's first file, or empty text.
std::string Mismatch(const ShardState& state, const std::string& path, const ShardState& first,
                     const std::string& firstPath) {
  // For the set's first file, state and first are the same header, so only this test and the one
  // for old generators can fail on it.
  if (state.program != kProgramName)
    return path + ": written by " + state.program + ", not by " + kProgramName + " (merge it with " + state.program +
           ")";
  for (const char* old : kOldPhiloxGenerators)
    if (state.generator == old)
      return path + ": its shard drew its cards with an earlier version of the Philox shuffle (generator " +
             state.generator + "), which this program no longer plays: run the shards again with this program";
  if (state.shardCount != first.shardCount)
    return path + ": a shard of " + std::to_string(state.shardCount) + ", " + firstPath + " one of " +
           std::to_string(first.shardCount);
  if (state.generator != first.generator)
    return path + ": generator " + state.generator + ", " + firstPath + " has " + first.generator;
  if (state.inputsDigest != first.inputsDigest)
    return path + ": a run of other inputs than " + firstPath + " (the inputs digest differs)";
  return "";
}

// Returns the exit status so that callers can return it directly. Its message promises that no
// report exists, so it may be used only before WriteRunReport.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "%s --merge: %s; nothing was written\n", kProgramName, message.c_str());
  return 1;
}

}  // namespace

std::string CheckStateSet(const std::vector<std::string>& paths, StateSet& set) {
  set = StateSet{};
  if (paths.empty()) return "no state file given";
  std::error_code ec;
  set.directory = fs::current_path(ec).string();
  ShardState head;
  // The files by shard index. The set's size is a header's, so nothing of that size is made before
  // every shard is known to be there.
  std::map<std::uint32_t, std::string> given;
  for (const std::string& path : paths) {
    ShardState state;
    const std::string problem = ReadStateHeader(path, state);
    if (!problem.empty()) return path + ": " + problem;
    // The map is empty only for the first path, so head stays that file's header and the others
    // are measured against it.
    if (given.empty()) head = state;
    if (const std::string differs = Mismatch(state, path, head, paths.front()); !differs.empty()) return differs;
    // emplace leaves an existing entry alone, so at->second is the path given earlier for the same
    // shard.
    if (const auto [at, added] = given.emplace(state.shardIndex, path); !added)
      return path + ": shard " + std::to_string(state.shardIndex) + " is given twice (also " + at->second + ")";
  }
  if (given.size() < head.shardCount) {
    const std::uint64_t count = head.shardCount - given.size();
    std::string missing;
    int listed = 0;
    // Stops after ten names, however large the header's count is. With only shard 3 of 12 given,
    // count is 11 and the list is 0, 1, 2 and 4 to 10, followed by ", ...".
    for (std::uint32_t i = 0; i < head.shardCount && listed < 10; ++i)
      if (given.count(i) == 0) missing += (listed++ == 0 ? "" : ", ") + std::to_string(i);
    return std::to_string(count) + " of " + std::to_string(head.shardCount) + " shards missing (" + missing +
           (count > 10 ? ", ..." : "") + ") in the set of " + paths.front();
  }
  // The map runs in ascending order of index, so in a complete set position i holds shard i, which
  // MergeStatistics relies on.
  for (auto& [index, path] : given) set.fileOfIndex.push_back(std::move(path));
  const std::string& path = set.fileOfIndex.front();
  if (const std::string problem = ReadStateFile(path, set.first); !problem.empty()) return path + ": " + problem;
  // The file has been opened a second time since its header was checked, so its identity is tested
  // again.
  if (const std::string differs = Mismatch(set.first, path, head, paths.front()); !differs.empty()) return differs;
  if (set.first.shardIndex != 0) return path + ": changed while it was read (now shard " +
                                        std::to_string(set.first.shardIndex) + ")";
  if (set.first.statistics.size() != StatisticsCount())
    return path + ": holds " + std::to_string(set.first.statistics.size()) + " statistics, " + kProgramName +
           " keeps " + std::to_string(StatisticsCount());
  return "";
}

std::string MergeStatistics(const StateSet& set) {
  sim.session = 0;
  const ShardState& first = set.first;
  StartKey earliest = StartOf(first);
  ClockTime startTime = first.startTime;
  ClockDate startDate = first.startDate;
  ShardState state;
  for (std::size_t i = 0; i < set.fileOfIndex.size(); ++i) {
    const std::string& path = set.fileOfIndex[i];
    if (i > 0) {
      // The current directory is the temporary one by now. Joining with the saved directory makes
      // relative paths work, and an absolute path replaces it.
      const std::string problem = ReadStateFile((fs::path(set.directory) / path).string(), state);
      if (!problem.empty()) return path + ": " + problem;
      if (const std::string differs = Mismatch(state, path, first, set.fileOfIndex.front()); !differs.empty())
        return differs;
      if (state.shardIndex != i) return path + ": changed while it was read (now shard " +
                                        std::to_string(state.shardIndex) + ")";
      if (state.statistics.size() != StatisticsCount())
        return path + ": holds " + std::to_string(state.statistics.size()) + " statistics, " + kProgramName +
               " keeps " + std::to_string(StatisticsCount());
    }
    const ShardState& s = i == 0 ? first : state;
    std::string what;
    // A failure here leaves the shards already added in sim, so the caller must not report from
    // it.
    if (!AddStatistics(s.statistics, what)) return what;
    if (StartOf(s) < earliest) {
      earliest = StartOf(s);
      startTime = s.startTime;
      startDate = s.startDate;
    }
  }
  sim.startTime = startTime;
  sim.startDate = startDate;
  return "";
}

std::string ExpandStateArguments(const std::vector<std::string>& args, std::vector<std::string>& paths) {
  paths.clear();
  for (const std::string& arg : args) {
    // A lone "@" is taken as a path. Lines of a list are not expanded again, even if they begin
    // with "@".
    if (arg.size() < 2 || arg[0] != '@') {
      paths.push_back(arg);
      continue;
    }
    const auto bytes = ReadFileBytes(arg.substr(1));
    if (!bytes) return "the list of state files " + arg.substr(1) + " cannot be read";
    std::string line;
    for (std::uint8_t b : *bytes) {
      if (b != '\n') {
        line += char(b);
      } else if (!line.empty()) {
        paths.push_back(line);
        line.clear();
      }
    }
    if (!line.empty()) paths.push_back(line);
  }
  return "";
}

int RunMerge(const std::vector<std::string>& given) {
  // --report-name-file FILE: the merged report's path goes there, as a run's reportNameFile.
  std::vector<std::string> args = given;
  std::string reportNameFile;
  // The option is recognised only in first place.
  if (args.size() >= 2 && args[0] == "--report-name-file") {
    reportNameFile = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: %s --merge [--report-name-file FILE] REPORTDIR STATE...\n", kProgramName);
    return 2;
  }
  // The statistics layout that reading a state walks includes the result distribution: it must
  // have its storage before the first state is read (a null table was dereferenced).
  if (!AllocateResultDist()) return Refuse("there is not enough memory for the result distribution");
  std::error_code ec;
  if (!fs::is_directory(args[0], ec)) return Refuse("the report directory " + args[0] + " does not exist");
  // Made absolute before the chdir below, after which a relative name would point into the
  // temporary directory.
  const std::string reportDir = fs::absolute(args[0], ec).string();
  std::vector<std::string> paths;
  if (const std::string problem = ExpandStateArguments({args.begin() + 1, args.end()}, paths); !problem.empty())
    return Refuse(problem);
  StateSet set;
  if (const std::string problem = CheckStateSet(paths, set); !problem.empty()) return Refuse(problem);

  // The run is set up again from its own inputs in a private directory, so that the report has
  // the rules, tables and variables of the shards.
  std::string work = (fs::temp_directory_path(ec) / "simmerge-XXXXXX").string();
  if (::mkdtemp(work.data()) == nullptr) return Refuse("no temporary directory can be made");
  const ShardState& first = set.first;
  const bool written = WriteFileBytes(work + "/Settings.$$$", first.settings) &&
                       WriteFileBytes(work + "/KVT_SC.INI", IniForMerge(first.ini)) &&
                       WriteFileBytes(work + "/" + kMergeTablesName, first.tables) &&
                       WriteFileBytes(work + "/COUNTS.DAT", first.counts);
  const fs::path home = fs::current_path(ec);
  // The chdir is tried only when all four files were written, so on failure the current directory
  // is unchanged and the temporary one can be removed.
  if (!written || ::chdir(work.c_str()) != 0) {
    fs::remove_all(work, ec);
    return Refuse("the run's inputs cannot be written into a temporary directory");
  }
  std::vector<ExtensionEntry> extensions;
  // Extensions that belong to one shard would carry shard 0's own values into the merged run.
  for (const ExtensionEntry& e : first.extensions)
    if (!IsPerShardExtension(e.name)) extensions.push_back(e);
  // The number of shards merged, for the results twins.
  extensions.push_back({"shards", std::to_string(set.fileOfIndex.size()), 0});
  if (!reportNameFile.empty()) extensions.push_back({"reportNameFile", fs::absolute(reportNameFile, ec).string(), 0});
  SetExtensions(extensions);
  runInputsText = first.runInputs;
  // With three parameters LoadSimulation sets up a new simulation; a fourth would make it resume a
  // postponed one.
  SetCommandLine({"KVT_SC.INI", reportDir + "/", work + "/"});
  ConsoleInit();
  int status = 0;
  try {
    InitPlayingTables();
    if (!AllocateResultDist()) ShowNoMemoryForCover();
    ClearStatistics();
    LoadSimulation();
    if (sim.overIndex == 99 && sim.underIndex == -99) sim.overUnderOn = false;
    // The order matters: ComputeStartCounts reads both these factors and the final start count.
    if (sim.tcType > 0) ComputeCountFactors();
    FinalizeStartCount(false);
    ComputeStartCounts();
    // Comes after ClearStatistics and LoadSimulation, because it adds to the statistics and sets
    // the start time in sim.
    const std::string unfit = MergeStatistics(set);
    // The states carry the counter's hands by post-deal count, so the insurance shares are those
    // of one run.
    sim.handsByPostDealKnown = true;
    if (!unfit.empty()) {
      // The console is restored first so that the refusal is printed on the normal screen.
      ConsoleRestore();
      status = Refuse(unfit);
    } else {
      WriteRunReport();
    }
  } catch (const ProgramEnd& end) {
    // Catching the early end here, not in main, lets the clean-up below run.
    status = end.status;
  }
  ConsoleRestore();
  // Leaves the temporary directory before deleting it. A failed return turns success into 1 but
  // keeps an earlier error status.
  if (::chdir(home.c_str()) != 0) status = status == 0 ? 1 : status;
  fs::remove_all(work, ec);
  return status;
}
