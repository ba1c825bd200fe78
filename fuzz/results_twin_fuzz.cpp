// A results twin as simulate's summary and plot read it: any bytes as the JSON, checked, then the
// decision figures, the optimal bets for the run's own and for another spread and bank, the
// PERFORMANCE text and the counts CSV formed from it.
// fuzz-variants: simstd simcov
#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "results/ramp_block.h"
#include "results/results_twin.h"
#include "results/twin_figures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  nlohmann::ordered_json twin;
  if (!ParseTwinJson({reinterpret_cast<const char*>(data), size}, twin).empty() || !CheckTwin(twin).empty()) return 0;
  DecisionOptions options;
  for (int pass = 0; pass < 2; ++pass) {
    const nlohmann::ordered_json performance = PerformanceOfTwin(twin, options);
    (void)OptimalBetsOfTwin(twin, options);
    (void)PerformanceText(performance);
    (void)RampBlockText(RampBlockOfTwin(twin, options));
    options.spread = BetSpread{0, 999999};
    options.bank = 1e12;
    options.unit = 0.01;
    options.risks = {1e-300, 0.999999};
  }
  (void)CountsCsvText(twin);
  return 0;
}
