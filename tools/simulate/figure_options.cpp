/*
 * Turns the texts of the figure options into numbers, with ParseFigureOption as the one place that
 * checks and stores a value. AddFigureOptions has it called while CLI11 parses, through a
 * validator on each option; FigureTexts::Add only collects the texts, and Take must be called
 * after parsing to check them. That --goal comes with --hours is tested only once all values are
 * in, because the options may be given in either order.
 */
#include "figure_options.h"

#include <charconv>
#include <cmath>

#include "options.h"

namespace {

std::optional<double> PositiveNumber(const std::string& text) {
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up, so 1.5x is refused. from_chars also reads inf and nan, which
  // the finite test turns away.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || !(v > 0)) return std::nullopt;
  return v;
}

}  // namespace

// Matches bare names only, not --unit=5. A new option has to be added here and in
// ParseFigureOption.
bool IsFigureOption(const std::string& name) {
  return name == "--unit" || name == "--rounds-per-hour" || name == "--ror" || name == "--spread" ||
         name == "--bank" || name == "--wong-out" || name == "--hours" || name == "--goal";
}

// Expects a name that IsFigureOption accepts: any other name with a positive number returns true
// and stores nothing.
bool ParseFigureOption(const std::string& name, const std::string& value, FigureOptions& figures,
                       std::string& error) {
  DecisionOptions& d = figures.decisions;
  if (name == "--spread") {
    d.spread = ParseSpread(value, error);
    if (!d.spread) error = "--spread: " + error;
    return d.spread.has_value();
  }
  if (name == "--wong-out") {
    // Parsed apart from the other numbers because zero and negative counts are allowed here; -90
    // and 90 themselves pass.
    double tc = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), tc);
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(tc) || std::fabs(tc) > 90) {
      error = "--wong-out " + value + ": expected a true count from -90 to 90 (e.g. 1 or -0.5)";
      return false;
    }
    d.wongOutBelow = tc;
    return true;
  }
  const auto number = PositiveNumber(value);
  if (name == "--ror") {
    // 1 itself is refused, as is a text that is not a positive number.
    if (!number || *number >= 1) {
      error = "--ror " + value + ": the risk must be a number above 0 and below 1 (0.135 for 13.5 %)";
      return false;
    }
    // Only the first --ror clears the list: after --ror 0.1 --ror 0.02 it holds just these two.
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
  if (name == "--hours") d.hours = *number;
  if (name == "--goal") d.goal = *number;
  return true;
}

namespace {

constexpr const char* kUnitHelp = "money of one betting unit, for the figures after the report (default 1)";
constexpr const char* kHourHelp = "rounds an hour for the hourly figures (default 100)";
constexpr const char* kRorHelp =
    "a risk of ruin (0 < P < 1) to give the bank for; may be repeated (default 0.135 and 0.05)";
constexpr const char* kSpreadHelp =
    "smallest and largest bet of the optimal bets, in whole units; a smallest bet of 0 leaves the "
    "table (default: the run's own smallest and largest bet)";
constexpr const char* kBankHelp = "the bank in units for the risk of ruin and the optimal bets (default: the start bank)";
constexpr const char* kWongHelp = "the SCORE-optimal ramp leaves (bets 0) below this true count";
constexpr const char* kHoursHelp =
    "a trip of H hours: its risk of ruin, the chance of being ahead, N0 in hours (--rounds-per-hour "
    "counts every round dealt, watched ones too)";
constexpr const char* kGoalHelp = "with --hours, the chance of winning G units before losing the bank";

// A CLI11 validator taking the value into the figure options, with the message of a bad value.
CLI::Validator Into(const std::string& name, FigureOptions& figures) {
  // CLI11 takes an empty text as success and any other as the error message. The check also stores
  // the value, so parsing alone fills the figures. They are captured by reference and must outlive
  // the parse.
  return CLI::Validator(
      [name, &figures](std::string& text) {
        std::string error;
        return ParseFigureOption(name, text, figures, error) ? std::string() : error;
      },
      "");
}

}  // namespace

