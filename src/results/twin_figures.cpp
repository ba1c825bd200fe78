/*
 * Turns the JSON twin of a run into decision figures, and those figures into text. CheckTwin is
 * the gate: the functions below it index const JSON directly, so a twin read from outside has to
 * pass it first. PerformanceOfTwin takes the run's measured totals from "main", while
 * OptimalBetsOfTwin rebuilds figures from the count rows through CountFiguresOfTwin, gets a bet
 * for each row and compares that ramp with the run's own bets. Both hand their inputs to
 * PerformanceJson, and PerformanceText prints the two resulting blocks. Missing figures travel as
 * empty optionals or JSON null, not as zero, unless a default is given at the point of use.
 */
#include "results/twin_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <sstream>

#include "results/results_twin.h"

using Json = nlohmann::ordered_json;

namespace {

// A missing key, a null, a non-number and a non-finite value all come back empty, so callers need
// only one test before calculating.
std::optional<double> Number(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return std::nullopt;
  const double v = j[key].get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

Json Value(std::optional<double> v) { return v ? Json(*v) : Json(nullptr); }

// A null figure becomes the missing text instead of reaching get<double>(), which would throw on
// it.
std::string Fixed(const Json& v, int decimals, const std::string& missing = "n/a") {
  if (!v.is_number()) return missing;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
  return text;
}

// %g drops trailing zeros: a risk of 0.135 reads "13.5 %" and 0.05 reads "5 %".
std::string Percent(double risk) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", risk * 100);
  return text;
}

// The sub-units a betting unit of the settings text: the text's own unitMult when the run's inputs
// hold the text (a payoff through the extension makes the record's unit finer than the text's),
// else the record's.
int TextUnitMult(const Json& twin) {
  const int recordUnit = twin["rules"].value("unitMult", 1);
  const Json& inputs = Member(twin, "inputs");
  if (!inputs.is_object() || !inputs.contains("settingsText") || !inputs["settingsText"].is_string()) return recordUnit;
  int unit = 1;  // the default of a settings text
  std::istringstream lines(inputs["settingsText"].get<std::string>());
  for (std::string line; std::getline(lines, line);) {
    // Cuts a trailing # comment; without a # find gives npos and the whole line stays.
    line = line.substr(0, line.find('#'));
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    name.erase(0, name.find_first_not_of(" \t"));
    // For a blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase leaves
    // an empty name that matches nothing.
    name.erase(name.find_last_not_of(" \t\r") + 1);
    // The loop runs on, so the last unitMult line wins. Clamping before the cast to int keeps a
    // huge value from wrapping into the valid range: it becomes 256, which the return below
    // rejects, as it does 0 from a negative or non-numeric text.
    if (name == "unitMult") unit = int(std::clamp(std::strtol(line.substr(eq + 1).c_str(), nullptr, 10), 0L, 256L));
  }
  return unit > 0 && unit <= 255 ? unit : recordUnit;
}

}  // namespace

namespace {

bool NumberOrNull(const Json& j) { return j.is_number() || j.is_null(); }

// Tests lo <= v <= hi without losing large values: the JSON library keeps unsigned integers apart,
// and one above the signed range would turn negative if read as long long. hi must not be
// negative, since the unsigned branch casts it.
bool WholeIn(const Json& j, long long lo, long long hi) {
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) {
    const unsigned long long v = j.get<unsigned long long>();
    return (lo <= 0 || v >= static_cast<unsigned long long>(lo)) && v <= static_cast<unsigned long long>(hi);
  }
  const long long v = j.get<long long>();
  return v >= lo && v <= hi;
}

// What is wrong with the keys of an object that the tools read, or an empty text: each key in
// integers must be a whole number, each in numbers a number or null.
std::string CheckKeys(const Json& j, const std::string& where, std::initializer_list<const char*> integers,
                      std::initializer_list<const char*> numbers) {
  // Must come first, as the key lookups below are only valid on an object. The first fault found
  // is the one returned.
  if (!j.is_object()) return where + " is not an object";
  for (const char* key : integers)
    if (!j.contains(key) || !j[key].is_number_integer()) return where + " has no whole number \"" + key + "\"";
  for (const char* key : numbers)
    if (!j.contains(key) || !NumberOrNull(j[key])) return where + " has no number \"" + key + "\"";
  return "";
}

}  // namespace

// The static null outlives the call, so the returned reference is valid for a missing key too.
// Otherwise it points into j, which the caller must keep alive while using it.
const Json& Member(const Json& j, const char* key) {
  static const Json null;
  return j.is_object() && j.contains(key) ? j[key] : null;
}

