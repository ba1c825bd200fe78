// The figures counters decide by, from a run's win rate and spread: win and standard deviation per
// round, per 100 rounds and per hour, the desirability index, SCORE, N0, the risk of ruin of a bank
// and the bank for a risk; and the bet ramp that maximises the growth of the bank (Kelly bets) from
// the run's own figures by count. Pure functions of plain figures, shared by the engine's results
// twin and by simulate's summary.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What the decision figures are formed from; every amount in betting units per round.
struct PerformanceInputs {
  std::optional<double> winPerRound;    // mean result of a round
  std::optional<double> winPerRoundSe;  // its standard error
  std::optional<double> sdPerRound;     // standard deviation of a round's result
  double unit = 1;                      // money of one betting unit
  double roundsPerHour = 100;
  double bank = 0;                      // in betting units
  std::vector<double> risks = {0.135, 0.05};
};

// The decision figures as JSON (keys documented in docs/results.md); a figure that cannot be
// formed (no spread, no winning game for a bank) is null.
nlohmann::ordered_json PerformanceJson(const PerformanceInputs& in);

// Risk of ruin of a bank, exp(-2 x win x bank / sd^2); 1 for a game that does not win; nothing
// when the spread is 0 or a figure is missing.
std::optional<double> RiskOfRuin(std::optional<double> win, std::optional<double> sd, double bank);
// The bank whose risk of ruin is risk: -ln(risk) x sd^2 / (2 x win); nothing unless the game wins.
std::optional<double> BankForRisk(std::optional<double> win, std::optional<double> sd, double risk);

// One tracked count as the Kelly ramp needs it.
struct CountFigures {
  int index = 0;              // the count index (true count x acMult)
  double shareDealt = 0;      // share of all rounds dealt at this count
  bool hasData = false;       // hands were played here, so the figures below are measured
  double advantage = 0;       // mean result per base bet
  double variance = 0;        // variance of one hand's result, in base bets squared
  int spots = 1;              // spots played here
  double correlation = 0;     // correlation of two spots' results here
};

struct BetSpread {
  int min = 1;
  int max = 1;
};

// Parses "MIN-MAX" (whole units, 0 <= MIN <= MAX); on failure returns nothing and sets error.
std::optional<BetSpread> ParseSpread(const std::string& text, std::string& error);

// The Kelly bet per spot at each count, bank x advantage / (variance x (1 + (spots - 1) x
// correlation)), rounded to whole units and held within the spread; the smallest bet where the
// advantage is not positive or nothing was measured.
std::vector<int> KellyBets(const std::vector<CountFigures>& counts, double bank, BetSpread spread);

// Win and standard deviation per round dealt of a ramp (bets per spot in units, one per count):
// the sum over counts of share x spots x bet x advantage, and the square root of the sum of
// share x spots x bet^2 x variance x (1 + (spots - 1) x correlation).
struct RampFigures {
  double winPerRound = 0;
  double sdPerRound = 0;
};
RampFigures EvaluateRamp(const std::vector<CountFigures>& counts, const std::vector<double>& bets);

// The settings text's line of a bet table over the count indexes -90..90 from bets by tracked
// count (in sub-units): ranges of equal bets, the first bet held down to -90 and the last up to 90,
// e.g. "betsByCount = -90..1: 1, 2: 2, 3..90: 4".
std::string BetTableLine(const std::string& field, const std::vector<int>& indexes,
                         const std::vector<int>& bets);
