// The bet ramp within a spread that maximises the desirability index (and so SCORE) from a run's
// figures by count, independent of any bank, and the figures of a ramp by the same model.
#pragma once
#include <optional>
#include <vector>

#include "results/performance.h"

// DI = 1000 x W / S of a ramp (bets per spot in units, one per count) by EvaluateRamp's model, per
// round dealt; nothing when the ramp has no spread (no bet where anything was measured).
std::optional<double> RampDi(const std::vector<CountFigures>& counts, const std::vector<double>& bets);

// The whole bets by count within minBet..maxBet that maximise DI. A count whose index (true count
// x acMult) is below wongOutBelow gets 0 (the counter leaves or watches); a minBet of 0 lets the
// search leave at any count. A count where nothing was measured gets minBet (0 below
// wongOutBelow). The continuous optimum is a bet proportional to advantage over variance, scaled
// and held within the spread; the whole ramps along it (every scale) are weighed, and a search by
// single and paired steps settles the best of them. Of ramps of equal DI the one that wins more. Each ramp in starts (one bet a count; e.g. the run's own) is also searched from,
// held within the spread, so the result's DI is never below theirs. Needs 0 <= minBet <= maxBet.
std::vector<int> ScoreOptimalRamp(const std::vector<CountFigures>& figuresByCount, int minBet, int maxBet,
                                  std::optional<int> wongOutBelow = std::nullopt,
                                  const std::vector<std::vector<double>>& starts = {});
