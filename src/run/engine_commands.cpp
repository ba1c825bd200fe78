/*
 * Answers command lines that ask for something other than a simulation: the version, the usage
 * text or a merge of shard states, which is handed to RunMerge. IsEngineCommand recognises such a
 * line, and RunEngineCommand then takes the arguments without the program's name.
 */
#include "run/engine_commands.h"

#include <cstdio>

#include "core/build.h"
#include "core/version.h"
#include "run/merge.h"

namespace {

void PrintEngineUsage() {
  // The first four values fill the heading, then the program's name is given once for each %s in
  // the usage lines; another such line needs another value.
  std::printf(
      "%s %s, blackjack simulation engine: %s, true count %s\n"
      "Usage: %s KVT_SC.INI REPORTDIR POSTPONEDIR           a new simulation\n"
      "       %s KVT_SC.INI REPORTDIR POSTPONEDIR NNN NAME  resumes run NNN\n"
      "       %s --merge REPORTDIR STATE...                 merges shard states\n"
      "          (--merge --report-name-file FILE ...: the report's path goes to FILE)\n"
      "       %s --version | --help\n"
      "A new simulation reads Settings.$$$, KVT_SC.INI, the tables file it names\n"
      "and COUNTS.DAT from the current directory; simulate prepares them from a\n"
      "settings text and starts the engine. See simulate(1) and simstd(1).\n",
      kProgramName, kProjectVersion, kCoverBetting ? "cover betting" : "no cover betting",
      kRoundTrueCount ? "rounded" : "truncated", kProgramName, kProgramName, kProgramName, kProgramName);
}

}  // namespace

// Characters are read in order, so an empty argument or a lone "-" stops at its terminator.
bool IsEngineCommand(int argc, char** argv) {
  return argc >= 2 && argv[1][0] == '-' && argv[1][1] == '-';
}

int RunEngineCommand(const std::vector<std::string>& args) {
  const std::string command = args.empty() ? "" : args[0];
  if (command == "--version") {
    std::printf("%s %s\n", kProgramName, kProjectVersion);
    return 0;
  }
  if (command == "--help") {
    PrintEngineUsage();
    return 0;
  }
  if (command == "--merge") return RunMerge(std::vector<std::string>(args.begin() + 1, args.end()));
  // An empty args also ends here, with status 2.
  std::fprintf(stderr, "%s: unknown command %s (the engine takes KVT_SC.INI REPORTDIR POSTPONEDIR [NNN NAME], --version, --help, or --merge REPORTDIR STATE...)\n",
               kProgramName, command.c_str());
  return 2;
}
