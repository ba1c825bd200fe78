/*
 * Turns the JSON of a simulation run into checked figures, suggested bets and a text block. Text
 * goes through ParseTwinJson and then CheckTwin, which ends in CheckTotalsAndRanges; the figure
 * functions index rules, main and counts with little checking of their own, so a twin read from
 * outside has to pass CheckTwin first. CountFiguresOfTwin and RunSpread feed OptimalBetsOfTwin,
 * while PerformanceOfTwin works from the run's totals, and both hand their inputs to
 * PerformanceJson. The checks answer in text: an empty string means no fault, and the first fault
 * found ends the check.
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

// A missing key, a null and a string all come back empty, so the caller chooses the fallback with
// value_or.
std::optional<double> FiniteNumber(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_number()) return std::nullopt;
  const double v = j[key].get<double>();
  return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

namespace {

// An empty figure becomes a JSON null, which keeps its key in the table.
Json Value(std::optional<double> v) { return v ? Json(*v) : Json(nullptr); }

// Takes the JSON value itself, so a null figure can be passed straight in and prints as the
// missing text, which callers use to give the reason.
std::string Fixed(const Json& v, int decimals, const std::string& missing = "n/a") {
  if (!v.is_number()) return missing;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
  return text;
}

// Takes a fraction; %g drops trailing zeros, so 0.135 gives "13.5 %" and 0.05 gives "5 %".
std::string Percent(double risk) {
  char text[32];
  std::snprintf(text, sizeof text, "%g %%", risk * 100);
  return text;
}

}  // namespace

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
    // A '#' starts a comment; without one find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq);
    name.erase(0, name.find_first_not_of(" \t"));
    name.erase(name.find_last_not_of(" \t\r") + 1);
    // A later unitMult line overrides an earlier one. The clamp comes before the narrowing to int,
    // and its ends 0 and 256 both lie just outside the valid 1..255: "unitMult=4" gives 4, while
    // 300 becomes 256 and text that is no number becomes 0, and both of these fall back to the
    // record's unit below.
    if (name == "unitMult") unit = int(std::clamp(std::strtol(line.substr(eq + 1).c_str(), nullptr, 10), 0L, 256L));
  }
  return unit > 0 && unit <= 255 ? unit : recordUnit;
}


namespace {

bool NumberOrNull(const Json& j) { return j.is_number() || j.is_null(); }

// Null and fractions are refused, and so is 3.0, which JSON stores as a floating-point number.
// Callers can therefore pass Member's result for a key that may be missing.
bool WholeIn(const Json& j, long long lo, long long hi) {
  if (!j.is_number_integer()) return false;
  // The library keeps large positive integers as unsigned. Read as long long, 18446744073709551615
  // would turn into -1 and pass a range such as -90..90, so unsigned values are compared as
  // unsigned.
  if (j.is_number_unsigned()) {
    const unsigned long long v = j.get<unsigned long long>();
    if (hi < 0) return false;
    // lo is tested against 0 first, because a negative lo cast to unsigned would become a huge
    // lower bound.
    return (lo <= 0 || v >= static_cast<unsigned long long>(lo)) && v <= static_cast<unsigned long long>(hi);
  }
  const long long v = j.get<long long>();
  return v >= lo && v <= hi;
}

// What is wrong with the keys of an object that the tools read, or an empty text: each key in
// integers must be a whole number, each in numbers a number or null.
std::string CheckKeys(const Json& j, const std::string& where, std::initializer_list<const char*> integers,
                      std::initializer_list<const char*> numbers) {
  if (!j.is_object()) return where + " is not an object";
  for (const char* key : integers)
    if (!j.contains(key) || !j[key].is_number_integer()) return where + " has no whole number \"" + key + "\"";
  // Null is accepted here but a missing key is not: later code reads these keys with operator[] on
  // a const object, which needs the key to exist.
  for (const char* key : numbers)
    if (!j.contains(key) || !NumberOrNull(j[key])) return where + " has no number \"" + key + "\"";
  return "";
}

// Bounds of what a run can give. A round's result is a few initial bets (splits, doubles and the
// side bets), so 100 bets a bet is beyond any advantage or spread; a bet is at most 255 sub-units
// a spot and a round has at most 255 spots; counts stay below 2^53, where doubles are exact.
constexpr double kMaxAdvantagePercent = 100 * 100;
constexpr double kMaxResultBets = 100;
constexpr double kMaxRoundBet = 255.0 * 255.0;
constexpr long long kMaxTally = 1ll << 53;

// What is wrong when the number j[key] lies outside lo..hi (null passes when allowed), or an empty text.
std::string InRange(const Json& j, const char* key, const std::string& where, double lo, double hi, bool nullOk) {
  // The key must exist. The keys CheckTotalsAndRanges asks for here have already been through
  // CheckKeys in CheckTwin.
  const Json& v = j[key];
  if (v.is_null() && nullOk) return "";
  // Asking whether the value is inside and negating the answer makes a NaN fail too, since each
  // comparison with it is false.
  if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) {
    char range[96];
    std::snprintf(range, sizeof range, "%g..%g", lo, hi);
    return where + " has \"" + key + "\" " + v.dump() + ", outside the " + range + " a run can give";
  }
  return "";
}

// Equal but for the rounding of a double.
bool Near(double a, double b) {
  // The tolerance is relative above 1 and absolute below it: sums near 1e12 may differ by 1000,
  // figures under 1 by 1e-9.
  return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
}

std::string Whole(long long v) { return std::to_string(v); }

// What is wrong with the count rows against the twin's own totals and with the figures against
// what a run can give, or an empty text: the rows run over minObs..maxObs, one a count in order;
// their rounds dealt add up to the run's, their rounds played at a bet stay within the run's, their
// stakes add up to the average bet times the rounds played.
std::string CheckTotalsAndRanges(const Json& twin) {
  // Member is used for the lookups because CheckKeys has not covered some of these keys, among
  // them minObs, maxObs, rounds and stake; a missing one reads as null and fails WholeIn.
  const Json& rules = Member(twin, "rules");
  const Json& main = Member(twin, "main");
  const Json& counts = Member(twin, "counts");
  // The order matters: the get calls in the last test run only once both values are known to be
  // whole numbers.
  if (!WholeIn(Member(rules, "minObs"), -90, 90) || !WholeIn(Member(rules, "maxObs"), -90, 90) ||
      Member(rules, "minObs").get<long long>() > Member(rules, "maxObs").get<long long>())
    return "its \"rules\" have no \"minObs\" and \"maxObs\" within -90..90, the first not above the second";
  const long long minObs = Member(rules, "minObs").get<long long>(), maxObs = Member(rules, "maxObs").get<long long>();
  // Null is not allowed here, so a null startBank that CheckKeys let through is refused at this
  // point.
  std::string wrong = InRange(rules, "startBank", "its \"rules\"", 0, 4294967295.0, false);
  if (!wrong.empty()) return wrong;
  for (const char* key : {"roundsPlayed", "roundsDealt"})
    if (!WholeIn(Member(main, key), 0, kMaxTally)) return std::string("its \"main\" has \"") + key + "\" that is no count";
  const long long roundsPlayed = Member(main, "roundsPlayed").get<long long>(), roundsDealt = Member(main, "roundsDealt").get<long long>();
  if (roundsPlayed > roundsDealt)
    return "its \"main\" has \"roundsPlayed\" " + Whole(roundsPlayed) + " above its \"roundsDealt\" " + Whole(roundsDealt);
  // Each assignment runs only while the ones before it left the text empty, so wrong ends up
  // holding the first fault. Null figures pass; standard errors, the average bet and the deviation
  // may not be negative.
  if ((wrong = InRange(main, "initialBetAdvantage", "its \"main\"", -kMaxAdvantagePercent, kMaxAdvantagePercent, true)).empty() &&
      (wrong = InRange(main, "initialBetAdvantageSe", "its \"main\"", 0, kMaxAdvantagePercent, true)).empty() &&
      (wrong = InRange(main, "averageBet", "its \"main\"", 0, kMaxRoundBet, true)).empty())
    wrong = InRange(main, "sdPerRound", "its \"main\"", 0, kMaxResultBets * kMaxRoundBet, true);
  if (!wrong.empty()) return wrong;
  long long dealtSum = 0, playedSum = 0;
  double stakeSum = 0;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const Json& row = counts[i];
    const std::string where = "its count row " + std::to_string(i + 1);
    // The index this row must carry, from its position: with minObs -10 the third row is due -8.
    const long long due = minObs + static_cast<long long>(i);
    // Earlier rows matched their due index exactly, so a value from minObs to due - 1 has already
    // appeared. With minObs -2 the fifth row is due 2: index 1 is reported as a repeat, index 4 as
    // out of place. For the first row the range is empty.
    if (WholeIn(Member(row, "index"), minObs, due - 1)) return where + " repeats the count index " + Member(row, "index").dump();
    if (!WholeIn(Member(row, "index"), due, due))
      return where + " has the count index " + Member(row, "index").dump() + " where " + Whole(due) + " is due (minObs " +
             Whole(minObs) + ", maxObs " + Whole(maxObs) + ")";
    for (const char* key : {"roundsDealt", "rounds", "hands", "stake"})
      if (!WholeIn(Member(row, key), 0, kMaxTally)) return where + " has \"" + key + "\" that is no count";
    const long long dealt = Member(row, "roundsDealt").get<long long>(), rounds = Member(row, "rounds").get<long long>(),
                    hands = Member(row, "hands").get<long long>();
    // Equality passes in both cases; a row may have more hands than rounds, but not fewer.
    if (rounds > dealt || rounds > hands)
      return where + " has \"rounds\" " + Whole(rounds) + " above its \"roundsDealt\" or its \"hands\"";
    // These limits are per bet, so sdRound stops at 100, whereas the sdPerRound of main above is
    // also allowed the factor of the largest round bet.
    if ((wrong = InRange(row, "percentDealt", where, 0, 100, true)).empty() &&
        (wrong = InRange(row, "advantage", where, -kMaxAdvantagePercent, kMaxAdvantagePercent, true)).empty() &&
        (wrong = InRange(row, "advantageSe", where, 0, kMaxAdvantagePercent, true)).empty() &&
        (wrong = InRange(row, "sdRound", where, 0, kMaxResultBets, true)).empty())
      wrong = InRange(row, "meanBet", where, 0, 255, true);
    if (!wrong.empty()) return wrong;
    dealtSum += dealt;
    playedSum += rounds;
    // The stake was checked as a whole number up to 2^53, so reading it as a double loses nothing.
    stakeSum += Member(row, "stake").get<double>();
  }
  // Tested after the loop, so a repeated or misplaced row is named before a wrong row count. A
  // range of -10..10 needs 21 rows; an empty list fails as well, since the range holds at least
  // one count.
  if (static_cast<long long>(counts.size()) != maxObs - minObs + 1)
    return "its \"counts\" hold " + std::to_string(counts.size()) + " rows, where minObs " + Whole(minObs) +
           " to maxObs " + Whole(maxObs) + " give " + Whole(maxObs - minObs + 1);
  if (dealtSum != roundsDealt)
    return "its count rows' \"roundsDealt\" add up to " + Whole(dealtSum) + ", not to its \"main\" \"roundsDealt\" " +
           Whole(roundsDealt);
  if (playedSum > roundsPlayed)
    return "its count rows' \"rounds\" add up to " + Whole(playedSum) + ", more than its \"main\" \"roundsPlayed\" " +
           Whole(roundsPlayed);
  // The average bet is the stake of the rows over the rounds played, in sub-units and in units.
  const Json& subUnits = Member(main, "averageBetSubUnits");
  // An averageBetSubUnits of 6 over 1000 rounds needs row stakes of 6000 in all. When the figure
  // is missing or null, this test and the next are skipped.
  if (subUnits.is_number() && !Near(subUnits.get<double>() * double(roundsPlayed), stakeSum))
    return "its count rows' \"stake\" add up to " + Json(stakeSum).dump() + ", not to its \"main\" " +
           "\"averageBetSubUnits\" times \"roundsPlayed\" " + Json(subUnits.get<double>() * double(roundsPlayed)).dump();
  // Compared as a product, so no division is needed: an averageBet of 1.5 units with a unitMult of
  // 4 must match 6 sub-units.
  if (subUnits.is_number() && Member(main, "averageBet").is_number() &&
      !Near(Member(main, "averageBet").get<double>() * Member(rules, "unitMult").get<double>(), subUnits.get<double>()))
    return "its \"main\" \"averageBet\" " + Member(main, "averageBet").dump() + " is not its \"averageBetSubUnits\" " +
           subUnits.dump() + " over its \"unitMult\"";
  return "";
}

}  // namespace

std::string ParseTwinJson(std::string_view text, Json& json) {
  bool tooDeep = false;
  // Past the limit every value is discarded, so that nothing deep is ever built.
  const Json::parser_callback_t limit = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
    // The outermost object or array has depth 0, so 64 nested levels pass and the 65th sets the
    // flag.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxTwinNesting)
      tooDeep = true;
    // The flag is never reset during a parse, so after the limit is passed the callback refuses
    // every further event.
    return !tooDeep;
  };
  // The last argument turns exceptions off; malformed text gives a discarded value instead, which
  // is tested below.
  json = Json::parse(text.begin(), text.end(), limit, false);
  // Nesting is tested before the syntax, so a text stopped by the limit is reported with that
  // reason, and the caller is left with a plain null instead of remains of the parse.
  if (tooDeep) {
    json = Json();
    return "its arrays and objects nest deeper than " + std::to_string(kMaxTwinNesting) + " levels";
  }
  if (json.is_discarded()) return "it is not JSON";
  return "";
}

// The result is a reference, either into j or to one shared static null. It must not outlive j, so
// do not keep the result of a call on a temporary.
const Json& Member(const Json& j, const char* key) {
  static const Json null;
  return j.is_object() && j.contains(key) ? j[key] : null;
}

// The tests are ordered so that each one makes the reads after it possible: first the presence of
// the keys, then their types, and the sums and ranges last.
std::string CheckTwin(const Json& twin) {
  if (!twin.is_object() || !twin.contains("schema")) return "it is not a results twin (no \"schema\" key)";
  if (!twin["schema"].is_number_integer() || twin["schema"].get<int>() != kResultsSchema)
    return "it is a results twin of schema " + twin["schema"].dump() + ", this tool reads schema " +
           std::to_string(kResultsSchema);
  for (const char* key : {"rules", "counts", "played", "program", "main", "inputs", "seed"})
    if (!twin.contains(key)) return std::string("it has no \"") + key + "\" key";
  if (!twin["counts"].is_array() || !twin["rules"].is_object()) return "its \"counts\" or \"rules\" are malformed";
  // coverBetting may be absent, and the readers then take it as false; when present it must be a
  // boolean, because the library's value() throws on a type it cannot convert.
  if (!twin["program"].is_string() || !twin["seed"].is_number_integer() ||
      (twin.contains("coverBetting") && !twin["coverBetting"].is_boolean()) ||
      !(twin["inputs"].is_object() || twin["inputs"].is_null()))
    return "its \"program\", \"seed\", \"coverBetting\" or \"inputs\" are malformed";
  if (!twin["played"].is_boolean()) return "its \"played\" is malformed";
  // Refused with its own reason, because such a twin is well formed but holds nothing to compute
  // from.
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
    wrong = CheckKeys(twin["counts"][i], "its count row " + std::to_string(i + 1), {"index", "spots"},
                      {"tc", "roundsDealt", "percentDealt", "advantage", "advantageSe", "sdRound", "hands",
                       "meanBet", "correlation"});
    if (!wrong.empty()) return wrong;
    if (!WholeIn(twin["counts"][i]["spots"], 0, 255))
      return "its count row " + std::to_string(i + 1) + " has \"spots\" outside 0..255";
  }
  return CheckTotalsAndRanges(twin);
}

// Gives one entry for each count row in the same order; OptimalBetsOfTwin relies on this when it
// pairs entry i with row i.
std::vector<CountFigures> CountFiguresOfTwin(const Json& twin) {
  std::vector<CountFigures> counts;
  // Shares of all rounds dealt, watched ones included.
  const double roundsObserved =
      FiniteNumber(twin["main"], "roundsDealt").value_or(FiniteNumber(twin["main"], "roundsObserved").value_or(0));
  for (const Json& row : twin["counts"]) {
    CountFigures c;
    c.index = row.value("index", 0);
    // A share from 0 to 1: 50000 of 1000000 rounds dealt gives 0.05. With no rounds known it is 0
    // instead of a division by zero.
    c.shareDealt = roundsObserved > 0 ? FiniteNumber(row, "roundsDealt").value_or(0) / roundsObserved : 0;
    c.spots = row.value("spots", 1);
    const auto advantage = FiniteNumber(row, "advantage");
    const auto sd = FiniteNumber(row, "sdRound");
    // The figures below fall back to 0 when they are null, so hasData is what tells a measured
    // zero from a missing one.
    c.hasData = FiniteNumber(row, "hands").value_or(0) > 0 && advantage && sd;
    // The twin holds percent and CountFigures a fraction: -0.5 becomes -0.005.
    c.advantage = advantage.value_or(0) / 100;
    c.variance = sd.value_or(0) * sd.value_or(0);
    const auto correlation = FiniteNumber(row, "correlation");
    // Forced into 0..1 and used from two spots up; with one spot it is 0 whatever the row says.
    c.correlation = c.spots >= 2 && correlation ? std::fmax(0.0, std::fmin(1.0, *correlation)) : 0;
    counts.push_back(c);
  }
  return counts;
}

BetSpread RunSpread(const Json& twin) {
  const Json& rules = twin["rules"];
  const Json& bets = rules["bets"];
  const double unitMult = rules.value("unitMult", 1);
  const bool cover = twin.value("coverBetting", false);
  // Starting values outside the expected bets: hi still at -1 after the loop means that no bet was
  // found. A bet of 0 does count and brings the minimum down to 0.
  double lo = 1e9, hi = -1;
  for (const auto& [row, list] : bets.items())
    for (const Json& b : list) {
      if (!b.is_number()) continue;
      // The lists hold units, so a sub-unit value has to be multiplied back: 24.75 at a unitMult
      // of 4 is 99.
      const double bet = b.get<double>();
      // In a cover row an entry of 99 sub-units sends the spot to another row: it is no bet.
      if (cover && std::lround(bet * unitMult) == 99) continue;
      lo = std::fmin(lo, bet);
      hi = std::fmax(hi, bet);
    }
  if (hi < 0) return {1, 1};
  // Halves round away from zero, so bets from 0.5 to 12.5 give a spread of 1 to 13.
  BetSpread spread{int(std::lround(lo)), int(std::lround(hi))};
  // Reached when the largest bet rounds to 0; the spread then still offers a bet of one unit.
  if (spread.max < 1) spread.max = 1;
  if (spread.min > spread.max) spread.min = spread.max;
  return spread;
}

Json PerformanceOfTwin(const Json& twin, const DecisionOptions& options) {
  if (!twin.contains("main") || !twin["main"].is_object()) return nullptr;
  const Json& main = twin["main"];
  PerformanceInputs in;
  const auto advantage = FiniteNumber(main, "initialBetAdvantage");
  const auto advantageSe = FiniteNumber(main, "initialBetAdvantageSe");
  const auto averageBet = FiniteNumber(main, "averageBet");
  // The advantage is in percent of the initial bet: 0.6 with an average bet of 2.5 units is 0.015
  // units a round. If either figure is missing, the win stays unset.
  if (advantage && averageBet) in.winPerRound = *advantage / 100 * *averageBet;
  // Scaled by the same factor as the win, which treats the average bet as exact.
  if (advantageSe && averageBet) in.winPerRoundSe = *advantageSe / 100 * *averageBet;
  in.sdPerRound = FiniteNumber(main, "sdPerRound");
  in.unit = options.unit;
  in.roundsPerHour = options.roundsPerHour;
  // An explicit bank wins over the run's start bank; with neither it is 0. OptimalBetsOfTwin
  // follows the same rule.
  in.bank = options.bank.value_or(FiniteNumber(twin["rules"], "startBank").value_or(0));
  in.risks = options.risks;
  return PerformanceJson(in);
}

Json OptimalBetsOfTwin(const Json& twin, const DecisionOptions& options) {
  if (!twin.contains("main") || !twin["main"].is_object()) return nullptr;
  const std::vector<CountFigures> counts = CountFiguresOfTwin(twin);
  const BetSpread spread = options.spread.value_or(RunSpread(twin));
  const double bank = options.bank.value_or(FiniteNumber(twin["rules"], "startBank").value_or(0));
  const std::vector<int> bets = KellyBets(counts, bank, spread);
  // The settings lines are meant for the settings text, so the bets are scaled by the text's unit
  // and not by the record's, which can be finer.
  const int unitMult = TextUnitMult(twin);
  std::vector<int> indexes, subUnits;
  std::vector<double> ramp, runRamp;
  Json table = Json::array();
  for (std::size_t i = 0; i < counts.size(); ++i) {
    indexes.push_back(counts[i].index);
    // A bet of 3 units at a unitMult of 4 is written as 12.
    subUnits.push_back(bets[i] * unitMult);
    ramp.push_back(bets[i]);
    const auto meanBet = FiniteNumber(twin["counts"][i], "meanBet");
    // A count without a mean bet enters the run's ramp as 0, while the table below keeps it as
    // null.
    runRamp.push_back(meanBet.value_or(0));
    table.push_back({{"index", counts[i].index}, {"bet", bets[i]}, {"runBet", Value(meanBet)}});
  }
  Json j;
  j["bank"] = bank;
  j["spread"] = {{"min", spread.min}, {"max", spread.max}};
  j["bets"] = table;
  Json lines = Json::array();
  // With cover betting the same ramp goes into all three fields, so the suggested bet does not
  // change with the field.
  if (twin.value("coverBetting", false)) {
    for (const char* field : {"coverBets.lost", "coverBets.pushed", "coverBets.won"})
      lines.push_back(BetTableLine(field, indexes, subUnits));
  } else {
    lines.push_back(BetTableLine("betsByCount", indexes, subUnits));
  }
  j["settingsLines"] = lines;
  // Both ramps pass through the same EvaluateRamp and options, so their differences come from the
  // bets alone. No standard error is set, and only the six figures below are kept.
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

// Expects the object PerformanceJson makes, as the keys are read without a presence test; the null
// that PerformanceOfTwin can return gets a line of its own.
std::string PerformanceText(const Json& p) {
  if (!p.is_object()) return "PERFORMANCE: no round was played at a bet, so there are no figures\n";
  const std::string unit = Fixed(p["unit"], 2);
  std::string t = "PERFORMANCE (per round played; units of the run's bets, one unit = " + unit + ")\n";
  auto line = [&t](const std::string& label, const std::string& value) { t += "  " + label + value + "\n"; };
  line("win per round:        ", Fixed(p["winPerRound"], 5) + " units (" + Fixed(p["winPerRoundMoney"], 4) + " money)");
  line("win per 100 rounds:   ", Fixed(p["winPer100"], 3) + " units (" + Fixed(p["winPer100Money"], 2) + " money)");
  line("SD per round:         ", Fixed(p["sdPerRound"], 4) + " units (" + Fixed(p["sdPerRoundMoney"], 4) + " money)");
  line("SD per 100 rounds:    ", Fixed(p["sdPer100"], 3) + " units (" + Fixed(p["sdPer100Money"], 2) + " money)");
  const std::string noSpread = "n/a (no spread in the results)";
  line("DI:                   ", Fixed(p["di"], 3, noSpread) +
                                   (p["diSe"].is_number() ? " (st.err. " + Fixed(p["diSe"], 3) + ")" : ""));
  // Decides which reason a missing SCORE prints: with a positive win the spread must be what is
  // lacking, otherwise the advantage.
  const bool wins = p["winPerRound"].is_number() && p["winPerRound"].get<double>() > 0;
  const std::string noAdvantage = "n/a (no advantage)";
  line("SCORE:                ", Fixed(p["score"], 3, wins ? noSpread : noAdvantage));
  line("N0:                   ", p["n0"].is_number() ? Fixed(p["n0"], 0) + " rounds" : noAdvantage);
  line("per hour (" + Fixed(p["roundsPerHour"], 0) + " rounds): ",
       "win " + Fixed(p["hourlyWinMoney"], 2) + ", SD " + Fixed(p["hourlySdMoney"], 2) + " money");
  // The risk is stored as a fraction and wrapped in Json again because Fixed takes a JSON value:
  // 0.0213 prints as "2.130 %".
  line("risk of ruin:         ", (p["riskOfRuin"].is_number() ? Fixed(Json(p["riskOfRuin"].get<double>() * 100), 3) + " %"
                                                                : "n/a (no spread in the results)") +
                                     " for a bank of " + Fixed(p["bank"], 0) + " units");
  // Prints one line for each risk in the block; a null bank is explained by the game not winning.
  for (const Json& b : p["bankForRisk"])
    line("bank for " + Percent(b["risk"].get<double>()) + " risk: ",
         b["bank"].is_number() ? Fixed(b["bank"], 0) + " units (" + Fixed(b["bankMoney"], 2) + " money)"
                               : "n/a (the game does not win)");
  return t;
}
