// The figures simulate summary draws from a run's twin (DI, SCORE, N0, win per round and the
// ramps: SCORE-optimal within the run's spread, Kelly for the bank, the run's own), asked of a
// child `simulate summary TWIN --json` for the results panel.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

// simulate summary's JSON of the twin at twinPath; scratchDir takes its output for the while.
// False with what went wrong (the program's message among it).
bool SummaryOfTwin(const std::string& simulate, const std::string& twinPath, const std::string& scratchDir,
                   nlohmann::ordered_json& summary, std::string& error);
