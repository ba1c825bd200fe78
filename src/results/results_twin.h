// The results twins of a report: NAME.nnn.json, every input, rule and figure of the report at full
// precision with the decision figures and the optimal bets, and NAME.nnn.counts.csv, one row a
// tracked count. Written beside the report when the extension resultsTwins is 1. The layout is
// versioned by its "schema" key and documented in docs/results-schema.json.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

inline constexpr int kResultsSchema = 1;

// The twin of the report just written, from the state the report was written from, the run's
// inputs text and the extensions. Call after WriteReport.
nlohmann::ordered_json BuildResultsJson();

// Writes both twins beside sim.reportPath when resultsTwins = 1; a twin that cannot be written is
// said on stderr and leaves the report as it is.
void WriteResultsTwins();

// The counts CSV of a twin: a header line, then one line a count row, numbers in C locale at full
// precision, an empty field for null.
std::string CountsCsvText(const nlohmann::ordered_json& twin);

// Set by a resume: true when the postponed file was resumed without its digest (the extension
// unverified = 1); the twin then holds "unverified": true.
void SetResumedUnverified(bool unverified);
bool ResumedUnverified();

// Paths of the twins of a report path.
std::string JsonTwinPath(const std::string& reportPath);
std::string CsvTwinPath(const std::string& reportPath);
