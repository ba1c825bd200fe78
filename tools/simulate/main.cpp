// simulate: the command-line front end of the engine.
#include <string>
#include <vector>

#include "platform/files.h"
#include "simulate/simulate.h"
#include "simulate/sweeper.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  // While there is one thread: the working directories of a simulate killed outright are swept.
  StartSweeper(SweepRule::kUnlessNeeded);
  return RunSimulateCommand(std::vector<std::string>(argv + 1, argv + argc), argv[0]);
}
