#include "figure_options.h"

#include <charconv>
#include <cmath>

namespace {

std::optional<double> PositiveNumber(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || !(v > 0)) return std::nullopt;
  return v;
}

}  // namespace

bool IsFigureOption(const std::string& name) {
  return name == "--unit" || name == "--rounds-per-hour" || name == "--ror" || name == "--spread" ||
         name == "--bank";
}

bool ParseFigureOption(const std::string& name, const std::string& value, FigureOptions& figures,
                       std::string& error) {
  DecisionOptions& d = figures.decisions;
  if (name == "--spread") {
    d.spread = ParseSpread(value, error);
    if (!d.spread) error = "--spread: " + error;
    return d.spread.has_value();
  }
  const auto number = PositiveNumber(value);
  if (name == "--ror") {
    if (!number || *number >= 1) {
      error = "--ror " + value + ": the risk must be a number above 0 and below 1 (0.135 for 13.5 %)";
      return false;
    }
    if (!figures.risksGiven) d.risks.clear();
    figures.risksGiven = true;
    d.risks.push_back(*number);
    return true;
  }
  if (!number) {
    error = name + " " + value + ": expected a number above 0";
    return false;
  }
  if (name == "--unit") d.unit = *number;
  if (name == "--rounds-per-hour") d.roundsPerHour = *number;
  if (name == "--bank") d.bank = *number;
  return true;
}

const char* FigureOptionsHelp() {
  return R"(Figures printed after the report (PERFORMANCE and optimal bets):
  --unit VALUE           money of one betting unit (default 1)
  --rounds-per-hour R    rounds an hour for the hourly figures (default 100)
  --ror P                a risk of ruin (0 < P < 1) to give the bank for; may be repeated
                         (default 0.135 and 0.05)
  --spread MIN-MAX       smallest and largest bet of the optimal bets, in whole units; a
                         smallest bet of 0 leaves the table (default: the run's own bets)
  --bank B               the bank in units for the risk of ruin and the optimal bets
                         (default: the settings' start bank)
)";
}