// The checks run from the outside in, and each relies on those before it: presence of the
// top-level keys, then their types, then the contents of rules, main and the count rows. Moving
// one up could index a key not yet known to exist.
std::string CheckTwin(const Json& twin) {
  if (!twin.is_object() || !twin.contains("schema")) return "it is not a results twin (no \"schema\" key)";
  if (!twin["schema"].is_number_integer() || twin["schema"].get<int>() != kResultsSchema)
    return "it is a results twin of schema " + twin["schema"].dump() + ", this tool reads schema " +
           std::to_string(kResultsSchema);
  for (const char* key : {"rules", "counts", "played", "program", "main", "inputs", "seed"})
    if (!twin.contains(key)) return std::string("it has no \"") + key + "\" key";
  if (!twin["counts"].is_array() || !twin["rules"].is_object()) return "its \"counts\" or \"rules\" are malformed";
  // coverBetting is optional and only has to be a boolean when present; readers take its absence
  // as false. inputs may be null, in which case TextUnitMult falls back to the record's unit.
  if (!twin["program"].is_string() || !twin["seed"].is_number_integer() ||
      (twin.contains("coverBetting") && !twin["coverBetting"].is_boolean()) ||
      !(twin["inputs"].is_object() || twin["inputs"].is_null()))
    return "its \"program\", \"seed\", \"coverBetting\" or \"inputs\" are malformed";
  if (!twin["played"].is_boolean()) return "its \"played\" is malformed";
  // Stops before "main" is examined, so a run without a bet gets this message and not one about
  // malformed figures.
  if (!twin["played"].get<bool>()) return "its run played no round at a bet, so it has no figures";
  if (!twin["main"].is_object()) return "its \"main\" is malformed";
  const Json& rules = twin["rules"];
  std::string wrong = CheckKeys(rules, "its \"rules\"", {"unitMult"}, {"startBank"});
  if (!wrong.empty()) return wrong;
  // Both are bytes of the settings record.
  if (!WholeIn(rules["unitMult"], 1, 255)) return "its \"rules\" have a \"unitMult\" outside 1..255";
  if (!rules.contains("bets") || !rules["bets"].is_object()) return "its \"rules\" have no \"bets\"";
  for (const auto& [row, list] : rules["bets"].items()) {
    if (!list.is_array()) return "its bets \"" + row + "\" are not a list";
    for (const Json& b : list)
      if (!b.is_number()) return "its bets \"" + row + "\" hold a bet that is not a number";
  }
  wrong = CheckKeys(twin["main"], "its \"main\"", {"roundsPlayed"},
                    {"initialBetAdvantage", "initialBetAdvantageSe", "averageBet", "sdPerRound", "roundsDealt"});
  if (!wrong.empty()) return wrong;
  for (std::size_t i = 0; i < twin["counts"].size(); ++i) {
    // Rows are numbered from 1 in the messages. The figures in the second list may be null, so the
    // code reading them still has to handle an empty value.
    wrong = CheckKeys(twin["counts"][i], "its count row " + std::to_string(i + 1), {"index", "spots"},
                      {"tc", "roundsDealt", "percentDealt", "advantage", "advantageSe", "sdRound", "hands",
                       "meanBet", "correlation"});
    if (!wrong.empty()) return wrong;
    if (!WholeIn(twin["counts"][i]["spots"], 0, 255))
      return "its count row " + std::to_string(i + 1) + " has \"spots\" outside 0..255";
  }
  return "";
}

std::vector<CountFigures> CountFiguresOfTwin(const Json& twin) {
  std::vector<CountFigures> counts;
  // Shares of all rounds dealt, watched ones included.
  const double roundsObserved =
      Number(twin["main"], "roundsDealt").value_or(Number(twin["main"], "roundsObserved").value_or(0));
  for (const Json& row : twin["counts"]) {
    CountFigures c;
    c.index = row.value("index", 0);
    // With 50000 rounds dealt in all, a row of 1000 gets a share of 0.02. The guard avoids
    // dividing by zero when neither total is there.
    c.shareDealt = roundsObserved > 0 ? Number(row, "roundsDealt").value_or(0) / roundsObserved : 0;
    c.spots = row.value("spots", 1);
    const auto advantage = Number(row, "advantage");
    const auto sd = Number(row, "sdRound");
    // A row counts as having data only with hands played and both an advantage and an SD; the
    // zeros filled in below for missing values are placeholders, not measurements.
    c.hasData = Number(row, "hands").value_or(0) > 0 && advantage && sd;
    // The twin holds the advantage in percent: 0.5 becomes the fraction 0.005.
    c.advantage = advantage.value_or(0) / 100;
    c.variance = sd.value_or(0) * sd.value_or(0);
    const auto correlation = Number(row, "correlation");
    // Correlation applies between spots, so a row with fewer than two gets 0. A measured value is
    // held to 0..1, so a slightly negative estimate becomes 0.
    c.correlation = c.spots >= 2 && correlation ? std::fmax(0.0, std::fmin(1.0, *correlation)) : 0;
    // Rows without data are kept too: OptimalBetsOfTwin pairs counts, bets and twin rows by
    // position.
    counts.push_back(c);
  }
  return counts;
}

