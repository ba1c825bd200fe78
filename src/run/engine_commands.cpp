#include "run/engine_commands.h"

#include <cstdio>

#include "core/build.h"
#include "core/version.h"
#include "run/merge.h"

bool IsEngineCommand(int argc, char** argv) {
  return argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-';
}

int RunEngineCommand(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command == "--version") {
    std::printf("%s %s\n", kProgramName, kProjectVersion);
    return 0;
  }
  if (command == "--merge") return RunMerge(std::vector<std::string>(args.begin() + 1, args.end()));
  std::fprintf(stderr, "%s: unknown command %s (the engine takes KVT_SC.INI REPORTDIR POSTPONEDIR [NNN NAME], --version, or --merge REPORTDIR STATE...)\n",
               kProgramName, command.c_str());
  return 2;
}
