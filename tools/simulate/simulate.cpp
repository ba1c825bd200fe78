// simulate: the command-line front end of the engine. It checks the user's inputs, prepares a
// fresh working directory with the four files the engine expects, starts the engine there, and
// keeps the report in the user's report directory.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "simulate.h"
#include "ini_variables.h"
#include "launch.h"
#include "options.h"
#include "merge_command.h"
#include "results/results_twin.h"
#include "results_commands.h"
#include "run_shards.h"
#include "shard_options.h"
#include "rule_variables.h"
#include "settings_input.h"
#include "work_dir.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

constexpr long long kSettingsRecordSize = 3188;
// The names of the inputs in the working directory; the ini file names the tables file in
// capitals, as the engine upper-cases it.
constexpr const char* kIniName = "KVT_SC.INI";
constexpr const char* kSettingsName = "Settings.$$$";
constexpr const char* kTablesName = "TABLES.TBL";
constexpr const char* kCountsName = "COUNTS.DAT";
constexpr const char* kExtensionsName = "Extensions.$$$";

int Fail(const std::string& message) {
  std::fprintf(stderr, "simulate: %s\n", message.c_str());
  return 1;
}

std::string Join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

// Everything a run needs, checked before anything is started.
struct Plan {
  std::string binDir;
  std::string engine;       // path of the engine program
  std::string mksettings;   // path of mksettings (new simulations)
  std::string reportsAbs;   // absolute report directory
  std::string postponeAbs;  // absolute postpone directory
  std::string postponeArg;  // the postpone directory as the user gave it
  std::vector<IniVariable> variables;
  SettingsInput settings;                // a new simulation's settings text, checked
  std::vector<std::string> keptExtensions;  // extension lines a resumed simulation needs again
};

// The extension lines a postponed simulation needs again when it is resumed, kept beside it.
std::string ExtendName(const std::string& ext) { return "EXTEND." + ext; }

// The build that postponed simulation number ext, from its marker file: its first byte tells a
// rounding build, its second a cover build. Empty text when there is no readable marker.
std::string BuildOfMarker(const std::string& postponeDir, const std::string& ext) {
  std::ifstream in(Join(postponeDir, "START." + ext), std::ios::binary);
  char bytes[2];
  if (!in.read(bytes, 2)) return "";
  const bool rounds = bytes[0] != 0, cover = bytes[1] != 0;
  return cover ? (rounds ? "simcovr" : "simcov") : (rounds ? "simstdr" : "simstd");
}

// The numbers of the postponed simulations in a directory, for a message.
std::string PostponedNumbers(const std::string& dir) {
  std::string list;
  for (const auto& [name, stamp] : TakeSnapshot(dir)) {
    if (name.size() == 12 && name.rfind("POSTPONE.", 0) == 0) list += (list.empty() ? "" : ", ") + name.substr(9);
  }
  return list.empty() ? "none" : list;
}

std::string CheckResume(const Options& opt, Plan& plan, std::string& build) {
  const std::string file = "POSTPONE." + opt.resumeNumber;
  if (!CheckInputFile(Join(plan.postponeAbs, file), "postponed simulation").empty())
    return "there is no postponed simulation " + opt.resumeNumber + " (" + file + ") in " + plan.postponeArg +
           "; postponed simulations there: " + PostponedNumbers(plan.postponeAbs);
  const std::string marked = BuildOfMarker(plan.postponeAbs, opt.resumeNumber);
  if (!marked.empty() && opt.buildGiven && marked != opt.build)
    return "the postponed simulation " + opt.resumeNumber + " was postponed by " + marked +
           " and cannot be resumed by " + opt.build + "; use --build " + marked + " or leave --build out";
  if (!marked.empty()) build = marked;
  std::ifstream kept(Join(plan.postponeAbs, ExtendName(opt.resumeNumber)));
  for (std::string line; std::getline(kept, line);)
    if (!line.empty()) plan.keptExtensions.push_back(line);
  return "";
}

