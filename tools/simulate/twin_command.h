// The command line shared by the subcommands that read a run's JSON twin (plot, summary, rerun):
// the usage and description, the twin's file, the command's own options, then the figure options,
// and the twin loaded and checked.
#pragma once
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "figure_options.h"

class TwinCommandLine {
 public:
  // command is "simulate plot" and the like; the command adds its own options on App() before Parse.
  TwinCommandLine(const std::string& command, const std::string& usage, const std::string& description);
  CLI::App& App() { return app_; }

  // Parses args with the figure options after the command's own, and takes the figures. Returns -1
  // when the command should go on; otherwise the status to exit with (0 after --help, 2 after a
  // bad command line, 1 after a bad figure value, each reported).
  int Parse(const std::vector<std::string>& args);
  // Loads the twin named on the command line; -1 when it is good, otherwise 1 after saying why.
  int Load();

  const std::string& File() const { return file_; }
  const FigureTexts& Texts() const { return texts_; }
  const FigureOptions& Figures() const { return figures_; }
  nlohmann::ordered_json& Twin() { return twin_; }

 private:
  CLI::App app_;
  std::string file_;
  FigureTexts texts_;
  FigureOptions figures_;
  nlohmann::ordered_json twin_;
};

// Runs body, the steps of a command reading the twin of line; a twin whose figures are not of the
// types they were written with is refused with its name, status 1.
template <typename Body>
int ReadingTwin(const TwinCommandLine& line, Body body) {
  try {
    return body();
  } catch (const nlohmann::json::exception& e) {
    return Fail(line.File() + " is damaged: " + e.what());
  }
}