BetSpread RunSpread(const Json& twin) {
  const Json& rules = twin["rules"];
  const Json& bets = rules["bets"];
  const double unitMult = rules.value("unitMult", 1);
  const bool cover = twin.value("coverBetting", false);
  // The start values lie outside the expected bets; hi still below 0 after the loop means that no
  // bet was found.
  double lo = 1e9, hi = -1;
  for (const auto& [row, list] : bets.items())
    for (const Json& b : list) {
      if (!b.is_number()) continue;
      const double bet = b.get<double>();
      // In a cover row an entry of 99 sub-units sends the spot to another row: it is no bet.
      if (cover && std::lround(bet * unitMult) == 99) continue;
      lo = std::fmin(lo, bet);
      hi = std::fmax(hi, bet);
    }
  if (hi < 0) return {1, 1};
  // Bets may be fractions of a unit, and lround takes halves away from zero: a smallest bet of 0.5
  // becomes 1, one of 0.4 becomes 0.
  BetSpread spread{int(std::lround(lo)), int(std::lround(hi))};
  // When all bets round to 0 the largest is raised to 1, giving a spread of 0-1.
  if (spread.max < 1) spread.max = 1;
  if (spread.min > spread.max) spread.min = spread.max;
  return spread;
}

Json PerformanceOfTwin(const Json& twin, const DecisionOptions& options) {
  if (!twin.contains("main") || !twin["main"].is_object()) return nullptr;
  const Json& main = twin["main"];
  PerformanceInputs in;
  const auto advantage = Number(main, "initialBetAdvantage");
  const auto advantageSe = Number(main, "initialBetAdvantageSe");
  const auto averageBet = Number(main, "averageBet");
  // Percent of the average bet becomes units per round: an advantage of 0.5 at an average bet of 4
  // gives 0.005 * 4 = 0.02. If either is missing the win rate stays empty.
  if (advantage && averageBet) in.winPerRound = *advantage / 100 * *averageBet;
  // Scales the error of the advantage alone; the average bet is treated as exact.
  if (advantageSe && averageBet) in.winPerRoundSe = *advantageSe / 100 * *averageBet;
  in.sdPerRound = Number(main, "sdPerRound");
  in.unit = options.unit;
  in.roundsPerHour = options.roundsPerHour;
  // A bank given in the options goes before the run's start bank; without either it is 0.
  in.bank = options.bank.value_or(Number(twin["rules"], "startBank").value_or(0));
  in.risks = options.risks;
  return PerformanceJson(in);
}

Json OptimalBetsOfTwin(const Json& twin, const DecisionOptions& options) {
  if (!twin.contains("main") || !twin["main"].is_object()) return nullptr;
  const std::vector<CountFigures> counts = CountFiguresOfTwin(twin);
  const BetSpread spread = options.spread.value_or(RunSpread(twin));
  const double bank = options.bank.value_or(Number(twin["rules"], "startBank").value_or(0));
  const std::vector<int> bets = KellyBets(counts, bank, spread);
  const int unitMult = TextUnitMult(twin);
  std::vector<int> indexes, subUnits;
  std::vector<double> ramp, runRamp;
  Json table = Json::array();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    indexes.push_back(counts[i].index);
    // Settings lines take sub-units: a bet of 3 units at a unitMult of 2 is written as 6. The
    // table and the ramps stay in whole units.
    subUnits.push_back(bets[i] * unitMult);
    ramp.push_back(bets[i]);
    const auto meanBet = Number(twin["counts"][i], "meanBet");
    // A count without a mean bet is evaluated as a bet of 0, while the table row below keeps it as
    // null.
    runRamp.push_back(meanBet.value_or(0));
    table.push_back({{"index", counts[i].index}, {"bet", bets[i]}, {"runBet", Value(meanBet)}});
  }
  Json j;
  j["bank"] = bank;
  j["spread"] = {{"min", spread.min}, {"max", spread.max}};
  j["bets"] = table;
  Json lines = Json::array();
  if (twin.value("coverBetting", false)) {
    // The Kelly bet depends on the count alone, so under cover betting the same bets go into the
    // lost, pushed and won rows.
    for (const char* field : {"coverBets.lost", "coverBets.pushed", "coverBets.won"})
      lines.push_back(BetTableLine(field, indexes, subUnits));
  } else {
    lines.push_back(BetTableLine("betsByCount", indexes, subUnits));
  }
  j["settingsLines"] = lines;
  // Both ramps go through the same model over the count rows, so their figures compare like with
  // like. The "run" figures can therefore differ from the measured ones of PerformanceOfTwin. No
  // standard error is set here.
  auto figures = [&](const std::vector<double>& r) {
    const RampFigures f = EvaluateRamp(counts, r);
    PerformanceInputs in;
    in.winPerRound = f.winPerRound;
    in.sdPerRound = f.sdPerRound;
    in.unit = options.unit;
    in.roundsPerHour = options.roundsPerHour;
    in.bank = bank;
    in.risks = options.risks;
    const Json p = PerformanceJson(in);
    return Json{{"winPerRound", p["winPerRound"]}, {"sdPerRound", p["sdPerRound"]}, {"di", p["di"]},
                {"score", p["score"]},             {"n0", p["n0"]},                 {"riskOfRuin", p["riskOfRuin"]}};
  };
  j["optimal"] = figures(ramp);
  j["run"] = figures(runRamp);
  return j;
}

