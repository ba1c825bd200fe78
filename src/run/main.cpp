// The engine's entry point: start-up of the playing tables, then the run.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/extensions.h"
#include "core/run_inputs.h"
#include "platform/end_request.h"
#include "platform/files.h"
#include "platform/process.h"
#include "run/engine_commands.h"
#include "run/run_engine.h"
#include "shard/shard_mode.h"
#include "tables/ini_file.h"
#include "tables/table_files.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  IgnorePostponeSignal();
  if (IsEngineCommand(argc, argv)) return RunEngineCommand(std::vector<std::string>(argv + 1, argv + argc));
  std::string extensionError = LoadExtensions();
  if (extensionError.empty()) extensionError = LoadRunInputs();
  if (!extensionError.empty()) {
    std::fprintf(stderr, "%s\n", extensionError.c_str());
    return 1;
  }
  SetCommandLine(argc, argv);
  if (const std::string shardError = PrepareShardMode(); !shardError.empty()) {
    std::fprintf(stderr, "%s\n", shardError.c_str());
    return 1;
  }
  // A shard has taken the end signals by now: a stop its front end sent earlier was held for it.
  LetEndSignalsIn();
  ConsoleInit();
  try {
    InitPlayingTables();
    RunEngine();
  } catch (const ProgramEnd& end) {
    RemoveCreatedTableFiles();  // hardening: an early end leaves none of the compiled tables behind
    ConsoleRestore();
    return end.status;
  } catch (const std::exception& e) {
    ConsoleRestore();
    std::fprintf(stderr, "internal error: %s\n", e.what());
    return 1;
  }
  ConsoleRestore();
  return 0;
}
