// The steps of a plain run of simulate, new or resumed, in the order RunCommand calls them: read
// and check the inputs (run_check.cpp), stage the working directory (run_stage.cpp), start the
// engine there (run_start.cpp), keep its results (run_keep.cpp). Each step reads the options and
// fills the plan for the steps after it; a step that fails cleans up what it made and returns the
// message to end with.
#pragma once
#include <string>
#include <vector>

#include "launch.h"
#include "options.h"
#include "settings_input.h"
#include "work_dir.h"

// The names of the engine's inputs in a working directory; the ini file names the tables file in
// capitals, as the engine upper-cases it.
inline constexpr const char* kIniName = "KVT_SC.INI";
inline constexpr const char* kSettingsName = "Settings.$$$";
inline constexpr const char* kTablesName = "TABLES.TBL";
inline constexpr const char* kCountsName = "COUNTS.DAT";
inline constexpr const char* kExtensionsName = "Extensions.$$$";
// Files the engine writes in its working directory for simulate: its progress, and the path of the
// report it took (so that a run beside others in one report directory reads only its own).
inline constexpr const char* kProgressName = "progress";
inline constexpr const char* kReportNameName = "report-name";
// The file whose existence asks the engine to postpone itself (made on SIGUSR1); the reasons of a
// save that failed come back in it.
inline constexpr const char* kPostponeRequestName = "postpone-request";

// The extension lines a postponed simulation needs again when it is resumed, kept beside it.
inline std::string ExtendName(const std::string& ext) { return "EXTEND." + ext; }

// Everything a run needs, checked before anything is started, and what the steps made.
struct RunPlan {
  std::string binDir;
  std::string build;        // the engine program's name
  std::string engine;       // path of the engine program
  std::string mksettings;   // path of mksettings (new simulations)
  std::string reportsAbs;   // absolute report directory
  std::string postponeAbs;  // absolute postpone directory
  std::string postponeArg;  // the postpone directory as the user gave it
  std::vector<IniVariable> variables;
  SettingsInput settings;                   // a new simulation's settings text, checked
  std::vector<std::string> keptExtensions;  // extension lines a resumed simulation needs again
  std::string workDir;                      // the fresh working directory
  std::string runInputs;                    // the run's inputs JSON, kept beside a postponed file
};

// 1. The engine programs, the inputs of a new simulation or the postponed file of a resumed one,
// and the report and postpone directories (made when missing).
std::string CheckRunInputs(const Options& opt, const char* argv0, RunPlan& plan);

// 2. A fresh working directory with the engine's inputs: for a new simulation the tables, counts,
// ini file and settings record; the extensions; the run's inputs for the results twins.
std::string StageWorkDir(const Options& opt, RunPlan& plan);
// The four inputs of a new simulation into dir: the tables and counts copied, the ini file, and
// the settings record made by mksettings (of the settings text as the command line changed it).
// The record's size is left to the caller to check.
std::string StageEngineInputs(const Options& opt, const SettingsInput& settings,
                              const std::vector<IniVariable>& variables, const std::string& mksettings,
                              const std::string& dir);

// 3. The engine in the working directory, the terminal passed through.
struct EngineRun {
  LaunchResult end;
  DirectorySnapshot postponeBefore;
};
// SIGUSR1 during a plain run: the request that the engine postpone the run, which it does at its
// next check (every 32 shoes, at most every 0.1 s). A signal before the engine starts is passed on
// at its start; one after it has ended asks for nothing. Installed for the life of the object.
class PlainPostponeSignal {
 public:
  PlainPostponeSignal();
  ~PlainPostponeSignal();
  static bool Requested();
};
std::string StartEngine(const Options& opt, const RunPlan& plan, EngineRun& run);

// 4. The report and a postponed simulation moved into the user's directories and announced, the
// working directory removed when all was kept. Returns simulate's exit status.
int KeepResults(const Options& opt, const RunPlan& plan, const EngineRun& run);
