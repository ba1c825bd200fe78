/*
 * Prints a finished run's figures again from its JSON twin, under the unit, bank, spread, risk or
 * trip given on the command line. The line is parsed, the twin loaded, the options checked and the
 * ramp block computed from the twin. With --verify the ramp is then played again, before any of
 * the results are printed, so a failed verification returns its status without half a report. The
 * output is either one JSON object or a sequence of text blocks.
 */
#include "summary_command.h"

#include <cstdio>

#include "results/ramp_block.h"
#include "results/rules_line.h"
#include "results/twin_figures.h"
#include "text_width.h"
#include "twin_command.h"
#include "verify_ramp.h"

using Json = nlohmann::ordered_json;

int SummaryCommand(const std::vector<std::string>& args, const char* argv0) {
  TwinCommandLine line("simulate summary", "Usage: simulate summary FILE.json [--json] [options]",
                       "Prints the PERFORMANCE block, the bet ramps (SCORE-optimal within the spread, Kelly for "
                       "the bank, the run's own) and a trip's risk of a run again from its JSON twin, for "
                       "another unit, bank, spread, risk or trip, without running it again.");
  // The options are bound to these locals by reference; that is sound because parsing happens
  // inside this function, in the lambda below.
  bool json = false, verify = false;
  VerifyOptions verifyOptions;
  line.App().add_flag("--json", json, "print the ramps and the trip as JSON");
  line.App().add_flag("--verify", verify, "run the SCORE-optimal ramp again with a new seed and print its figures");
  line.App().add_option("--seed", verifyOptions.seed, "with --verify, the seed (default the run's + 1)");
  line.App().add_option("--shoes", verifyOptions.shoes, "with --verify, the shoes to play (default the run's)");
  return ReadingTwin(line, [&] {
    // From Parse and Load a status of 0 or more ends the command with that status, and a negative
    // one means go on. Load follows Parse, and the figures and the twin are read only after both.
    if (const int status = line.Parse(args); status >= 0) return status;
    if (const int status = line.Load(); status >= 0) return status;
    const DecisionOptions& decisions = line.Figures().decisions;
    if (!verify && (!verifyOptions.seed.empty() || !verifyOptions.shoes.empty()))
      return Fail("--seed and --shoes are options of --verify");
    if (const std::string wrong = CheckVerifyOptions(verifyOptions); !wrong.empty()) return Fail(wrong);
    const RampBlock block = RampBlockOfTwin(line.Twin(), decisions);
    Json measured;
    if (verify) {
      // Here 0 means go on, unlike the statuses of Parse and Load above. measured is used below
      // only when verify is set.
      if (const int status = VerifyRamp(line.File(), line.Twin(), block, verifyOptions, line.Texts(), argv0, measured);
          status != 0)
        return status;
    }
    if (json) {
      Json j = RampBlockJson(block);
      // ordered_json keeps the order of insertion, so the measured figures follow the ramps and
      // the trip.
      if (verify) j["verify"] = measured;
      std::fputs((j.dump(2) + "\n").c_str(), stdout);
      return 0;
    }
    std::fputs(WithinWidth(RulesLineOfTwin(line.Twin()) + "\n").c_str(), stdout);
    std::fputs(WithinWidth(PerformanceText(PerformanceOfTwin(line.Twin(), decisions))).c_str(), stdout);
    std::fputs(RampBlockText(block).c_str(), stdout);
    if (verify) std::fputs(VerifyText(block, measured).c_str(), stdout);
    return 0;
  });
}
