// A working directory prepared as the front end leaves it, and runs of this build's program in it.
#pragma once
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/test_support.h"

// The settings text of a small six-deck basic-strategy game of maxShoes shoes; extra lines add
// fields or replace the game's own.
std::string BasicGameSettings(int maxShoes = 20, const std::string& extraLines = "");

class EngineDirectory {
 public:
  // Writes "Settings.$$$" (through mksettings), "KVT_SC.INI" naming "TABLES.TBL", the playing
  // tables and "COUNTS.DAT" (files of the source tree, paths relative to it; the ini variables as
  // "NAME=VALUE" lines), and makes the report and postpone directories "rep" and "post".
  EngineDirectory(const std::string& settingsText, const std::string& tablesFile,
                  const std::string& iniVariables, const std::string& countsFile);
  // Multi-deck basic strategy, S17 and DAS, without surrender.
  explicit EngineDirectory(const std::string& settingsText);
  ProgramResult Run(const std::vector<std::string>& args, const std::string& keys = "") const;
  // A new simulation: KVT_SC.INI rep post.
  ProgramResult RunNew(const std::string& keys = "") const;
  const std::string& path() const { return dir_.path(); }
  // A program of this build's bin directory: simcov, simcovr, simstd or simstdr.
  ProgramResult RunProgramNamed(const std::string& name, const std::string& keys = "") const;
  ProgramResult RunProgramNamed(const std::string& name, const std::vector<std::string>& args,
                                const std::string& keys = "") const;
  bool Exists(const std::string& name) const;
  std::vector<std::string> Names(const std::string& subdir = ".") const;
  // The report's lines from the results banner on (what does not depend on the clock).
  std::vector<std::string> ResultLines(const std::string& reportPath) const;

 private:
  TempDir dir_;
};
