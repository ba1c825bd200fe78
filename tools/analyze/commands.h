// The analyze subcommands: each computes its figures and leaves its output text (or JSON) in out.
// A non-zero status comes with a message in error.
#pragma once
#include <string>
#include <vector>

#include "exact/exact_rules.h"

struct Options {
  std::string settings;
  std::vector<std::string> settingChanges;  // --setting NAME=VALUE, in the order given
  bool json = false;
  bool infinite = false;
  std::string remove;      // dealer: cards taken out first
  std::string tables;      // strategy: the playing-tables file to write
  std::string systemName;  // system
  std::string countsFile;  // system
};

int DealerCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
int EdgeCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
int StrategyCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
int ValuesCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
int EorCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
int SystemCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error);
