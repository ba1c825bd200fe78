// The points of simulate sweep: the fields it varies (--vary FIELD=V1,V2,...), their cross
// product, and each point's figures as a row of the sweep's table, CSV and JSON.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// A sweep of more points than this asks for --yes: each point is a whole sharded run.
inline constexpr std::size_t kMaxSweepPointsWithoutYes = 24;

// What a varied field is: a field of the settings text (penetration and rules among them), a
// logical variable of the ini file that the playing tables test, or spread (the SCORE-optimal
// ramp within MIN-MAX).
enum class SweepFieldKind { kSetting, kVariable, kSpread };

struct SweepField {
  std::string name;
  SweepFieldKind kind = SweepFieldKind::kSetting;
  std::vector<std::string> values;
};

// Reads FIELD=V1,V2,... (values separated by "|" instead when a value holds commas, as the tables
// and flags of the settings do). testedVariables: the upper-case variables the tables test. False
// with what is wrong: an unknown field (with the spelling it may have meant), an empty list or
// value, a field given twice, a variable's value not TRUE or FALSE, a spread not MIN-MAX.
bool ParseVary(const std::string& text, const std::set<std::string>& testedVariables,
               const std::vector<SweepField>& earlier, SweepField& field, std::string& error);

// The points of the cross product, each the index of its value in every field; the last field
// varies fastest.
std::vector<std::vector<std::size_t>> SweepPoints(const std::vector<SweepField>& fields);

// The figures of a point's row, in this order, after the varied fields.
const std::vector<std::string>& SweepFigureNames();
// A point's figures from its run's results twin: rounds played, the initial bet advantage and its
// standard error (per cent), win and SD per round (units), DI, SCORE, N0 (rounds) and the risk of
// ruin of the run's bank (a fraction); null where the twin has none.
nlohmann::ordered_json SweepFigures(const nlohmann::ordered_json& twin);

// The rows as CSV: a header of the varied fields and the figures, then one line a row; a text
// holding a comma or a quote is quoted, a null figure is empty.
std::string SweepCsv(const std::vector<std::string>& fieldNames, const nlohmann::ordered_json& rows);
// The rows as a table for the terminal.
std::string SweepTable(const std::vector<std::string>& fieldNames, const nlohmann::ordered_json& rows);
