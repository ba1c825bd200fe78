// The bet ramps and trip figures of a run: the ramps by the per-count model of EvaluateRamp (per
// round dealt), the run's measured figures as PerformanceOfTwin forms them, the trip by trip_risk.
#include "results/ramp_block.h"

#include <cmath>
#include <cstdio>

#include "results/ramps.h"
#include "results/trip_risk.h"

using Json = nlohmann::ordered_json;

namespace {

// DI keeps its sign; SCORE and N0 only where the game wins.
void FormFigures(std::optional<double> win, std::optional<double> sd, std::optional<double>& di,
                 std::optional<double>& score, std::optional<double>& n0) {
  // The negated test also turns away a NaN spread. On return the three outputs are left as they
  // were passed, so callers hand in empty optionals and read an empty one as a figure that cannot
  // be formed.
  if (!win || !sd || !(*sd > 0)) return;
  // With win 0.01 and sd 1.2 this gives 1000 x 0.01 / 1.2 = 8.33, hence a score of 69.4.
  di = 1000 * *win / *sd;
  if (*win > 0) {
    score = *di * *di;
    // N0 is the number of rounds n where the expected win n x win equals one standard deviation,
    // sd x sqrt(n). For win 0.01 and sd 1.2 that is 120^2 = 14400 rounds.
    n0 = (*sd / *win) * (*sd / *win);
  }
}

std::string Amount(double v) {
  char text[32];
  // Six significant digits without trailing zeros: 4 prints as "4", 2.5 as "2.5", and from 1000000
  // on the form turns to exponents, "1e+06".
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

// The bet table over -90..90 of bets in sub-units (whole or not), e.g. "-90..0: 1, 1..90: 4".
std::string BetTable(const std::vector<int>& indexes, const std::vector<double>& subUnits) {
  // Without counts there is no bet to stretch over the range, and the closing code below would
  // read indexes that do not exist.
  if (indexes.empty()) return "-90..90: 0";
  std::string text;
  std::size_t start = 0;
  // The loop runs one step past the last bet so that the final range is closed by the same code as
  // the others; the bound must be tested before subUnits[i] is read. Bets are compared with the
  // first of their range, not with their neighbour, so small differences cannot add up along a
  // range.
  for (std::size_t i = 1; i <= subUnits.size(); ++i) {
    if (i < subUnits.size() && std::fabs(subUnits[i] - subUnits[start]) < 1e-9) continue;
    // The outermost ranges are stretched to the ends of the table. Indexes -2..2 with bets 1, 1,
    // 1, 2, 4 give "-90..0: 1, 1: 2, 2..90: 4". The indexes must ascend without gaps, since a gap
    // between two ranges would be left out of the table.
    const int from = start == 0 ? -90 : indexes[start];
    const int to = i == subUnits.size() ? 90 : indexes[i - 1];
    if (!text.empty()) text += ", ";
    text += std::to_string(from) + (to != from ? ".." + std::to_string(to) : "") + ": " + Amount(subUnits[start]);
    start = i;
  }
  return text;
}

// Takes bets in units, one per count in the same order. The figures are formed from those units,
// while the table text is in sub-units, so the multiplier must touch the text alone and never the
// bets given to EvaluateRamp.
RampLine LineOf(const Json& twin, const std::vector<CountFigures>& counts, const std::vector<double>& bets) {
  RampLine line;
  line.bets = bets;
  const int unitMult = TextUnitMult(twin);
  std::vector<int> indexes;
  std::vector<double> subUnits;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    indexes.push_back(counts[i].index);
    subUnits.push_back(bets[i] * unitMult);
  }
  line.betsByCount = BetTable(indexes, subUnits);
  // The model's bet depends on the count and not on how the last round ended, so under cover
  // betting the same table is written for all three outcomes.
  if (twin.value("coverBetting", false)) {
    for (const char* field : {"coverBets.lost", "coverBets.pushed", "coverBets.won"})
      line.settingsLines.push_back(std::string(field) + " = " + line.betsByCount);
  } else {
    line.settingsLines.push_back("betsByCount = " + line.betsByCount);
  }
  const RampFigures f = EvaluateRamp(counts, bets);
  line.winPerRound = f.winPerRound;
  line.sdPerRound = f.sdPerRound;
  FormFigures(f.winPerRound, f.sdPerRound, line.di, line.score, line.n0);
  return line;
}

// The run's own settings lines, from its bet rows (in units) over the tracked counts, or lines when
// the rows are not there whole.
std::vector<std::string> RunSettingsLines(const Json& twin, const std::vector<std::string>& lines) {
  // Unlike LineOf, this reads the bets that were set, not the mean bets that were measured, and
  // under cover betting the three rows may differ. The result is all or nothing: one row that is
  // no array or does not match the counts in length discards the rows already formed and returns
  // the fallback.
  const Json& rows = Member(twin["rules"], "bets");
  const bool cover = twin.value("coverBetting", false);
  const int unitMult = TextUnitMult(twin);
  std::vector<int> indexes;
  for (const Json& row : twin["counts"]) indexes.push_back(row.value("index", 0));
  std::vector<std::string> own;
  const std::vector<std::pair<const char*, const char*>> fields =
      cover ? std::vector<std::pair<const char*, const char*>>{{"lost", "coverBets.lost"},
                                                                {"pushed", "coverBets.pushed"},
                                                                {"won", "coverBets.won"}}
            : std::vector<std::pair<const char*, const char*>>{{"bet", "betsByCount"}};
  for (const auto& [row, field] : fields) {
    const Json& bets = Member(rows, row);
    if (!bets.is_array() || bets.size() != indexes.size()) return lines;
    std::vector<double> subUnits;
    // Multiplying units back into sub-units can miss a whole number by a floating point error;
    // rounding restores it and lets BetTable join equal bets.
    for (const Json& b : bets) subUnits.push_back(std::round(b.get<double>() * unitMult));
    own.push_back(std::string(field) + " = " + BetTable(indexes, subUnits));
  }
  return own;
}

// The first count index at or above the true count tc (rows give each index's true count), or one
// past the last when every row is below it.
int FirstIndexAtOrAbove(const Json& twin, double tc) {
  // Stays 0 when the twin has no counts.
  int past = 0;
  for (const Json& row : twin["counts"]) {
    const int index = row.value("index", 0);
    // Relies on the rows being in ascending order: after the last row this is one more than the
    // highest index.
    past = index + 1;
    // A row without a usable true count is judged by its index. The small tolerance lets a true
    // count that equals the limit except for rounding still reach it.
    if (FiniteNumber(row, "tc").value_or(index) >= tc - 1e-9) return index;
  }
  return past;
}

// The caller must have checked that options.hours is set, and must have filled the block's bank,
// win and spread first. The inputs are copied before the early return, so a trip without chances
// still shows its hours, bank and goal.
TripFigures TripOf(const Json& twin, const RampBlock& block, const DecisionOptions& options) {
  TripFigures trip;
  trip.hours = *options.hours;
  trip.roundsPerHour = options.roundsPerHour;
  trip.bank = block.bank;
  trip.goal = options.goal;
  if (!block.winPerRound || !block.sdPerRound) return trip;
  // The hours count every round dealt, those watched without a bet too.
  const double played = FiniteNumber(twin["main"], "roundsPlayed").value_or(0);
  // Without a count of rounds dealt, the rounds played stand in for it and the share becomes 1.
  // With 80 rounds played of 100 dealt the share is 0.8.
  const double dealt = FiniteNumber(twin["main"], "roundsDealt").value_or(played);
  const RoundFigures f = PerRoundDealt(*block.winPerRound, *block.sdPerRound, dealt > 0 ? played / dealt : 1);
  // Rounds dealt, matching the figures converted just above: 4 hours at 100 rounds an hour are 400
  // rounds.
  const double rounds = trip.hours * trip.roundsPerHour;
  trip.riskOfRuin = TripRiskOfRuin(f.win, f.sd, trip.bank, rounds);
  trip.ahead = ChanceAhead(f.win, f.sd, rounds);
  if (trip.goal) trip.goalChance = ChanceOfGoalBeforeRuin(f.win, f.sd, trip.bank, *trip.goal);
  // N0 in rounds dealt divided by the pace: 14400 rounds at 100 an hour are 144 hours.
  if (f.win > 0 && f.sd > 0) trip.n0Hours = (f.sd / f.win) * (f.sd / f.win) / trip.roundsPerHour;
  return trip;
}

}  // namespace

