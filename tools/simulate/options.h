// The command line of simulate: options, their checks and the help text.
//
// A group of run options may live in a file of its own (figure_options.cpp, shard_options.cpp): it
// adds its fields to Options, and kRunOptionGroups in options.cpp lists its function that declares
// the options on the CLI11 app and the one (optional) that refuses a bad combination after parsing.
#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "figure_options.h"

// A logical variable for the ini file: its name (upper case) and value.
struct IniVariable {
  std::string name;
  bool value = false;
};

struct Options {
  bool help = false;
  // A new simulation: the three inputs. settingsText "-" is standard input.
  std::string settingsText, tablesFile, countsFile;
  std::string iniFile;                 // --ini: logical variables taken from an ini file
  std::vector<IniVariable> variables;  // --variable (or --set), in the order given
  std::string build = "simstd";        // --build
  bool buildGiven = false;
  std::string reportsDir = "reports";  // --reports
  std::string postponeDir;             // --postpone; empty = the reports directory
  std::string binDir;                  // --bin; empty = simulate's own directory
  std::string progressFile;            // --progress-file: the run's progress as JSON, for a front end
  // A resumed simulation: --resume N NAME.
  bool resume = false;
  std::string resumeNumber;            // three digits, "007"
  std::string resumeName;
  bool unverified = false;             // --unverified: resumed without the postponed file's digest
  // Changes to the settings text: --setting NAME=VALUE in the order given, then the shorthands
  // --seed (randomSeed), --shoes (maxShoes) and --name (reportName) as settings lines.
  std::vector<std::string> settingOverrides;
  // Sharded runs (shard_options.cpp): --jobs N, --shards K, --shard I/K, --state FILE, --state-dir DIR.
  int jobs = -1;            // -1 not given; 0 every core
  int shards = 0;           // 0 not given: kDefaultShards (job_runner.h)
  std::string shard;        // "I/K" of a single shard
  std::string stateFile;
  std::string stateDir;
  // Postponing a sharded run (shard_options.cpp): --postpone-after SECONDS, --postpone-dir DIR and
  // --resume-shards DIR.
  double postponeAfter = 0;  // 0: not given
  std::string postponeShardsDir;
  std::string resumeShards;
  bool Sharded() const { return jobs >= 0 || shards > 0 || !shard.empty() || !resumeShards.empty(); }
  // Figures printed after the report (figure_options.cpp): --unit, --rounds-per-hour, --ror,
  // --spread, --bank.
  FigureOptions figures;
};

// Parses the arguments after the program name into opt. Returns -1 when the run should go on;
// otherwise the status to exit with at once (0 after --help or --version, 2 after a bad command
// line, which has been reported on stderr).
int ParseRunOptions(const std::vector<std::string>& args, Options& opt,
                    const std::string& program = "simulate");

// Checks NAME=VALUE of --variable (or its older spelling --set, the option named in the messages)
// and turns it into a variable; on failure returns nothing and sets error.
std::optional<IniVariable> ParseVariable(const std::string& option, const std::string& text, std::string& error);

// Checks a logical variable's name as the engine's ini file and conditions need it; returns an
// empty text when it is good, otherwise what is wrong.
std::string CheckVariableName(const std::string& name);

// Reads TRUE or FALSE in any letter case.
std::optional<bool> ParseTruth(const std::string& text);

// The number of --resume as the three digits of the postponed file's extension ("7" gives "007"),
// or nothing when it is not a whole number from 0 to 999.
std::optional<std::string> PostponeExtension(const std::string& text);

// Checks the name of a postponed simulation (the report base name); empty text when good.
std::string CheckResumeName(const std::string& name);

// The text of simulate --help.
std::string HelpText();
