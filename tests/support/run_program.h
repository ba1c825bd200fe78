// Runs a program of this build as a child process, for end-to-end tests.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // stdout and stderr together
};

// Runs program with args in directory dir, feeding stdinText to its standard input.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& stdinText = "");