void AddFigureOptions(CLI::App& app, Options& opt) {
  // CLI11 keeps references to these variables and writes to them during the parse, after this
  // function has returned, so they cannot be locals. The figures come from the validators, not
  // from these texts.
  static std::string unit, hour, spread, bank, wong, hours, goal;
  static std::vector<std::string> risks;
  app.add_option("--unit", unit, kUnitHelp)->type_name("VALUE")->check(Into("--unit", opt.figures));
  app.add_option("--rounds-per-hour", hour, kHourHelp)->type_name("R")->check(Into("--rounds-per-hour", opt.figures));
  app.add_option("--ror", risks, kRorHelp)->type_name("P")->check(Into("--ror", opt.figures));
  app.add_option("--spread", spread, kSpreadHelp)->type_name("MIN-MAX")->check(Into("--spread", opt.figures));
  app.add_option("--bank", bank, kBankHelp)->type_name("B")->check(Into("--bank", opt.figures));
  app.add_option("--wong-out", wong, kWongHelp)->type_name("TC")->check(Into("--wong-out", opt.figures));
  app.add_option("--hours", hours, kHoursHelp)->type_name("H")->check(Into("--hours", opt.figures));
  app.add_option("--goal", goal, kGoalHelp)->type_name("G")->check(Into("--goal", opt.figures));
}

std::string CheckFigureOptions(const Options& opt) {
  if (opt.figures.decisions.goal && !opt.figures.decisions.hours) return "--goal: give the trip's --hours too";
  return "";
}

// The app is bound to the members of this object, which must stay in place until parsing is over.
// There are no validators, so a bad value gets past the parser and is found by Take.
void FigureTexts::Add(CLI::App& app) {
  app.add_option("--unit", unit, kUnitHelp)->type_name("VALUE");
  app.add_option("--rounds-per-hour", roundsPerHour, kHourHelp)->type_name("R");
  app.add_option("--ror", risks, kRorHelp)->type_name("P");
  app.add_option("--spread", spread, kSpreadHelp)->type_name("MIN-MAX");
  app.add_option("--bank", bank, kBankHelp)->type_name("B");
  app.add_option("--wong-out", wongOut, kWongHelp)->type_name("TC");
  app.add_option("--hours", hours, kHoursHelp)->type_name("H");
  app.add_option("--goal", goal, kGoalHelp)->type_name("G");
}

bool FigureTexts::Take(FigureOptions& figures, std::string& error) const {
  const std::pair<const char*, const std::string*> single[] = {
      {"--unit", &unit}, {"--rounds-per-hour", &roundsPerHour}, {"--spread", &spread}, {"--bank", &bank},
      {"--wong-out", &wongOut}, {"--hours", &hours}, {"--goal", &goal}};
  // An empty text means that the option was not given, so the value already in figures stays.
  for (const auto& [name, value] : single)
    if (!value->empty() && !ParseFigureOption(name, *value, figures, error)) return false;
  for (const std::string& risk : risks)
    if (!ParseFigureOption("--ror", risk, figures, error)) return false;
  // Looks at figures rather than at the texts, so hours set there before the call count too.
  if (figures.decisions.goal && !figures.decisions.hours) {
    error = "--goal " + goal + ": give the trip's --hours too";
    return false;
  }
  return true;
}

std::vector<std::string> FigureTexts::Arguments() const {
  std::vector<std::string> args;
  const std::pair<const char*, const std::string*> single[] = {
      {"--unit", &unit}, {"--rounds-per-hour", &roundsPerHour}, {"--spread", &spread}, {"--bank", &bank},
      {"--wong-out", &wongOut}, {"--hours", &hours}, {"--goal", &goal}};
  // Name and value are joined into one word, so that a negative value, as in --wong-out=-1, is not
  // read as an option.
  for (const auto& [name, value] : single)
    if (!value->empty()) args.push_back(std::string(name) + "=" + *value);
  for (const std::string& risk : risks) args.push_back("--ror=" + risk);
  return args;
}
