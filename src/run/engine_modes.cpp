/*
 * Recognises a first argument beginning with "--" and answers it with the version, a merge through
 * RunMerge, or an error and status 2.
 */
#include "run/engine_modes.h"

#include <cstdio>

#include "core/build.h"
#include "core/version.h"
#include "run/merge.h"

bool IsEngineMode(int argc, char** argv) {
  return argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-';
}

int RunEngineMode(const std::vector<std::string>& args) {
  const std::string mode = args.empty() ? "" : args[0];
  if (mode == "--version") {
    std::printf("%s %s\n", kProgramName, kProjectVersion);
    return 0;
  }
  // The mode matched, so args is not empty and begin() + 1 is valid.
  if (mode == "--merge") return RunMerge(std::vector<std::string>(args.begin() + 1, args.end()));
  std::fprintf(stderr, "%s: unknown mode %s (the engine takes KVT_SC.INI REPORTDIR POSTPONEDIR [NNN NAME], --version, or --merge REPORTDIR STATE...)\n",
               kProgramName, mode.c_str());
  return 2;
}
