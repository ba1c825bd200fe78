// What every fuzz target shares: a private working directory, the engine's fixed inputs, and the run
// of a simulation as the engine's own sequence does it, capped at a few shoes. A target is one file
// "NAME_fuzz.cpp" defining LLVMFuzzerTestOneInput with these helpers; a line "// fuzz-variants: ..."
// in it names the programs it is built for (simstd when there is none).
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

// Enters the target's own empty working directory (made once per process) and empties it.
void FreshDirectory();

void WriteFile(const std::string& name, const std::uint8_t* data, std::size_t size);
void WriteFile(const std::string& name, const std::string& text);

// A file of the source tree (examples, fixtures), read once.
const std::string& SourceFile(const std::string& relativePath);

// The engine's state, playing variables, console and keyboard as a fresh program has them; the
// console draws into its model only and the keyboard has no keys.
void FreshEngine();

// The settings record of mksettings' defaults with these settings-text lines applied.
std::vector<std::uint8_t> SettingsRecordOf(const std::string& settingsText);

// Runs the action; the engine ends fatal errors by throwing ProgramEnd, which is caught here.
void Guarded(const std::function<void()>& action);

// The inputs of a new simulation in the working directory: "Settings.$$$", "KVT_SC.INI" naming
// "TABLES.TBL" with the variables DAS, H17 and SURRENDER, the tables and "COUNTS.DAT".
void WriteNewSimulation(const std::vector<std::uint8_t>& record, const std::string& tables,
                        const std::string& counts);

// The engine's run for the command line (three parameters: a new simulation, five: a resume),
// as its entry point and run sequence do it, with the run held to at most `shoes` more shoes.
void RunCapped(const std::vector<std::string>& commandLine, int shoes);

}  // namespace fuzz
