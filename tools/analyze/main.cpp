// analyze: the combinatorial analyser. For the rules of a settings text (the format of
// mksettings) it computes the dealer's probabilities, the values of the player's decisions, the
// basic strategy and its house edge off the top, the effects of removal and a counting system's
// correlations, and writes the basic strategy as a playing-tables file the engine runs.
//
//   analyze dealer SETTINGS [--infinite] [--remove CARDS]
//   analyze edge SETTINGS [--infinite]
//   analyze strategy SETTINGS [--tables FILE] [--infinite]
//   analyze values SETTINGS [--infinite]
//   analyze eor SETTINGS
//   analyze system NAME COUNTS.DAT SETTINGS
//   analyze indexes SETTINGS COUNTS.DAT [--plays LIST] [--jobs N] [--tables FILE] [--plot DIR]
// Every subcommand takes --json. Exit status: 0 done, 1 refused input or a file not written,
// 2 a wrong command line.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "commands.h"
#include "indexes_command.h"
#include "core/version.h"
#include "inputs.h"
#include "platform/files.h"

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  CLI::App app{"Combinatorial analysis of blackjack rules: dealer probabilities, decision values, basic strategy, "
               "house edge, effects of removal and counting-system correlations."};
  app.name("analyze");
  app.set_version_flag("--version", std::string("analyze ") + kProjectVersion);
  app.require_subcommand(1);
  Options o;

  auto settingsArg = [&](CLI::App* c) {
    c->add_option("SETTINGS", o.settings, "settings text in the format of mksettings (\"-\" for stdin)")->required();
    c->add_flag("--json", o.json, "write the results as JSON");
    c->add_option("--setting", o.settingChanges,
                  "changes one field of the settings text, in its syntax (--setting decks=8); may be repeated, "
                  "the file is not changed")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  };
  auto infiniteFlag = [&](CLI::App* c) {
    c->add_flag("--infinite", o.infinite, "an infinite deck of the shoe's proportions");
  };
  CLI::App* dealer = app.add_subcommand("dealer", "the dealer's final totals by up card");
  settingsArg(dealer);
  infiniteFlag(dealer);
  dealer->add_option("--remove", o.remove, "cards taken from the shoe first, e.g. T,T,5 (A for an ace)");
  CLI::App* edge = app.add_subcommand("edge", "the house edge off the top, its parts and the dealer table");
  settingsArg(edge);
  infiniteFlag(edge);
  CLI::App* strategy = app.add_subcommand("strategy", "the basic strategy as a chart, and as playing tables");
  settingsArg(strategy);
  infiniteFlag(strategy);
  strategy->add_option("--tables", o.tables, "write the strategy as a playing-tables file");
  CLI::App* values = app.add_subcommand("values", "the value of every decision of every starting hand");
  settingsArg(values);
  infiniteFlag(values);
  CLI::App* eor = app.add_subcommand("eor", "the effects of removing one card of each rank");
  settingsArg(eor);
  CLI::App* system = app.add_subcommand("system", "a counting system's betting and insurance correlations and "
                                                  "playing efficiency");
  system->add_option("NAME", o.systemName, "the system's name in the counting-systems file")->required();
  system->add_option("COUNTS", o.countsFile, "the counting-systems file (the format of COUNTS.DAT)")->required();
  settingsArg(system);

  IndexOptions io;
  CLI::App* indexes = app.add_subcommand("indexes", "the true-count index of every playing deviation the tables can "
                                                    "express, with its standard error");
  indexes->add_option("SETTINGS", io.settings, "settings text in the format of mksettings (\"-\" for stdin)")->required();
  indexes->add_option("COUNTS", io.countsFile, "the counting-systems file (the format of COUNTS.DAT)")->required();
  indexes->add_option("--setting", io.settingChanges, "changes one field of the settings text (--setting decks=8)")
      ->type_name("NAME=VALUE")
      ->expected(1)
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  indexes->add_option("--system", io.system, "the counting system (default: the settings' systemName)");
  indexes->add_option("--build", io.build, "the program whose integer count the tables are for: simstd or simcov "
                                           "truncate, simstdr or simcovr round (default simstd)");
  indexes->add_option("--plays", io.plays, "only these deviations: i18, fab4, insurance, or hands against up cards "
                                           "such as 16vT, A7v2, TTv5 (a comma-separated list)");
  indexes->add_option("--jobs", io.jobs, "threads (default 0: every core the process may use)")->check(CLI::Range(0, 4096));
  indexes->add_option("--se", io.targetSe, "the standard error each index is run to, in counts (default 0.2)");
  indexes->add_option("--seed", io.seed, "the seed of the compositions drawn (default 1)");
  indexes->add_option("--max-compositions", io.maxCompositions,
                      "stop after drawing this many compositions (default 2e7)");
  indexes->add_flag("--json", io.json, "write the indexes as JSON");
  indexes->add_option("--tables", io.tables, "write the indexes as a playing-tables file");
  indexes->add_option("--plot", io.plot, "draw each index's plays against the count into this directory (gnuplot)");
  indexes->add_flag("--quiet", io.quiet, "no progress line");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (*indexes) return IndexesCommand(io, std::vector<std::string>(argv + 1, argv + argc));

  ExactRules rules;
  std::string error;
  if (!LoadRules(o.settings, o.settingChanges, rules, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  if (o.infinite) rules.infinite = true;
  std::string out;
  int status = 0;
  if (*dealer) status = DealerCommand(rules, o, out, error);
  else if (*edge) status = EdgeCommand(rules, o, out, error);
  else if (*strategy) status = StrategyCommand(rules, o, out, error);
  else if (*values) status = ValuesCommand(rules, o, out, error);
  else if (*eor) status = EorCommand(rules, o, out, error);
  else if (*system) status = SystemCommand(rules, o, out, error);
  if (status != 0) {
    std::cerr << "analyze: " << error << "\n";
    return status;
  }
  std::cout << out;
  return 0;
}
