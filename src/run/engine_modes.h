// The engine's own modes beyond a simulation: a first argument beginning with "--", which the
// front end of the record never passes (it always passes the ini file's name first).
#pragma once
#include <string>
#include <vector>

bool IsEngineMode(int argc, char** argv);
// Runs the mode and returns the exit status.
int RunEngineMode(const std::vector<std::string>& args);
