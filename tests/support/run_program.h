// Runs a program as a child process, for end-to-end tests.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
  int status = -1;     // exit status, or -1 when the program did not exit normally
  std::string output;  // stdout, with stderr too unless it was asked for apart
  std::string errors;  // stderr, when asked for apart
};

struct ProgramInput {
  std::string stdinText;
  std::vector<std::string> env;  // "NAME=VALUE" entries set for the child, replacing the test's own
  bool separateErrors = false;
};

// Runs program with args in directory dir. No file is written into dir.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const ProgramInput& input);
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, const std::string& stdinText = "");

// The path of the report simulate names in its output ("simulate: report written to PATH"), the last
// one when it names several; empty when it names none.
std::string ReportWrittenTo(const std::string& output);
