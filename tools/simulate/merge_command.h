// simulate merge: state files into a report, through the engine that wrote them.
#pragma once
#include <string>
#include <vector>

#include "figure_options.h"

// The program named in a state file's header, or an empty text (and error) when the file is not
// a readable state file.
std::string ProgramOfState(const std::string& path, std::string& error);

// Runs engine --merge REPORTSABS STATES with the engine's console into logPath, then prints
// "report written to" for the report it wrote (named under reportsArg) and, when the states asked
// for the results twins (twinsAsked), the PERFORMANCE block at figures. Returns its status, 1 when a
// report asked for lacks its twins.
int MergeStates(const std::string& engine, const std::string& reportsArg, const std::string& reportsAbs,
                const std::vector<std::string>& states, const std::string& logPath, const FigureOptions& figures,
                bool twinsAsked);

// Whether the state file's run asked for the results twins (its extensions hold resultsTwins = 1).
bool StatesAskForTwins(const std::string& path);

// simulate merge [--reports DIR] [--bin DIR] STATE...; args without the word merge.
int MergeCommand(const std::vector<std::string>& args, const char* argv0);
