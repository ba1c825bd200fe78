// The settings text of a new simulation as simulate sees it: read from its file or standard
// input, changed by --setting and its shorthands, parsed, and checked against every limit the
// engine would refuse or silently clamp, each fault named as FILE:LINE: name = value: must be ...
#pragma once
#include <string>
#include <vector>

#include "common/settings_text.h"
#include "config/settings_record.h"
#include "options.h"

struct SettingsInput {
  std::string source;                // the file name for messages ("stdin" for -)
  std::string text;                  // the file's lines, a line changed by --setting blanked, then the changes
  std::vector<std::string> origins;  // by line: "" for a line of the file, else the --setting text
  SettingsRecord record{};
  SettingsTextExtras extras;
  bool changed = false;              // the text differs from the file (changes, or standard input)
};

// Reads the settings text and applies the changes of the command line. On failure returns false
// with one message per fault, each naming the file and line or the --setting at fault.
bool LoadSettingsInput(const Options& opt, SettingsInput& input, std::vector<std::string>& errors);

// What the counting systems file says of the system the settings name, for the checks that
// depend on it.
struct CountingSystemFacts {
  bool found = false;
  int tcType = 0;                 // 0: no true count conversion
  int countValues[12] = {};       // by card value 2..11
};
CountingSystemFacts FindCountingSystem(const std::string& countsText, const std::string& systemName);

// The start count that the playing tables set with STARTCNT under the run's logical variables:
// the last assignment in the IF branches the variables choose, or 99 (the engine's default) when
// none is. Not known when an assignment is not a number or lies in a branch whose condition is
// not a plain variable (X, NOT X, TRUE, FALSE) that the variables give.
struct StartCountFacts {
  bool known = false;
  int value = 0;
};
StartCountFacts FindStartCount(const std::string& tablesText, const std::vector<IniVariable>& variables);

// The assignments "NAME = number;" of a playing variable in a playing-tables text: line and value.
std::vector<std::pair<int, long>> FindAssignments(const std::string& tablesText, const std::string& name);

// Checks the settings against the engine's limits. Returns the refusals; warnings (values the
// engine would run with but that are most likely not meant) go to warnings.
// coverBetting: the bets are those of the cover programs (coverBets) rather than betsByCount.
std::vector<std::string> CheckEngineLimits(const SettingsInput& input, const CountingSystemFacts& system,
                                           const StartCountFacts& start, bool coverBetting,
                                           std::vector<std::string>& warnings);

// Everything a new simulation's inputs must pass before anything is started, for simulate and its
// shard runs alike: the three files and the ini file are readable, the settings text with the
// command line's changes parses and keeps every limit of the engine (for the build opt.build), the
// tables' INSDIVIDE is at least 1. Faults and warnings go to stderr; returns an empty text when the
// run may start, otherwise the message to end with. On success sets input, the ini variables of
// the run (given ones, and the rule variables the tables test) and the extension lines the engine
// needs for these settings (a payoff the record cannot hold).
std::string CheckNewSimulationInputs(const Options& opt, SettingsInput& input, std::vector<IniVariable>& variables,
                                     std::vector<std::string>& extensions);
// The same, with the faults and warnings given back in findings rather than printed (for a front
// end that shows them itself): errors hold each fault as FILE:LINE: ..., warnings without a prefix.
struct InputFindings {
  std::vector<std::string> errors, warnings;
};
std::string CheckNewSimulationInputs(const Options& opt, SettingsInput& input, std::vector<IniVariable>& variables,
                                     std::vector<std::string>& extensions, InputFindings& findings);

// "FILE:LINE: " for the line that gives field, or "--setting NAME=VALUE: ", or "FILE: " with
// "(the default)" after the value when no line gives it.
std::string WhereIs(const SettingsInput& input, const std::string& field);
