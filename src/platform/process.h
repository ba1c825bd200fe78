// Command line and ending the program.
#pragma once
#include <string>
#include <vector>

// Thrown by EndProgram and caught by main, so that a fatal path can be driven from a test.
struct ProgramEnd {
  int status;
};

// Ends the program with the given status: runs the end hook (the console registers its restore
// there when it starts), then leaves through ProgramEnd.
[[noreturn]] void EndProgram(int status);
// The function EndProgram calls before it leaves; nullptr for none.
void SetProgramEndHook(void (*hook)());

// The command-line parameters after the program name.
void SetCommandLine(int argc, char** argv);
void SetCommandLine(const std::vector<std::string>& params);
int ParamCount();
// Parameter i, counted from 1; empty when absent.
std::string ParamStr(int i);
