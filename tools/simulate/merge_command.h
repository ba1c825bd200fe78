// simulate merge: state files into a report, through the engine that wrote them.
#pragma once
#include <string>
#include <vector>

// The program named in a state file's header, or an empty text (and error) when the file is not
// a readable state file.
std::string ProgramOfState(const std::string& path, std::string& error);

// Runs engine --merge REPORTSABS STATES with the engine's console into logPath, then prints
// "report written to" for the report it wrote (named under reportsArg). Returns its status.
int MergeStates(const std::string& engine, const std::string& reportsArg, const std::string& reportsAbs,
                const std::vector<std::string>& states, const std::string& logPath);

// simulate merge [--reports DIR] [--bin DIR] STATE...; args without the word merge.
int RunMergeCommand(const std::vector<std::string>& args, const char* argv0);
