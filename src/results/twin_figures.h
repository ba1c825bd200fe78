// The decision figures and the optimal bets of a results twin, formed from the twin alone, so that
// the engine writing it and simulate's summary reading it give the same figures.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "results/performance.h"

// The number at key of an object, when it is there and finite.
std::optional<double> FiniteNumber(const nlohmann::ordered_json& j, const char* key);

struct DecisionOptions {
  double unit = 1;                       // money of a betting unit
  double roundsPerHour = 100;
  std::optional<double> bank;            // in units; default the run's start bank
  std::vector<double> risks = {0.135, 0.05};
  std::optional<BetSpread> spread;       // default the run's own smallest and largest bet
  std::optional<double> wongOutBelow;    // the SCORE ramp leaves below this true count
  std::optional<double> hours;           // a trip of this many hours (roundsPerHour dealt an hour)
  std::optional<double> goal;            // a win in units to aim at before ruin
};

// The deepest nesting of arrays and objects read from a twin or its run inputs: a twin nests five
// levels, and a text nested far deeper would take the JSON library's recursive copies and dumps
// past the stack.
inline constexpr int kMaxTwinNesting = 64;

// Parses JSON text into json, refusing nesting deeper than kMaxTwinNesting before any of it is
// kept. Empty text when parsed, otherwise what is wrong ("it is not JSON", or its nesting).
std::string ParseTwinJson(std::string_view text, nlohmann::ordered_json& json);

// Empty text when the JSON is a results twin of this schema that the tools can read, otherwise
// what is wrong with it: once it passes, every key the figures below read is there with its type.
std::string CheckTwin(const nlohmann::ordered_json& twin);

// The member key of an object, or null when j is no object or has no such key (a const JSON's
// operator[] must not be asked for a missing key).
const nlohmann::ordered_json& Member(const nlohmann::ordered_json& j, const char* key);

// The per-count figures of the twin's count rows.
std::vector<CountFigures> CountFiguresOfTwin(const nlohmann::ordered_json& twin);
// The sub-units of a betting unit in the settings text of the run (its own unitMult when the run's
// inputs hold the text, else the record's).
int TextUnitMult(const nlohmann::ordered_json& twin);
// The run's own smallest and largest bet in whole units over the tracked counts.
BetSpread RunSpread(const nlohmann::ordered_json& twin);

// The "performance" block: the run's win rate and spread as the report measured them (per round
// played), through PerformanceJson.
nlohmann::ordered_json PerformanceOfTwin(const nlohmann::ordered_json& twin, const DecisionOptions& options);
// The "optimalBets" block: the Kelly bets by count within the spread, the settings line(s) taking
// them, and the win, DI, SCORE and risk of ruin the ramp gives beside those of the run's own bets
// by the same model.
nlohmann::ordered_json OptimalBetsOfTwin(const nlohmann::ordered_json& twin, const DecisionOptions& options);

// The PERFORMANCE block as text lines, for simulate (the ramps follow it: results/ramp_block.h); a
// null figure reads "n/a" with the reason.
std::string PerformanceText(const nlohmann::ordered_json& performance);