// The order matters here: spread and bank are settled before the Kelly bets, both ramps exist
// before they are handed to the search as starts, and the measured win and spread are in the block
// before the trip and the sessions read them.
RampBlock RampBlockOfTwin(const Json& twin, const DecisionOptions& options) {
  RampBlock block;
  const Json& main = twin["main"];
  const auto advantage = FiniteNumber(main, "initialBetAdvantage");
  const auto averageBet = FiniteNumber(main, "averageBet");
  // The advantage is a percentage of the average bet, hence the division by 100: 0.5 % on an
  // average bet of 2 units wins 0.01 units a round.
  if (advantage && averageBet) block.winPerRound = *advantage / 100 * *averageBet;
  block.sdPerRound = FiniteNumber(main, "sdPerRound");
  FormFigures(block.winPerRound, block.sdPerRound, block.di, block.score, block.n0);

  const std::vector<CountFigures> counts = CountFiguresOfTwin(twin);
  block.spread = options.spread.value_or(RunSpread(twin));
  block.wongOutBelow = options.wongOutBelow;
  // A bank given in the options goes before the run's start bank. With neither it is 0, which
  // leaves the Kelly bets at the smallest bet of the spread.
  block.bank = options.bank.value_or(FiniteNumber(twin["rules"], "startBank").value_or(0));
  std::vector<double> runBets, kellyBets;
  // The run's mean bet at each count; where nothing was played there, its settings' bet.
  const Json& ruleBets = Member(Member(twin["rules"], "bets"), "bet");
  for (const Json& row : twin["counts"]) {
    // The number of bets pushed so far is this row's position, which pairs it with the settings'
    // row of bets; a position beyond that row counts as a bet of 0.
    const std::size_t i = runBets.size();
    const double setBet = ruleBets.is_array() && i < ruleBets.size() ? ruleBets[i].get<double>() : 0;
    runBets.push_back(FiniteNumber(row, "meanBet").value_or(setBet));
  }
  for (const int b : KellyBets(counts, block.bank, block.spread)) kellyBets.push_back(b);
  block.run = LineOf(twin, counts, runBets);
  // LineOf wrote its settings lines from the mean bets, which may be fractions. The bets as set
  // replace them where they can be read; betsByCount and the figures stay on the mean bets.
  block.run.settingsLines = RunSettingsLines(twin, block.run.settingsLines);
  block.kelly = LineOf(twin, counts, kellyBets);

  std::optional<int> wongIndex;
  // The search compares count indexes, so the true count is translated first. If it lies above all
  // rows, the index is one past the last and the search bets 0 at all counts.
  if (options.wongOutBelow) wongIndex = FirstIndexAtOrAbove(twin, *options.wongOutBelow);
  // The run's and the Kelly ramps serve as further starting points beside the search's own; it
  // rounds them and holds them to the spread before use.
  const std::vector<int> best =
      ScoreOptimalRamp(counts, block.spread.min, block.spread.max, wongIndex, {runBets, kellyBets});
  RampLine score = LineOf(twin, counts, std::vector<double>(best.begin(), best.end()));
  // The search returns a ramp even when none wins, so its win decides whether there is an optimum
  // to report.
  if (score.winPerRound > 0) block.best = score;

  if (options.hours) block.trip = TripOf(twin, block, options);
  const auto sessions = FiniteNumber(main, "sessions"), lost = FiniteNumber(main, "sessionsLost");
  const auto start = FiniteNumber(twin["rules"], "startBank"), aim = FiniteNumber(twin["rules"], "aimBank");
  // A run that stops before its last session (on its shoes, or by the user) leaves that session
  // open, counted as not won: it is no lost session.
  const bool lastOpen = sessions && *sessions < FiniteNumber(twin["rules"], "maxSessions").value_or(0);
  // With 10 sessions of at most 20, the tenth is taken as open and 9 have ended.
  const double ended = sessions.value_or(0) - (lastOpen ? 1 : 0);
  if (ended > 0 && lost && start && aim && *aim > *start) {
    SessionFigures s;
    s.bank = *start;
    s.aim = *aim;
    s.sessions = static_cast<long long>(ended);
    // The open session sits among the lost ones too and is taken off both counts: 10 sessions with
    // 4 lost become 9 with 3 lost. The test for a positive count keeps the result from going below
    // 0.
    s.lost = static_cast<long long>(*lost) - (lastOpen && *lost > 0 ? 1 : 0);
    if (block.winPerRound && block.sdPerRound) {
      // The goal is a distance from the start bank, not a bank: start 100 and aim 150 make a goal
      // of 50. Figures per round played suffice, because rounds without a bet do not change which
      // barrier is met first.
      const auto goal = ChanceOfGoalBeforeRuin(*block.winPerRound, *block.sdPerRound, *start, *aim - *start);
      if (goal) s.formulaLost = 1 - *goal;
    }
    block.sessions = s;
  }
  return block;
}

