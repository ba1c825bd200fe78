#include "e2e/e2e_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

std::string BasicGameSettings(int maxShoes, const std::string& extraLines) {
  return "decks = 6\n"
         "shufflePoint = 234\n"
         "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n"
         "tableName = BASIC\n"
         "systemName = BASIC\n"
         "maxSessions = 1\n"
         "maxShoes = " + std::to_string(maxShoes) + "\n"
         "startBank = 10000\n"
         "aimBank = 20000\n"
         "randomSeed = 4711\n"
         "reportName = RUN\n" +
         extraLines;
}

EngineDirectory::EngineDirectory(const std::string& settingsText) {
  dir_.Write("settings.txt", settingsText);
  ProgramResult made = RunProgram(SIM_BIN_DIR "/mksettings", {"settings.txt", "Settings.$$$"}, path());
  EXPECT_EQ(made.status, 0) << made.output;
  std::filesystem::copy_file(SIM_SOURCE_DIR "/tests/fixtures/tables/basic_multideck.tbl",
                             path() + "/BASIC.TBL");
  dir_.Write("KVT_SC.INI", "SCRFILE=BASIC.TBL\r\nDAS=TRUE\r\nH17=FALSE\r\nSURRENDER=FALSE\r\n");
  dir_.Write("COUNTS.DAT", "HI-LO          1 1 1 1 1 0 0 0 -1 -1\r\n");
  std::filesystem::create_directory(path() + "/rep");
  std::filesystem::create_directory(path() + "/post");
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
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> EngineDirectory::ResultLines(const std::string& reportPath) const {
  std::vector<std::string> lines = FileLines(path() + "/" + reportPath);
  auto start = std::find(lines.begin(), lines.end(), "* S I M U L A T I O N   R E S U L T S *");
  return {start, lines.end()};
}
