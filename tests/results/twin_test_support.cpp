/*
 * Prepares a run directory with the twins extension switched on, runs the program there and
 * collects its status, output and report name. TwinText and Twin read the file anew at each call.
 * The shared directory handle in TwinRun goes with every copy of the result.
 */
#include "results/twin_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string HiLoTablesWithOverUnder() {
  std::ifstream in(SIM_SOURCE_DIR "/examples/hilo.tbl", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The leading newline keeps OVERINDEX on a line of its own even if the file does not end with
  // one.
  return text.str() + "\nOVERINDEX = 2;\nUNDERINDEX = -2;\n";
}

std::string TwinRun::ReportPath() const { return dir->path() + "/rep/" + reportName; }

std::string TwinRun::TwinText() const {
  std::ifstream in(ReportPath() + ".json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

nlohmann::ordered_json TwinRun::Twin() const { return nlohmann::ordered_json::parse(TwinText()); }

TwinRun RunWithTwins(const std::string& settings, const std::string& extraExtensions) {
  TwinRun run;
  run.dir = std::make_shared<EngineDirectory>(settings, "examples/hilo.tbl", "DAS=TRUE\nH17=FALSE\nSURRENDER=TRUE",
                                              "examples/COUNTS.DAT");
  {
    std::ofstream tables(run.dir->path() + "/TABLES.TBL", std::ios::binary | std::ios::trunc);
    tables << HiLoTablesWithOverUnder();
    std::ofstream ext(run.dir->path() + "/Extensions.$$$", std::ios::binary);
    ext << "resultsTwins = 1\n" << extraExtensions;
  }
  const ProgramResult result = run.dir->RunNew();
  run.status = result.status;
  run.output = result.output;
  // Whatever is neither JSON nor CSV is taken as the report; with no such file the name stays
  // empty.
  for (const std::string& name : run.dir->Names("rep"))
    if (name.find(".json") == std::string::npos && name.find(".csv") == std::string::npos) run.reportName = name;
  return run;
}