namespace {

// Infinity and NaN have no form in JSON, so they become null just as a missing figure does.
Json Value(std::optional<double> v) { return v && std::isfinite(*v) ? Json(*v) : Json(nullptr); }

Json RampJson(const RampLine& line) {
  return {{"betsByCount", line.betsByCount},
          {"di", Value(line.di)},
          {"score", Value(line.score)},
          {"n0", Value(line.n0)},
          {"win_per_round", line.winPerRound}};
}

}  // namespace

// Keys are written even where a figure is missing, so a reader can count on finding them and tests
// for null. The sessions and the trip's N0 in hours appear in the text form alone.
Json RampBlockJson(const RampBlock& block) {
  Json j;
  j["di"] = Value(block.di);
  j["score"] = Value(block.score);
  j["n0"] = Value(block.n0);
  j["win_per_round"] = Value(block.winPerRound);
  j["sd_per_round"] = Value(block.sdPerRound);
  j["ramps"] = {{"score", block.best ? RampJson(*block.best) : Json(nullptr)},
                {"kelly", RampJson(block.kelly)},
                {"run", RampJson(block.run)}};
  if (block.trip) {
    const TripFigures& t = *block.trip;
    j["trip"] = {{"hours", t.hours},
                 {"risk_of_ruin", Value(t.riskOfRuin)},
                 {"ahead", Value(t.ahead)},
                 {"goal", Value(t.goalChance)}};
  } else {
    j["trip"] = nullptr;
  }
  return j;
}