std::string CheckNewSimulation(const Options& opt, Plan& plan) {
  const std::string problem = CheckNewSimulationInputs(opt, plan.settings, plan.variables, plan.keptExtensions);
  if (!problem.empty()) return problem;
  plan.mksettings = Join(plan.binDir, "mksettings");
  return CheckProgram(plan.mksettings);
}

// Turns the settings text into the engine's record with mksettings. A name beginning with "-"
// is passed as "./-...", so that mksettings never takes it for an option or standard input.
std::string MakeSettingsRecord(const Plan& plan, const std::string& given, const std::string& record) {
  std::string text = given;
  std::string changed;  // the settings text as changed by the command line, in the working directory
  if (plan.settings.changed) {
    changed = (fs::path(record).parent_path() / "settings.txt").string();
    std::string error;
    if (!WriteWholeFile(changed, plan.settings.text, error)) return error;
    text = changed;
  }
  const std::string name = text.rfind('-', 0) == 0 ? "./" + text : text;
  const LaunchResult made = RunProgram(plan.mksettings, {name, record}, "");
  if (!changed.empty()) fs::remove(changed);
  if (!made.started) return "cannot start " + plan.mksettings + ": " + made.error;
  if (made.status != 0) return "the settings text " + plan.settings.source + " was refused (see above)";
  const long long size = SizeOfFile(record);
  if (size != kSettingsRecordSize)
    return "mksettings made a settings record of " + std::to_string(size) + " bytes instead of " +
           std::to_string(kSettingsRecordSize);
  return "";
}

// The engine's extensions for this run: distinct exit statuses always, and what the settings or
// the postponed simulation need (a blackjack payoff the record cannot hold).
std::string ExtensionsText(const Plan& plan) {
  std::string text = "# Written by simulate for one run of the engine.\nexitStatuses = 1\n";
  for (const std::string& line : plan.keptExtensions) text += line + "\n";
  return text;
}

std::string FillWorkDir(const Options& opt, const Plan& plan, const std::string& work) {
  std::string error;
  if (!CopyFileTo(opt.tablesFile, Join(work, kTablesName), error)) return error;
  if (!CopyFileTo(opt.countsFile, Join(work, kCountsName), error)) return error;
  if (!WriteWholeFile(Join(work, kIniName), IniFileText(kTablesName, plan.variables), error)) return error;
  const std::string made = MakeSettingsRecord(plan, opt.settingsText, Join(work, kSettingsName));
  if (!made.empty()) return made;
  // After mksettings, which leaves its own extensions file for a payoff beside the record.
  if (!WriteWholeFile(Join(work, kExtensionsName), ExtensionsText(plan), error)) return error;
  return "";
}

// The directory options of this run, for the command that resumes it.
std::string DirectoryOptions(const Options& opt) {
  std::string text;
  if (opt.reportsDir != "reports") text += " --reports " + opt.reportsDir;
  if (!opt.postponeDir.empty()) text += " --postpone " + opt.postponeDir;
  return text;
}

