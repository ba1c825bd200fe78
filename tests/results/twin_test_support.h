// Runs of this build's program that leave the results twins beside the report.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/e2e_support.h"

// The Hi-Lo tables of the examples with the over/under 13 indexes added.
std::string HiLoTablesWithOverUnder();

struct TwinRun {
  std::shared_ptr<EngineDirectory> dir;
  int status = -1;
  std::string output;
  std::string reportName;  // the report file in rep/, e.g. "TWIN.001"
  std::string ReportPath() const;
  std::string TwinText() const;
  nlohmann::ordered_json Twin() const;
};

// A new simulation of the settings text with the Hi-Lo tables (DAS, S17, late surrender) and the
// extension resultsTwins = 1, plus any further extension lines.
TwinRun RunWithTwins(const std::string& settings, const std::string& extraExtensions = "");
