// The run's inputs as JSON, which simulate hands to the engine (named by the extension runInputs,
// with resultsTwins = 1) so that the results twin beside the report holds them: the settings as
// the settings text's fields by name, the ini variables, the playing-tables file's name, text and
// SHA-256, the counting system's line of the counting-systems file, the seed and the program.
//
// A resumed simulation has no settings text: when a run is postponed simulate keeps its inputs
// beside the postponed file as "POSTPONE.nnn.inputs.json" and hands them to the engine again on
// resume (and deletes the copy once the resumed run has ended without postponing again).
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "options.h"
#include "settings_input.h"

inline constexpr const char* kRunInputsName = "RunInputs.$$$";

// The SHA-256 of the bytes as 64 lower-case hex digits (OpenSSL's EVP digest).
std::string Sha256Hex(const std::string& bytes);

// The line of a counting-systems text whose system name is name (any letter case), or nothing.
std::optional<std::string> CountingSystemLine(const std::string& countsText, const std::string& name);

// The fields of a settings text ("name = value" lines, # comments) in order.
nlohmann::ordered_json SettingsFields(const std::string& settingsText);

// The inputs JSON of a new simulation: settingsDump is the settings as mksettings --dump writes
// them, settingsText (may be empty) the settings text as given.
std::string RunInputsText(const std::string& settingsDump, const std::string& settingsText,
                          const std::vector<IniVariable>& variables, const std::string& tablesPath,
                          const std::string& countsPath, const std::string& build, std::string& error);

// The inputs JSON of a new simulation from its settings as read and checked (empty text and error
// when a file cannot be read).
std::string RunInputsOfSettings(const Options& opt, const SettingsInput& settings,
                                const std::vector<IniVariable>& variables, const std::string& build, std::string& error);

// Writes the inputs into the working directory and adds runInputs and resultsTwins = 1 to its
// "Extensions.$$$".
bool WriteRunInputs(const std::string& workDir, const std::string& inputsText, std::string& error);
// Adds the lines and resultsTwins = 1 to the working directory's "Extensions.$$$".
bool AddResultsExtensions(const std::string& workDir, const std::string& lines, std::string& error);

// The name of the inputs kept beside a postponed simulation: "POSTPONE.nnn.inputs.json".
std::string PostponedInputsName(const std::string& extension);

// Writes the file whole under a temporary name beside it, syncs it and renames it over path, so
// that path holds the earlier bytes or the new ones, never a part; false (path untouched, the
// temporary file removed) when it cannot.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// What is wrong with kept inputs text (not JSON, not an object, a key of the inputs missing), or
// an empty text when it can be handed to the engine.
std::string RunInputsProblem(const std::string& inputsText);
