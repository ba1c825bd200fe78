// simulate rerun: a simulation run again from the inputs held in its JSON twin.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "figure_options.h"

// simulate rerun FILE.json [--shoes N] [--seed S] [--reports DIR] [--bin DIR] [figure options];
// args without the word rerun. The exit status, that of the simulation run again.
int RerunCommand(const std::vector<std::string>& args, const char* argv0);

// How a twin's simulation is run again: rerun's options, further settings lines (NAME=VALUE, as
// --setting takes them) and, when logPath is given, simulate's output into that file instead of the
// terminal.
struct RerunOptions {
  std::string shoes, seed, reports = "reports", binDir;
  std::vector<std::string> settings;
  std::string logPath;
};

// Runs the simulation of the twin read from file again through simulate; the exit status, 1 after
// saying why when its run inputs cannot run again.
int RerunTwin(const std::string& file, const nlohmann::ordered_json& twin, const RerunOptions& o,
              const FigureTexts& texts, const char* argv0);
