// simulate's results subcommands summary and rerun (registered in their file), the PERFORMANCE block printed after a
// run's report, and the run inputs handed to the engine and carried across a postponement.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "figure_options.h"
#include "options.h"

// Reads and checks a results twin; on failure says in problem what is wrong with the file.
bool LoadTwin(const std::string& path, nlohmann::ordered_json& twin, std::string& problem);

// Whether a file of the report directory is a twin (or page) of a report rather than a report.
bool IsResultsTwinFile(const std::string& name);
// Prints the PERFORMANCE block and the optimal bets from the JSON twin of the report at
// reportPath. When the twins are not both there, says so on stderr, naming them under reportShown
// (the report as the user named it), and returns false.
bool PrintPerformanceOfReport(const std::string& reportPath, const std::string& reportShown,
                              const FigureOptions& figures);

// Before the engine starts: for a new simulation, the inputs of the run from the settings as read
// (by name as mksettings --dump writes them, and the text as given) and the user's files; for a
// resume (settings null), the inputs kept beside the postponed file, if any. Writes them with the
// extensions into workDir. Returns an empty text or what went wrong.
struct SettingsInput;
std::string PrepareRunInputs(const Options& opt, const SettingsInput* settings, const std::string& workDir,
                             const std::string& postponeDir, const std::vector<IniVariable>& variables,
                             const std::string& build);
// After the engine: keeps the inputs beside each new postponed file (extension nnn), and drops the
// copy of a resumed simulation whose postponed file the engine has consumed.
void KeepInputsBesidePostponed(const std::string& postponeDir, const std::string& extension);
void DropResumedInputs(const std::string& postponeDir, const std::string& extension);

// The inputs of a new simulation from the settings as read, kept for a postponement; empty text or
// what went wrong.
std::string InputsOfSettings(const Options& opt, const SettingsInput& settings, const std::vector<IniVariable>& variables,
                             const std::string& build);
// The inputs of a new simulation from the record in recordDir and the user's files, kept for a
// postponement; empty text or what went wrong.
std::string BuildNewRunInputs(const Options& opt, const std::string& recordDir, const std::vector<IniVariable>& variables,
                              const std::string& build);
// Sharded runs: the inputs once into the run's inputs directory, then into each shard's directory
// with the results extensions, so that the merge writes the twins with the run's inputs.
std::string PrepareShardRunInputs(const Options& opt, const SettingsInput* settings, const std::string& inputsDir,
                                  const std::vector<IniVariable>& variables, const std::string& build);
std::string AddShardRunInputs(const std::string& inputsDir, const std::string& shardDir);
