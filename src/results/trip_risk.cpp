// Trip figures of a Brownian motion with drift: the first passage below -B within a time, the
// normal tail, the two-barrier exit; exponentials kept in logarithms where they would overflow.
#include "results/trip_risk.h"

#include <cmath>

namespace {

bool Finite(double v) { return std::isfinite(v); }

// ln Phi(x), also far into the lower tail where Phi underflows (Mills' ratio series).
double LogNormalCdf(double x) {
  if (x > -30) return std::log(NormalCdf(x));
  const double x2 = x * x;
  return -x2 / 2 - std::log(-x * std::sqrt(2 * M_PI)) + std::log1p(-1 / x2 + 3 / (x2 * x2));
}

double Clamp01(double p) { return p < 0 ? 0 : p > 1 ? 1 : p; }

}  // namespace

double NormalCdf(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

std::optional<double> TripRiskOfRuin(double win, double sd, double bank, double rounds) {
  if (!Finite(win) || !Finite(sd) || !Finite(bank) || !Finite(rounds) || !(sd > 0) || bank < 0 || rounds < 0)
    return std::nullopt;
  if (bank == 0) return 1.0;
  if (rounds == 0) return 0.0;
  const double spread = sd * std::sqrt(rounds);
  const double first = NormalCdf((-bank - rounds * win) / spread);
  const double second = std::exp(-2 * win * bank / (sd * sd) + LogNormalCdf((-bank + rounds * win) / spread));
  return Clamp01(first + second);
}

std::optional<double> ChanceAhead(double win, double sd, double rounds) {
  if (!Finite(win) || !Finite(sd) || !Finite(rounds) || !(sd > 0) || !(rounds > 0)) return std::nullopt;
  return NormalCdf(win * std::sqrt(rounds) / sd);
}

std::optional<double> ChanceOfGoalBeforeRuin(double win, double sd, double bank, double goal) {
  if (!Finite(win) || !Finite(sd) || !Finite(bank) || !Finite(goal) || !(sd > 0) || bank < 0 || goal < 0)
    return std::nullopt;
  if (goal == 0) return 1.0;
  if (bank == 0) return 0.0;
  const double c = 2 * win / (sd * sd);
  if (c == 0) return bank / (bank + goal);
  if (c > 0) return Clamp01(std::expm1(-c * bank) / std::expm1(-c * (bank + goal)));
  // A losing game: expm1(x B) / expm1(x (B + G)) with x = -c > 0, by logarithms once it overflows.
  const double x = -c;
  if (x * (bank + goal) < 700) return Clamp01(std::expm1(x * bank) / std::expm1(x * (bank + goal)));
  return Clamp01(std::exp(-x * goal) * -std::expm1(-x * bank));
}

RoundFigures PerRoundDealt(double win, double sd, double sharePlayed) {
  const double p = sharePlayed < 0 ? 0 : sharePlayed > 1 ? 1 : sharePlayed;
  const double variance = p * (sd * sd + win * win) - p * win * p * win;
  return {p * win, variance > 0 ? std::sqrt(variance) : 0};
}
