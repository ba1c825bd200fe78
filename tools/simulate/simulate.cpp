// simulate: the command-line front end of the engine. The first argument names a subcommand of
// kSubcommands; anything else is a run.
#include "simulate.h"

#include "command_line.h"
#include "compare_command.h"
#include "merge_command.h"
#include "plot_command.h"
#include "rerun_command.h"
#include "run_command.h"
#include "serve_command.h"
#include "summary_command.h"
#include "sweep_command.h"

namespace {

// Every subcommand of simulate, in name order, as simulate --help lists them.
const std::vector<Subcommand> kSubcommands = {
    {"compare", "compares runs from their JSON twins: the inputs that differ, the figures with their differences and z",
     CompareCommand},
    {"merge", "merges the state files of a run's shards into one report", MergeCommand},
    {"plot", "draws a run's plots with gnuplot and writes its HTML page", PlotCommand},
    {"rerun", "runs a simulation again from the inputs in its JSON twin", RerunCommand},
    {"serve", "serves a local web page to set up, run, watch and compare simulations", ServeCommand},
    {"summary", "prints the PERFORMANCE block and optimal bets of a run's JSON twin again, for another unit, bank, "
                "spread or risk",
     SummaryCommand},
    {"sweep", "runs a simulation at every combination of values of fields, with common random numbers", SweepCommand},
};

}  // namespace

const std::vector<Subcommand>& Subcommands() { return kSubcommands; }

int RunSimulateCommand(const std::vector<std::string>& args, const char* argv0) {
  // A subcommand is the first argument; it parses the rest itself.
  if (!args.empty())
    for (const Subcommand& sub : kSubcommands)
      if (sub.name == args[0]) return sub.run(std::vector<std::string>(args.begin() + 1, args.end()), argv0);
  return RunCommand(args, argv0);
}
