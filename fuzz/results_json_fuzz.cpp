// The results JSON that simulate summary reads: any text parsed and checked as a results twin and,
// when it passes, its PERFORMANCE block and optimal bets formed and written as summary prints them,
// once with the twin's own bank and spread and once with a bank, spread, unit and risks given.
#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "results/twin_figures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::ordered_json twin = nlohmann::ordered_json::parse(text, nullptr, false);
  if (twin.is_discarded() || !CheckTwin(twin).empty()) return 0;
  DecisionOptions given;
  given.unit = 25;
  given.roundsPerHour = 80;
  given.bank = 400;
  given.risks = {0.01};
  given.spread = BetSpread{1, 12};
  for (const DecisionOptions& options : {DecisionOptions{}, given})
    PerformanceText(PerformanceOfTwin(twin, options), OptimalBetsOfTwin(twin, options));
  return 0;
}
