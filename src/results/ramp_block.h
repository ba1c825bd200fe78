// The bet ramps and the trip figures of a run, from its results twin: the run's measured DI,
// SCORE, N0 and win; the SCORE-optimal ramp within the spread, the bank's Kelly ramp and the run's
// own ramp, each with its DI, SCORE, N0 and win per round dealt by the per-count model; and, for a
// trip of some hours, its risk of ruin, the chance of being ahead and of a goal before ruin.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "results/twin_figures.h"

// One ramp: its bets by count in units, the settings line(s) taking them, and its figures.
struct RampLine {
  std::vector<double> bets;
  std::string betsByCount;                 // the table, "-90..0: 1, 1..90: 4", in sub-units
  std::vector<std::string> settingsLines;  // betsByCount, or the three coverBets rows
  double winPerRound = 0;
  double sdPerRound = 0;
  std::optional<double> di, score, n0;     // score and n0 only where the ramp wins
};

struct TripFigures {
  double hours = 0, roundsPerHour = 0, bank = 0;
  std::optional<double> goal;                      // the goal in units, when asked for
  std::optional<double> riskOfRuin, ahead, goalChance, n0Hours;
};

// The run's ended sessions (each from the start bank until it is lost or reaches the aim) beside
// the two-barrier formula's chance of losing one, from the run's win and spread per round played.
struct SessionFigures {
  double bank = 0, aim = 0;
  long long sessions = 0, lost = 0;
  std::optional<double> formulaLost;
};

struct RampBlock {
  // The run's own figures per round played, as its report measured them.
  std::optional<double> winPerRound, sdPerRound, di, score, n0;
  BetSpread spread;
  std::optional<double> wongOutBelow;  // true count
  double bank = 0;
  std::optional<RampLine> best;        // the SCORE-optimal ramp; none when no ramp within the spread wins
  RampLine kelly, run;
  std::optional<TripFigures> trip;
  std::optional<SessionFigures> sessions;  // when the run ended a session
};

// The block from a twin that passed CheckTwin.
RampBlock RampBlockOfTwin(const nlohmann::ordered_json& twin, const DecisionOptions& options);

// The block as JSON: di, score, n0, win_per_round, sd_per_round, ramps {score, kelly, run} each
// {betsByCount, di, score, n0, win_per_round}, trip {hours, risk_of_ruin, ahead, goal}; figures in
// units, chances as fractions, null where one cannot be formed (and the trip null without hours).
nlohmann::ordered_json RampBlockJson(const RampBlock& block);

// The block as text lines of at most 80 columns, a figure that cannot be formed saying why.
std::string RampBlockText(const RampBlock& block);
