#include "summary_command.h"

#include <cstdio>

#include "results/ramp_block.h"
#include "results/twin_figures.h"
#include "twin_command.h"

using Json = nlohmann::ordered_json;

int SummaryCommand(const std::vector<std::string>& args, const char*) {
  TwinCommandLine line("simulate summary", "Usage: simulate summary FILE.json [--json] [options]",
                       "Prints the PERFORMANCE block, the bet ramps (SCORE-optimal within the spread, Kelly for "
                       "the bank, the run's own) and a trip's risk of a run again from its JSON twin, for "
                       "another unit, bank, spread, risk or trip, without running it again.");
  bool json = false;
  line.App().add_flag("--json", json, "print the ramps and the trip as JSON");
  return ReadingTwin(line, [&] {
    if (const int status = line.Parse(args); status >= 0) return status;
    if (const int status = line.Load(); status >= 0) return status;
    const DecisionOptions& decisions = line.Figures().decisions;
    const RampBlock block = RampBlockOfTwin(line.Twin(), decisions);
    if (json) {
      std::fputs((RampBlockJson(block).dump(2) + "\n").c_str(), stdout);
      return 0;
    }
    std::fputs(PerformanceText(PerformanceOfTwin(line.Twin(), decisions), Json()).c_str(), stdout);
    std::fputs(RampBlockText(block).c_str(), stdout);
    return 0;
  });
}
