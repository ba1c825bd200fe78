// Decision figures (Schlesinger's DI, SCORE and N0; the gambler's-ruin risk as Griffin gives it)
// and Kelly bets by count.
#include "results/performance.h"

#include <cmath>
#include <cstdlib>

namespace {

// JSON has no way to write infinity or a value that is not a number, so these become null, just
// like a missing figure.
nlohmann::ordered_json Value(std::optional<double> v) {
  if (!v || !std::isfinite(*v)) return nullptr;
  return *v;
}

// A missing figure stays missing through the scaling, so the caller need not test before
// converting to money or to hours.
std::optional<double> Times(std::optional<double> v, double factor) {
  if (!v) return std::nullopt;
  return *v * factor;
}

bool Positive(std::optional<double> v) { return v && std::isfinite(*v) && *v > 0; }

}  // namespace

// The risk is exp(-2 x win x bank / sd^2): a win of 0.01 and a deviation of 1 per round with a
// bank of 100 give exp(-2), about 0.135. A game that does not win ruins any bank in the end, hence
// 1. Win, deviation and bank must be in the same unit.
std::optional<double> RiskOfRuin(std::optional<double> win, std::optional<double> sd, double bank) {
  if (!win || !Positive(sd) || !std::isfinite(*win)) return std::nullopt;
  if (*win <= 0) return 1.0;
  const double risk = std::exp(-2 * *win * bank / (*sd * *sd));
  return risk > 1 ? 1.0 : risk;
}

// RiskOfRuin solved for the bank: a risk of 0.05 with a win of 0.01 and a deviation of 1.2 needs
// about 216 units. Risks of 0 and 1 have no usable answer, and the negated test also turns away a
// value that is not a number.
std::optional<double> BankForRisk(std::optional<double> win, std::optional<double> sd, double risk) {
  if (!Positive(win) || !Positive(sd) || !(risk > 0 && risk < 1)) return std::nullopt;
  return -std::log(risk) * *sd * *sd / (2 * *win);
}

nlohmann::ordered_json PerformanceJson(const PerformanceInputs& in) {
  const std::optional<double> win = in.winPerRound;
  const std::optional<double> sd = in.sdPerRound;
  std::optional<double> di, diSe, score, n0;
  // DI keeps its sign; SCORE and N0 mean nothing for a game that does not win.
  if (win && Positive(sd)) {
    // With a win of 0.01 and a deviation of 1.25, DI is 8, SCORE is 64 and N0 is 125 x 125 = 15625
    // rounds, the point where the expected win equals one standard deviation.
    di = 1000 * *win / *sd;
    if (*win > 0) score = *di * *di;
    if (in.winPerRoundSe) diSe = 1000 * *in.winPerRoundSe / *sd;
  }
  if (Positive(win) && sd) n0 = (*sd / *win) * (*sd / *win);
  nlohmann::ordered_json j;
  j["unit"] = in.unit;
  j["roundsPerHour"] = in.roundsPerHour;
  j["winPerRound"] = Value(win);
  j["winPerRoundMoney"] = Value(Times(win, in.unit));
  j["winPer100"] = Value(Times(win, 100));
  j["winPer100Money"] = Value(Times(win, 100 * in.unit));
  j["sdPerRound"] = Value(sd);
  j["sdPerRoundMoney"] = Value(Times(sd, in.unit));
  // The win grows with the number of rounds but the deviation with its square root, so 100 rounds
  // multiply it by 10. The hourly deviations below follow the same rule.
  j["sdPer100"] = Value(Times(sd, 10));
  j["sdPer100Money"] = Value(Times(sd, 10 * in.unit));
  j["di"] = Value(di);
  j["diSe"] = Value(diSe);
  j["score"] = Value(score);
  j["n0"] = Value(n0);
  j["hourlyWin"] = Value(Times(win, in.roundsPerHour));
  j["hourlyWinMoney"] = Value(Times(win, in.roundsPerHour * in.unit));
  j["hourlySd"] = Value(Times(sd, std::sqrt(in.roundsPerHour)));
  j["hourlySdMoney"] = Value(Times(sd, std::sqrt(in.roundsPerHour) * in.unit));
  j["bank"] = in.bank;
  j["bankMoney"] = in.bank * in.unit;
  j["riskOfRuin"] = Value(RiskOfRuin(win, sd, in.bank));
  nlohmann::ordered_json banks = nlohmann::ordered_json::array();
  // Every risk asked for gets an entry in the order given; where no bank can be worked out, its
  // values are null.
  for (const double risk : in.risks) {
    const auto bank = BankForRisk(win, sd, risk);
    banks.push_back({{"risk", risk}, {"bank", Value(bank)}, {"bankMoney", Value(Times(bank, in.unit))}});
  }
  j["bankForRisk"] = banks;
  return j;
}

