#include "summary_command.h"

#include <cstdio>

#include "results/rules_line.h"
#include "results/twin_figures.h"
#include "twin_command.h"

int SummaryCommand(const std::vector<std::string>& args, const char*) {
  TwinCommandLine line("simulate summary", "Usage: simulate summary FILE.json [options]",
                       "Prints the PERFORMANCE block and the optimal bets of a run again from its JSON twin, for "
                       "another unit, bank, spread or risk, without running it again.");
  return ReadingTwin(line, [&] {
    if (const int status = line.Parse(args); status >= 0) return status;
    if (const int status = line.Load(); status >= 0) return status;
    const DecisionOptions& decisions = line.Figures().decisions;
    std::printf("%s\n", RulesLineOfTwin(line.Twin()).c_str());
    std::fputs(
        PerformanceText(PerformanceOfTwin(line.Twin(), decisions), OptimalBetsOfTwin(line.Twin(), decisions)).c_str(),
        stdout);
    return 0;
  });
}
