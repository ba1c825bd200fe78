// The command line of simulate: options, their checks and the help text.
#pragma once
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
  // A new simulation: the three inputs.
  std::string settingsText, tablesFile, countsFile;
  std::string iniFile;                 // --ini: logical variables taken from an ini file
  std::vector<IniVariable> variables;  // --set, in the order given
  std::string build = "simstd";        // --build
  bool buildGiven = false;
  std::string reportsDir = "reports";  // --reports
  std::string postponeDir;             // --postpone; empty = the reports directory
  std::string binDir;                  // --bin; empty = simulate's own directory
  // A resumed simulation: --resume N NAME.
  bool resume = false;
  std::string resumeNumber;            // three digits, "007"
  std::string resumeName;
  // Figures printed after the report: --unit, --rounds-per-hour, --ror, --spread, --bank.
  FigureOptions figures;
};

// Parses the arguments after the program name. On a bad command line returns nothing and sets
// error to a message that says what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// Checks NAME=VALUE of --set and turns it into a variable; on failure returns nothing and sets error.
std::optional<IniVariable> ParseSetting(const std::string& text, std::string& error);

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

const char* HelpText();
