// summary --verify: the SCORE-optimal ramp of a run played again through the twin's inputs with a
// new seed, its measured figures beside the estimate (which fits the noise of the counts).
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "figure_options.h"
#include "results/ramp_block.h"

struct VerifyOptions {
  std::string seed, shoes;  // default: the run's seed + 1 and the run's shoes
};

// What is wrong with --seed and --shoes (whole numbers; shoes above 0), or an empty text.
std::string CheckVerifyOptions(const VerifyOptions& options);

// Runs the ramp again and sets measured to its figures per round dealt: seed, di, diSe, score, n0,
// win_per_round, sd_per_round (null where one cannot be formed). The exit status: 0, or 1 after
// saying what failed (no ramp that wins, a bet the settings cannot take, the run's failure).
int VerifyRamp(const std::string& file, const nlohmann::ordered_json& twin, const RampBlock& block,
               const VerifyOptions& options, const FigureTexts& texts, const char* argv0,
               nlohmann::ordered_json& measured);

// The estimate and the measured figures as text lines within 80 columns.
std::string VerifyText(const RampBlock& block, const nlohmann::ordered_json& measured);