namespace {

constexpr std::size_t kWidth = 80;

std::string Fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

std::string Percent(std::optional<double> p) {
  if (!p) return "n/a (no spread in the results)";
  if (*p == 0 || *p == 1) return *p == 0 ? "0 %" : "100 %";
  // As a fraction 1e-6 is 0.0001 %, the smallest value that the format below prints without an
  // exponent.
  if (*p < 1e-6) return "below 0.0001 %";
  if (*p > 1 - 1e-6) return "above 99.9999 %";
  char text[32];
  std::snprintf(text, sizeof text, "%.4g %%", *p * 100);
  return text;
}

// Items after a lead, joined by ", " and broken before an item that would pass kWidth, each
// further line indented by indent spaces.
std::string Wrapped(const std::string& lead, const std::vector<std::string>& items, std::size_t indent) {
  // text gathers the whole result while line holds just the current output line, whose length
  // decides the next break.
  std::string text = lead, line = lead;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The comma belongs to its item, so it counts towards the width and stays at the end of a line
    // when the next item is moved down.
    const std::string piece = items[i] + (i + 1 < items.size() ? "," : "");
    const bool first = i == 0;
    // The added 1 is the blank before the item. The first item stays beside the lead whatever its
    // length, and an item too long for a line is not split.
    if (!first && line.size() + 1 + piece.size() > kWidth) {
      text += "\n" + std::string(indent, ' ');
      line = std::string(indent, ' ');
    } else if (!first) {
      text += " ";
      line += " ";
    }
    text += piece;
    line += piece;
  }
  return text + "\n";
}

