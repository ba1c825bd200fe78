// The engine's entry point: start-up of the playing tables, then the run.
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "platform/process.h"
#include "run/run_engine.h"
#include "tables/ini_file.h"

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  ConsoleInit();
  try {
    InitPlayingTables();
    RunEngine();
  } catch (const ProgramEnd& end) {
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
