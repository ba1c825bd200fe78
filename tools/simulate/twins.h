// The results twins beside a report as simulate's commands read them: a twin loaded and checked,
// a twin told from a report, and the PERFORMANCE block printed from a report's twin.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "figure_options.h"

// Reads and checks a results twin; on failure says in problem what is wrong with the file.
bool LoadTwin(const std::string& path, nlohmann::ordered_json& twin, std::string& problem);

// The text of key in j, or an empty text when there is none.
std::string TextOf(const nlohmann::ordered_json& j, const char* key);

// Whether a file of the report directory is a twin (or page) of a report rather than a report.
bool IsResultsTwinFile(const std::string& name);

// Prints the PERFORMANCE block and the optimal bets from the JSON twin of the report at
// reportPath. When the twins are not both there, says so on stderr, naming them under reportShown
// (the report as the user named it), and returns false.
bool PrintPerformanceOfReport(const std::string& reportPath, const std::string& reportShown,
                              const FigureOptions& figures);