// A settings line, broken after a comma where it passes kWidth (in a settings text it is one line).
std::string SettingsLine(const std::string& settings) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // The separator is dropped here, two characters at a time, since Wrapped adds the commas again.
  // The rest after the last one is pushed below, so a line without commas still gives one item.
  for (std::size_t comma; (comma = settings.find(", ", start)) != std::string::npos; start = comma + 2)
    items.push_back(settings.substr(start, comma - start));
  items.push_back(settings.substr(start));
  return Wrapped("    ", items, 6);
}

std::string RampText(const std::string& label, const RampLine& line) {
  const std::string noAdvantage = "n/a (no advantage)";
  std::vector<std::string> items = {
      "DI " + (line.di ? Fixed(*line.di, 3) : std::string("n/a (no spread)")),
      "SCORE " + (line.score ? Fixed(*line.score, 2) : noAdvantage),
      "N0 " + (line.n0 ? Fixed(*line.n0, 0) + " rounds" : noAdvantage),
      "win/round " + Fixed(line.winPerRound, 5)};
  // The label ends in a blank because Wrapped puts none between the lead and the first item.
  std::string text = Wrapped("  " + label + " ", items, 4);
  for (const std::string& settings : line.settingsLines) text += SettingsLine(settings);
  return text;
}

}  // namespace

std::string RampBlockText(const RampBlock& b) {
  std::string t;
  t += "BET RAMPS (spread " + std::to_string(b.spread.min) + "-" + std::to_string(b.spread.max) +
       ", per round dealt, from the run's figures by count)\n";
  if (b.wongOutBelow) t += "  the SCORE-optimal ramp bets 0 below true count " + Amount(*b.wongOutBelow) + "\n";
  if (b.best) {
    t += RampText("SCORE-optimal:", *b.best);
  } else {
    t += "  SCORE-optimal: none (no ramp within the spread wins)\n";
  }
  t += RampText("Kelly (bank " + Amount(b.bank) + "):", b.kelly);
  t += RampText("run's own:", b.run);
  if (b.best) t += "  (the optimum fits the noise of the counts: --verify measures it anew)\n";
  if (b.sessions) {
    const SessionFigures& s = *b.sessions;
    // The division needs at least one session; RampBlockOfTwin fills the sessions only when some
    // have ended.
    t += "SESSIONS (bank " + Amount(s.bank) + ", aim " + Amount(s.aim) + " units): " + std::to_string(s.lost) + " of " +
         std::to_string(s.sessions) + " lost, " + Percent(double(s.lost) / double(s.sessions)) + "\n";
    t += "  by the two-barrier formula: " + Percent(s.formulaLost) + " lost\n";
  }
  // The trip is the last section, so returning here leaves nothing else out.
  if (!b.trip) return t;
  const TripFigures& trip = *b.trip;
  const std::string hours = Amount(trip.hours) + (trip.hours == 1 ? " hour" : " hours");
  t += "TRIP (" + hours + ", " + Amount(trip.roundsPerHour) + " rounds dealt an hour, bank " + Amount(trip.bank) +
       " units)\n";
  t += "  risk of ruin in " + hours + ": " + Percent(trip.riskOfRuin) + "\n";
  t += "  chance of being ahead after " + hours + ": " + Percent(trip.ahead) + "\n";
  // Tests the goal asked for, not its chance, so a goal whose chance cannot be formed still gets
  // its line, with the reason from Percent.
  if (trip.goal)
    t += "  chance of winning " + Amount(*trip.goal) + " units before losing the bank: " + Percent(trip.goalChance) +
         "\n";
  t += "  N0 in hours: " + (trip.n0Hours ? Fixed(*trip.n0Hours, 1) : std::string("n/a (no advantage)")) + "\n";
  return t;
}