std::optional<BetSpread> ParseSpread(const std::string& text, std::string& error) {
  // The search starts at the second character, so a leading minus is not taken for the separator
  // and a negative smallest bet gets its own message below.
  const std::size_t dash = text.find('-', 1);
  auto whole = [](const std::string& s, int& out) {
    // Six digits at most keep the number within an int, and the digit test refuses signs and
    // blanks that atoi would accept.
    if (s.empty() || s.size() > 6) return false;
    for (const char c : s)
      if (c < '0' || c > '9') return false;
    out = std::atoi(s.c_str());
    return true;
  };
  BetSpread spread;
  if (!text.empty() && text[0] == '-') {
    error = "the spread " + text + " has a negative smallest bet";
    return std::nullopt;
  }
  if (dash == std::string::npos || !whole(text.substr(0, dash), spread.min) ||
      !whole(text.substr(dash + 1), spread.max)) {
    error = "the spread " + text + " is not MIN-MAX in whole units (e.g. 1-12, or 0-12 to wong out)";
    return std::nullopt;
  }
  if (spread.min > spread.max) {
    error = "the spread " + text + " has its smallest bet above its largest";
    return std::nullopt;
  }
  // A smallest bet of 0 is allowed, but at least one bet must be above it: 0-12 passes and 0-0
  // does not.
  if (spread.max == 0) {
    error = "the spread " + text + " has no bet above 0";
    return std::nullopt;
  }
  return spread;
}

// The ideal bet is bank x advantage / variance, rounded and held within the spread. A bank of 400,
// an advantage of 0.01 and a variance of 1.3 on two spots with a correlation of 0.36 give 4 /
// 1.768 = 2.26, so 2 units. Counts with no data or no advantage get the smallest bet.
std::vector<int> KellyBets(const std::vector<CountFigures>& counts, double bank, BetSpread spread) {
  std::vector<int> bets;
  bets.reserve(counts.size());
  for (const CountFigures& c : counts) {
    const double spreadFactor = 1 + (c.spots - 1) * c.correlation;
    const double var = c.variance * spreadFactor;
    long bet = spread.min;
    if (c.hasData && c.advantage > 0 && var > 0) {
      const double kelly = bank * c.advantage / var;
      // The limit of 1e9 keeps lround within the range of a long; the spread then cuts the bet
      // down further.
      bet = std::isfinite(kelly) ? std::lround(std::fmin(kelly, 1e9)) : spread.max;
    }
    if (bet < spread.min) bet = spread.min;
    if (bet > spread.max) bet = spread.max;
    bets.push_back(int(bet));
  }
  return bets;
}

RampFigures EvaluateRamp(const std::vector<CountFigures>& counts, const std::vector<double>& bets) {
  double win = 0, var = 0;
  for (std::size_t i = 0; i < counts.size() && i < bets.size(); ++i) {
    const CountFigures& c = counts[i];
    if (!c.hasData) continue;
    const double b = bets[i];
    win += c.shareDealt * c.spots * b * c.advantage;
    var += c.shareDealt * c.spots * b * b * c.variance * (1 + (c.spots - 1) * c.correlation);
  }
  return {win, var > 0 ? std::sqrt(var) : 0};
}

// Joins neighbouring counts with equal bets into ranges and stretches the outer two to -90 and 90.
// Indexes -1 to 3 with bets 1, 1, 1, 4, 8 give "-90..1: 1, 2: 4, 3..90: 8". The indexes must rise
// without gaps, since a range shows only its ends.
std::string BetTableLine(const std::string& field, const std::vector<int>& indexes, const std::vector<int>& bets) {
  std::string line = field + " = ";
  if (indexes.empty() || bets.size() != indexes.size()) return line + "-90..90: 0";
  std::size_t start = 0;
  bool first = true;
  // The loop goes one step past the last bet to close the final range; the bound is tested first,
  // so nothing is read beyond the end.
  for (std::size_t i = 1; i <= bets.size(); ++i) {
    if (i < bets.size() && bets[i] == bets[start]) continue;
    const int from = start == 0 ? -90 : indexes[start];
    const int to = i == bets.size() ? 90 : indexes[i - 1];
    if (!first) line += ", ";
    first = false;
    line += std::to_string(from);
    if (to != from) line += ".." + std::to_string(to);
    line += ": " + std::to_string(bets[start]);
    start = i;
  }
  return line;
}