std::string PerformanceText(const Json& p, const Json& optimal) {
  if (!p.is_object()) return "PERFORMANCE: no round was played at a bet, so there are no figures\n";
  const std::string unit = Fixed(p["unit"], 2);
  std::string t = "PERFORMANCE (per round played; units of the run's bets, one unit = " + unit + ")\n";
  auto line = [&t](const std::string& label, const std::string& value) { t += "  " + label + value + "\n"; };
  line("win per round:        ", Fixed(p["winPerRound"], 5) + " units (" + Fixed(p["winPerRoundMoney"], 4) + " money)");
  line("win per 100 rounds:   ", Fixed(p["winPer100"], 3) + " units (" + Fixed(p["winPer100Money"], 2) + " money)");
  line("SD per round:         ", Fixed(p["sdPerRound"], 4) + " units (" + Fixed(p["sdPerRoundMoney"], 4) + " money)");
  line("SD per 100 rounds:    ", Fixed(p["sdPer100"], 3) + " units (" + Fixed(p["sdPer100Money"], 2) + " money)");
  // Spread here means the standard deviation of the results, not the bet spread printed further
  // down.
  const std::string noSpread = "n/a (no spread in the results)";
  line("DI:                   ", Fixed(p["di"], 3, noSpread) +
                                   (p["diSe"].is_number() ? " (st.err. " + Fixed(p["diSe"], 3) + ")" : ""));
  line("SCORE:                ", Fixed(p["score"], 3, noSpread));
  line("N0:                   ", p["n0"].is_number() ? Fixed(p["n0"], 0) + " rounds" : "n/a (a win rate of 0)");
  line("per hour (" + Fixed(p["roundsPerHour"], 0) + " rounds): ",
       "win " + Fixed(p["hourlyWinMoney"], 2) + ", SD " + Fixed(p["hourlySdMoney"], 2) + " money");
  // The risk is a fraction, so 0.0123 prints as "1.230 %". It is tested for null before the
  // multiplication, and wrapped in Json again because Fixed takes a JSON value.
  line("risk of ruin:         ", (p["riskOfRuin"].is_number() ? Fixed(Json(p["riskOfRuin"].get<double>() * 100), 3) + " %"
                                                                : "n/a (no spread in the results)") +
                                     " for a bank of " + Fixed(p["bank"], 0) + " units");
  for (const Json& b : p["bankForRisk"])
    line("bank for " + Percent(b["risk"].get<double>()) + " risk: ",
         b["bank"].is_number() ? Fixed(b["bank"], 0) + " units (" + Fixed(b["bankMoney"], 2) + " money)"
                               : "n/a (the game does not win)");
  // A null block is left out without a message, so the text then ends with the performance lines.
  if (optimal.is_object()) {
    t += "OPTIMAL BETS (Kelly, bank " + Fixed(optimal["bank"], 0) + " units, spread " +
         std::to_string(optimal["spread"]["min"].get<int>()) + "-" + std::to_string(optimal["spread"]["max"].get<int>()) +
         "; from the run's own figures by count, as good as the rounds at each count)\n";
    for (const Json& l : optimal["settingsLines"]) t += "  " + l.get<std::string>() + "\n";
    for (const char* which : {"optimal", "run"}) {
      const Json& f = optimal[which];
      // The first letter of the key picks the label; both labels have the same width so that the
      // two lines align.
      t += std::string("  ") + (which[0] == 'o' ? "optimal ramp: " : "run's ramp:   ") + "DI " + Fixed(f["di"], 3) +
           ", SCORE " + Fixed(f["score"], 3) + ", win per round " + Fixed(f["winPerRound"], 5) + ", risk of ruin " +
           (f["riskOfRuin"].is_number() ? Fixed(Json(f["riskOfRuin"].get<double>() * 100), 3) + " %" : "n/a") + "\n";
    }
  }
  return t;
}
