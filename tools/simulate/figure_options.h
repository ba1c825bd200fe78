// The options of the figures simulate prints after a report and that summary prints again:
// --unit, --rounds-per-hour, --ror, --spread and --bank.
#pragma once
#include <optional>
#include <string>

#include "results/twin_figures.h"

struct FigureOptions {
  DecisionOptions decisions;
  bool risksGiven = false;  // the first --ror replaces the default risks
};

bool IsFigureOption(const std::string& name);
// Takes one figure option's value; on a bad value returns false and sets error.
bool ParseFigureOption(const std::string& name, const std::string& value, FigureOptions& figures,
                       std::string& error);
// The help lines of the figure options.
const char* FigureOptionsHelp();