bool IsPostponeFile(const std::string& name) {
  if (name.rfind("EXTEND.", 0) == 0) return true;
  const bool temporary = name.rfind("PF", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp";
  return name.rfind("POSTPONE.", 0) == 0 || name.rfind("START.", 0) == 0 || temporary;
}

// After the engine: files it had to leave in the working directory go to the user's
// directories, and the user is told where the report and a postponed simulation are. Returns
// false when a file could not be moved, so that the working directory is kept; twinsKept is false
// when a report lacks its results twins.
bool KeepResults(const Options& opt, const Plan& plan, const std::string& work, const DirectorySnapshot& reportsBefore,
                 const DirectorySnapshot& postponeBefore, bool& twinsKept) {
  twinsKept = true;
  bool allKept = true;
  std::string rescued;
  if (fs::exists(Join(work, "REPORT.TMP")) && (rescued = RescueFile(work, "REPORT.TMP", plan.reportsAbs)).empty()) {
    std::fprintf(stderr, "simulate: the report REPORT.TMP could not be moved out of %s\n", work.c_str());
    allKept = false;
  }
  // The twins go beside the report under its name, which another REPORT.TMP may have changed.
  for (const std::string& twin : {JsonTwinPath("REPORT.TMP"), CsvTwinPath("REPORT.TMP")}) {
    if (!fs::exists(Join(work, twin))) continue;
    std::error_code ec;
    const std::string to = rescued + twin.substr(std::string("REPORT.TMP").size());
    if (!rescued.empty() && !fs::exists(to, ec)) {
      fs::rename(Join(work, twin), to, ec);
      if (ec) {  // another file system
        ec.clear();
        if (fs::copy_file(Join(work, twin), to, ec)) fs::remove(Join(work, twin), ec);
      }
    }
    if (fs::exists(Join(work, twin))) {
      std::fprintf(stderr, "simulate: %s could not be moved out of %s\n", twin.c_str(), work.c_str());
      allKept = false;
    }
  }
  for (const char* name : {"POSTPONE.000", "START.000"}) {
    if (!fs::exists(Join(work, name))) continue;
    std::error_code ec;
    fs::remove(Join(plan.postponeAbs, name), ec);
    if (RescueFile(work, name, plan.postponeAbs).empty()) {
      std::fprintf(stderr, "simulate: %s could not be moved out of %s\n", name, work.c_str());
      allKept = false;
    }
  }
  // The results twins beside a report are not reports; the PERFORMANCE block follows each report.
  for (const std::string& name : ChangedFiles(reportsBefore, TakeSnapshot(plan.reportsAbs)))
    if (!IsPostponeFile(name) && !IsResultsTwinFile(name)) {
      std::printf("simulate: report written to %s\n", Join(opt.reportsDir, name).c_str());
      if (!PrintPerformanceOfReport(Join(plan.reportsAbs, name), Join(opt.reportsDir, name), opt.figures))
        twinsKept = false;
    }
  for (const std::string& name : ChangedFiles(postponeBefore, TakeSnapshot(plan.postponeAbs)))
    if (name.size() == 12 && name.rfind("POSTPONE.", 0) == 0) {
      const std::string extend = Join(plan.postponeAbs, ExtendName(name.substr(9)));
      std::error_code ec;
      fs::remove(extend, ec);
      std::string lines, error;
      for (const std::string& line : plan.keptExtensions) lines += line + "\n";
      if (!lines.empty() && !WriteWholeFile(extend, lines, error)) {
        std::fprintf(stderr, "simulate: %s\n", error.c_str());
        allKept = false;
      }
      KeepInputsBesidePostponed(plan.postponeAbs, name.substr(9));
      std::printf("simulate: simulation postponed as %s; resume it with: simulate%s --resume %s NAME\n",
                  Join(plan.postponeArg, name).c_str(), DirectoryOptions(opt).c_str(), name.substr(9).c_str());
    }
  // A resumed simulation's file is gone once the engine has read it; its marker, kept extensions
  // and kept inputs are then stale.
  if (opt.resume && !fs::exists(Join(plan.postponeAbs, "POSTPONE." + opt.resumeNumber))) {
    std::error_code ec;
    fs::remove(Join(plan.postponeAbs, "START." + opt.resumeNumber), ec);
    fs::remove(Join(plan.postponeAbs, ExtendName(opt.resumeNumber)), ec);
    DropResumedInputs(plan.postponeAbs, opt.resumeNumber);
  }
  return allKept;
}

int Simulate(const Options& opt, const char* argv0) {
  Plan plan;
  plan.binDir = opt.binDir.empty() ? OwnDirectory(argv0) : opt.binDir;
  if (plan.binDir.empty()) return Fail("cannot find the directory of the engine programs; name it with --bin DIR");

  std::string problem;
  if (!opt.resume) {
    problem = CheckNewSimulation(opt, plan);
    if (!problem.empty()) return Fail(problem);
  }
  if (!PrepareDirectory(opt.reportsDir, "report directory", plan.reportsAbs, problem)) return Fail(problem);
  plan.postponeArg = opt.postponeDir.empty() ? opt.reportsDir : opt.postponeDir;
  if (!PrepareDirectory(plan.postponeArg, "postpone directory", plan.postponeAbs, problem)) return Fail(problem);
  std::string build = opt.build;
  if (opt.resume) {
    problem = CheckResume(opt, plan, build);
    if (!problem.empty()) return Fail(problem);
  }
  plan.engine = Join(plan.binDir, build);
  problem = CheckProgram(plan.engine);
  if (!problem.empty()) return Fail(problem);

  std::string work;
  if (!MakeWorkDir(work, problem)) return Fail(problem);
  if (opt.resume) {
    if (!WriteWholeFile(Join(work, kExtensionsName), ExtensionsText(plan), problem)) {
      RemoveWorkDir(work);
      return Fail(problem);
    }
  } else {
    problem = FillWorkDir(opt, plan, work);
    if (!problem.empty()) {
      RemoveWorkDir(work);
      return Fail(problem + "; the engine was not started");
    }
  }
  // The run's inputs and the results twins, through the engine's extensions.
  problem = PrepareRunInputs(opt, opt.resume ? nullptr : &plan.settings, work, plan.postponeAbs, plan.variables, build);
  if (!problem.empty()) {
    RemoveWorkDir(work);
    return Fail(problem + "; the engine was not started");
  }

  std::vector<std::string> params = {kIniName, plan.reportsAbs + "/", plan.postponeAbs + "/"};
  if (opt.resume) {
    params.push_back(opt.resumeNumber);
    params.push_back(opt.resumeName);
  }
  const DirectorySnapshot reportsBefore = TakeSnapshot(plan.reportsAbs);
  const DirectorySnapshot postponeBefore = TakeSnapshot(plan.postponeAbs);
  std::fflush(stdout);
  LaunchResult run;
  {
    TerminalGuard terminal;
    run = RunProgram(plan.engine, params, work);
  }
  if (!run.started) {
    RemoveWorkDir(work);
    return Fail("cannot start " + plan.engine + ": " + run.error);
  }
  bool twinsKept = true;
  const bool allKept = KeepResults(opt, plan, work, reportsBefore, postponeBefore, twinsKept);
  if (run.signal != 0)
    std::fprintf(stderr, "simulate: %s was killed by signal %d (%s)\n", build.c_str(), run.signal,
                 strsignal(run.signal));
  else if (run.status == exit_status::kAbandoned)
    std::printf("simulate: the simulation was ended without a report\n");
  else if (run.status != exit_status::kReport && run.status != exit_status::kPostponed)
    std::fprintf(stderr, "simulate: %s ended with status %d\n", build.c_str(), run.status);
  if (allKept) RemoveWorkDir(work);
  else if (run.status == exit_status::kReport) return exit_status::kBadInput;
  // The report is there, but what simulate asked for beside it is not.
  if (!twinsKept && run.status == exit_status::kReport) return exit_status::kBadInput;
  return run.status;
}

}  // namespace

int RunSimulateCommand(const std::vector<std::string>& args, const char* argv0) {
  // A subcommand is the first argument; it parses the rest itself.
  if (!args.empty())
    if (const Subcommand* sub = FindSubcommand(args[0]))
      return sub->run(std::vector<std::string>(args.begin() + 1, args.end()), argv0);
  Options opt;
  const int status = ParseRunOptions(args, opt);
  if (status >= 0) return status;
  if (opt.Sharded()) return RunShardedSimulation(opt, args, argv0);
  return Simulate(opt, argv0);
}
