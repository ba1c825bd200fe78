/*
 * Builds a command line around one required twin file, parses it together with the figure options
 * and then loads the twin; both steps return -1 to go on.
 */
#include "twin_command.h"

#include "command_line.h"
#include "twins.h"

TwinCommandLine::TwinCommandLine(const std::string& command, const std::string& usage, const std::string& description) {
  SetUpCommandApp(app_, command, usage);
  app_.description(description);
  app_.footer(ExitStatusHelp());
  app_.add_option("file", file_, "the run's NAME.nnn.json")->required()->group("");
}

int TwinCommandLine::Parse(const std::vector<std::string>& args) {
  texts_.Add(app_);
  // Status 0 also ends the command (--help), hence the test for non-negative.
  if (const int status = ParseCommandLine(app_, args); status >= 0) return status;
  std::string problem;
  if (!texts_.Take(figures_, problem)) return Fail(problem);
  return -1;
}

int TwinCommandLine::Load() {
  std::string problem;
  if (!LoadTwin(file_, twin_, problem)) return Fail(problem);
  return -1;
}
