// The options of the figures simulate prints after a report and that summary prints again:
// --unit, --rounds-per-hour, --ror, --spread, --bank, --wong-out, --hours and --goal.
#pragma once
#include <optional>
#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "results/twin_figures.h"

struct FigureOptions {
  DecisionOptions decisions;
  bool risksGiven = false;  // the first --ror replaces the default risks
};

// Declares the figure options of a run on simulate's app, their values taken into opt.figures.
struct Options;
void AddFigureOptions(CLI::App& app, Options& opt);
// What is wrong with the figure options together (--goal without --hours), or an empty text.
std::string CheckFigureOptions(const Options& opt);

bool IsFigureOption(const std::string& name);
// Takes one figure option's value; on a bad value returns false and sets error.
bool ParseFigureOption(const std::string& name, const std::string& value, FigureOptions& figures,
                       std::string& error);
// The figure options as texts, for a subcommand to declare on its app and to check after parsing
// (a bad value is then a bad input, status 1, rather than a bad command line).
struct FigureTexts {
  std::string unit, roundsPerHour, spread, bank, wongOut, hours, goal;
  std::vector<std::string> risks;
  void Add(CLI::App& app);
  bool Take(FigureOptions& figures, std::string& error) const;
  // The options given, as simulate's own arguments.
  std::vector<std::string> Arguments() const;
};
