// Risk over a trip of a set number of rounds, the result taken as a Brownian motion with drift W
// and variance S^2 a round (W, S in betting units, B the bank, G a goal, N rounds). Formulas and
// their sources in docs/results.md. Each gives nothing when a figure cannot be formed (no spread,
// a negative bank, goal or number of rounds, a figure that is not finite).
#pragma once
#include <optional>

// The standard normal distribution function.
double NormalCdf(double x);

// The chance of losing the bank B within N rounds: Phi((-B - N W) / (S sqrt N)) +
// exp(-2 W B / S^2) Phi((-B + N W) / (S sqrt N)).
std::optional<double> TripRiskOfRuin(double win, double sd, double bank, double rounds);

// The chance of being ahead after N rounds: Phi(W sqrt N / S).
std::optional<double> ChanceAhead(double win, double sd, double rounds);

// The chance of winning G before losing B, with no limit of time:
// (1 - exp(-2 W B / S^2)) / (1 - exp(-2 W (B + G) / S^2)); B / (B + G) for W = 0.
std::optional<double> ChanceOfGoalBeforeRuin(double win, double sd, double bank, double goal);

// Win and standard deviation per round dealt from those per round played, when only a share p of
// the rounds dealt is played (the others watched): W' = p W, S'^2 = p (S^2 + W^2) - (p W)^2.
struct RoundFigures {
  double win = 0;
  double sd = 0;
};
RoundFigures PerRoundDealt(double win, double sd, double sharePlayed);
