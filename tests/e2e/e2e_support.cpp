/*
 * Prepares a temporary directory with the settings, tables, counts and ini file for a run, and
 * starts programs in it. The constructor has to finish first, since it turns the settings text
 * into the file the engine reads. The runs share that directory as their working directory, so
 * what one leaves behind is there for the next run and for the methods that look at files.
 */
#include "e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

std::string BasicGameSettings(int maxShoes, const std::string& extraLines) {
  const std::vector<std::string> base = {
      "decks = 6",
      "shufflePoint = 234",
      "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame",
      "tableName = BASIC",
      "systemName = BASIC",
      "maxSessions = 1",
      "maxShoes = " + std::to_string(maxShoes),
      "startBank = 10000",
      "aimBank = 20000",
      "randomSeed = 4711",
      "reportName = RUN"};
  const std::vector<std::string> extra = SplitLines(extraLines);
  auto given = [&extra](const std::string& line) {
    // The name ends at the first blank, so an extra line replaces a base line only when written as
    // "name = value". With "maxSessions = 0" the base line "maxSessions = 1" is left out.
    const std::string name = line.substr(0, line.find(' '));
    for (const auto& e : extra)
      if (e.substr(0, e.find(' ')) == name) return true;
    return false;
  };
  std::string text;
  for (const auto& line : base)
    if (!given(line)) text += line + "\n";
  return text + extraLines;
}

EngineDirectory::EngineDirectory(const std::string& settingsText)
    : EngineDirectory(settingsText, "tests/fixtures/tables/basic_multideck.tbl",
                      "DAS=TRUE\nH17=FALSE\nSURRENDER=FALSE", "examples/COUNTS.DAT") {}

EngineDirectory::EngineDirectory(const std::string& settingsText, const std::string& tablesFile,
                                 const std::string& iniVariables, const std::string& countsFile) {
  dir_.Write("settings.txt", settingsText);
  ProgramResult made = RunProgram(SIM_BIN_DIR "/mksettings", {"settings.txt", "Settings.$$$"}, path());
  // ASSERT_EQ returns from its function and cannot be used in a constructor, so a failure is
  // recorded here and the set-up goes on.
  EXPECT_EQ(made.status, 0) << made.output;
  const std::string source = SIM_SOURCE_DIR "/";
  // The copy gets the fixed name that the ini file refers to, whatever the source is called.
  std::filesystem::copy_file(source + tablesFile, path() + "/TABLES.TBL");
  std::filesystem::copy_file(source + countsFile, path() + "/COUNTS.DAT");
  std::string ini = "SCRFILE=TABLES.TBL\r\n";
  for (const std::string& line : SplitLines(iniVariables)) ini += line + "\r\n";
  dir_.Write("KVT_SC.INI", ini);
  std::filesystem::create_directory(path() + "/rep");
  std::filesystem::create_directory(path() + "/post");
}

ProgramResult EngineDirectory::RunProgramNamed(const std::string& name, const std::string& keys) const {
  return RunProgramNamed(name, {"KVT_SC.INI", "rep", "post"}, keys);
}

ProgramResult EngineDirectory::RunProgramNamed(const std::string& name, const std::vector<std::string>& args,
                                               const std::string& keys) const {
  return RunProgram(std::string(SIM_BIN_DIR) + "/" + name, args, path(), keys);
}

ProgramResult EngineDirectory::Run(const std::vector<std::string>& args, const std::string& keys) const {
  return RunProgram(SIM_PROGRAM, args, path(), keys);
}

ProgramResult EngineDirectory::RunNew(const std::string& keys) const {
  return Run({"KVT_SC.INI", "rep", "post"}, keys);
}

bool EngineDirectory::Exists(const std::string& name) const {
  return std::filesystem::exists(path() + "/" + name);
}

std::vector<std::string> EngineDirectory::Names(const std::string& subdir) const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path() + "/" + subdir))
    names.push_back(e.path().filename().string());
  // A directory iterator gives no particular order, and callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> EngineDirectory::ResultLines(const std::string& reportPath) const {
  std::vector<std::string> lines = FileLines(path() + "/" + reportPath);
  // Without the banner the result is empty, so check its size before comparing two reports: two
  // empty ones would be equal.
  auto start = std::find(lines.begin(), lines.end(), "* S I M U L A T I O N   R E S U L T S *");
  return {start, lines.end()};
}
