// analyze indexes: the index of every playing deviation the tables can express, for the rules,
// counting system, penetration, deck resolution and integer conversion of a settings text, as a
// table, as JSON, as a playing-tables file and as plots.
#pragma once
#include <string>
#include <vector>

struct IndexOptions {
  std::string settings;
  std::vector<std::string> settingChanges;
  std::string countsFile;
  std::string system;      // --system: instead of the settings' systemName
  std::string build = "simstd";
  std::string plays;       // --plays LIST
  int jobs = 0;            // 0: every core the process may use
  double targetSe = 0.2;
  unsigned long long seed = 1;
  double maxCompositions = 2e7;
  bool json = false;
  std::string tables;      // --tables FILE
  std::string plot;        // --plot DIR
  bool quiet = false;      // no progress line
};

// Runs the command; the output goes to standard output, the progress line and messages to
// standard error. Returns the exit status: 0, 1 for refused input or a file not written, 5 when
// stopped by Ctrl-C with what was done.
int IndexesCommand(const IndexOptions& o, const std::vector<std::string>& commandLine);
