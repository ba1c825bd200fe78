/*
 * Keeps one parameter list and one end hook for the whole process; either SetCommandLine replaces
 * the list, which ParamCount and ParamStr then read.
 */
#include "platform/process.h"

namespace {
std::vector<std::string> parameters;
void (*programEndHook)() = nullptr;
}  // namespace

void SetProgramEndHook(void (*hook)()) { programEndHook = hook; }

void EndProgram(int status) {
  // The hook has finished before the exception starts to unwind the stack.
  if (programEndHook != nullptr) programEndHook();
  throw ProgramEnd{status};
}

void SetCommandLine(int argc, char** argv) {
  parameters.clear();
  for (int i = 1; i < argc; ++i) parameters.emplace_back(argv[i]);
}

void SetCommandLine(const std::vector<std::string>& params) { parameters = params; }

int ParamCount() { return static_cast<int>(parameters.size()); }

std::string ParamStr(int i) {
  if (i < 1 || i > ParamCount()) return "";
  return parameters[static_cast<std::size_t>(i - 1)];
}
