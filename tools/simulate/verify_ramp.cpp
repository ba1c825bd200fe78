/*
 * Checks an estimated betting ramp by playing it: the ramp's settings lines go into a rerun of an
 * earlier run with another seed, in a temporary directory, and the twin this leaves is reduced to
 * figures per round dealt. VerifyRamp drives these steps and hands the figures back as JSON.
 * VerifyText sets them beside the estimate and needs a block with a best ramp, which VerifyRamp
 * has made sure of when it returns 0.
 */
#include "verify_ramp.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "command_line.h"
#include "rerun_command.h"
#include "results/trip_risk.h"
#include "results/twin_figures.h"
#include "twins.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// The largest bet a settings text takes at a count, in sub-units.
constexpr int kMaxBetSubUnits = 99;

// A missing, non-numeric or non-finite figure comes back as no value, so callers have one case to
// test.
std::optional<double> Number(const Json& j, const char* key) {
  const Json& v = Member(j, key);
  if (!v.is_number() || !std::isfinite(v.get<double>())) return std::nullopt;
  return v.get<double>();
}

// The way back from Number: what has no finite value is written as null.
Json Value(std::optional<double> v) { return v && std::isfinite(*v) ? Json(*v) : Json(nullptr); }

// The results twin the run wrote into dir (not a run-inputs copy), or an empty text.
std::string TwinIn(const std::string& dir) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0 && name.find(".inputs.") == std::string::npos)
      return entry.path().string();
  }
  return "";
}

// The run's figures per round dealt, from its main statistics (rounds watched or played at 0 count).
Json MeasuredOf(const Json& twin, const std::string& seed) {
  const Json& main = twin["main"];
  Json m;
  m["seed"] = std::stoll(seed);
  const auto advantage = Number(main, "initialBetAdvantage"), advantageSe = Number(main, "initialBetAdvantageSe");
  const auto averageBet = Number(main, "averageBet"), sd = Number(main, "sdPerRound");
  // Without roundsDealt the rounds played stand in and the share is 1; with neither, dealt is 0
  // and the block below, which divides by it, is skipped.
  const double played = Number(main, "roundsPlayed").value_or(0), dealt = Number(main, "roundsDealt").value_or(played);
  std::optional<double> di, diSe, score, n0, win, sdDealt;
  if (advantage && averageBet && sd && dealt > 0) {
    const double share = played / dealt;
    const RoundFigures f = PerRoundDealt(*advantage / 100 * *averageBet, *sd, share);
    win = f.win;
    sdDealt = f.sd;
    if (f.sd > 0) {
      // A win of 0.01 and an SD of 2 per round give DI 5, SCORE 25 and N0 (2 / 0.01) squared,
      // 40000 rounds. Without a win only DI is set, since squaring would hide the sign of a loss.
      di = 1000 * f.win / f.sd;
      // The error is a percentage of the bet, so it is scaled as the win is: share 0.5, error
      // 0.02, average bet 2 and SD 2 give 0.1.
      if (advantageSe) diSe = 1000 * share * *advantageSe / 100 * *averageBet / f.sd;
      if (f.win > 0) {
        score = *di * *di;
        n0 = (f.sd / f.win) * (f.sd / f.win);
      }
    }
  }
  m["di"] = Value(di);
  m["diSe"] = Value(diSe);
  m["score"] = Value(score);
  m["n0"] = Value(n0);
  m["win_per_round"] = Value(win);
  m["sd_per_round"] = Value(sdDealt);
  return m;
}

std::string Fixed(const Json& v, int decimals, const std::string& missing) {
  if (!v.is_number()) return missing;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
  return text;
}

// The length limit keeps stoll from overflowing; ten digits can still be out of range, as
// 2147483648 is, hence the last test.
bool Whole(const std::string& text, bool allowSign) {
  if (text.empty() || text.size() > 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] >= '0' && text[i] <= '9') && !(allowSign && i == 0 && text[i] == '-' && text.size() > 1)) return false;
  return std::stoll(text) <= 2147483647 && std::stoll(text) >= -2147483647;
}

}  // namespace

std::string CheckVerifyOptions(const VerifyOptions& o) {
  if (!o.seed.empty() && !Whole(o.seed, true)) return "--seed " + o.seed + ": expected a whole number";
  if (!o.shoes.empty() && (!Whole(o.shoes, false) || std::stoll(o.shoes) == 0))
    return "--shoes " + o.shoes + ": expected a whole number of shoes above 0";
  return "";
}

int VerifyRamp(const std::string& file, const Json& twin, const RampBlock& block, const VerifyOptions& options,
               const FigureTexts& texts, const char* argv0, Json& measured) {
  if (!block.best) return Fail("--verify: no ramp within the spread wins, so there is none to verify");
  const int unitMult = TextUnitMult(twin);
  double largest = 0;
  for (const double b : block.best->bets) largest = std::fmax(largest, b);
  // Bets are in units, the limit in sub-units: at 8 sub-units a unit, 12 units make 96 and pass,
  // 13 make 104 and are refused.
  if (largest * unitMult > kMaxBetSubUnits)
    return Fail("--verify: the ramp's largest bet, " + std::to_string(long(largest)) + " units of " +
                std::to_string(unitMult) + " sub-units, is above the " + std::to_string(kMaxBetSubUnits) +
                " sub-units a settings text takes at a count");
  RerunOptions rerun;
  // The remainder keeps the next seed in range: 5 becomes 6, and 2147483647 wraps round to 1.
  rerun.seed = options.seed.empty() ? std::to_string(twin["seed"].get<long long>() % 2147483647 + 1) : options.seed;
  rerun.shoes = options.shoes;
  for (std::string line : block.best->settingsLines) {
    const std::size_t eq = line.find(" = ");
    rerun.settings.push_back(line.substr(0, eq) + "=" + line.substr(eq + 3));
  }
  std::string work, problem;
  if (!MakeWorkDir(work, problem)) return Fail(problem);
  rerun.reports = work + "/reports";
  rerun.logPath = work + "/verify.log";
  const int status = RerunTwin(file, twin, rerun, texts, argv0);
  bool ok = true;
  // The log and the twin are read into memory before the directory that holds them is removed
  // below.
  const std::string log = ReadWholeFile(rerun.logPath, ok);
  const std::string made = TwinIn(rerun.reports);
  Json again;
  // The caller must pass measured as null: it is set only here, and a null afterwards is how a run
  // without a usable twin is noticed.
  if (status == 0 && !made.empty() && LoadTwin(made, again, problem)) measured = MeasuredOf(again, rerun.seed);
  std::error_code ec;
  fs::remove_all(work, ec);  // the fresh directory made above, with the run's reports
  if (status != 0 || measured.is_null()) {
    std::fputs(log.c_str(), stderr);
    return Fail("--verify: the run of the ramp " + (status != 0 ? "ended with status " + std::to_string(status)
                                                                : std::string("left no results twin: ") + problem));
  }
  return 0;
}

std::string VerifyText(const RampBlock& block, const Json& m) {
  const std::string na = "n/a (no advantage)";
  const RampLine& e = *block.best;
  std::string t = "VERIFY (the SCORE-optimal ramp run again, seed " + m["seed"].dump() + ", per round dealt)\n";
  t += "  estimated: DI " + Fixed(Json(*e.di), 3, "n/a") + ", SCORE " + Fixed(Value(e.score), 2, na) + ", N0 " +
       Fixed(Value(e.n0), 0, na) + ", win/round " + Fixed(Json(e.winPerRound), 5, "n/a") + "\n";
  t += "  measured:  DI " + Fixed(m["di"], 3, "n/a") +
       (m["diSe"].is_number() ? " (st.err. " + Fixed(m["diSe"], 3, "") + ")" : "") + ", SCORE " +
       Fixed(m["score"], 2, na) + ",\n             N0 " + Fixed(m["n0"], 0, na) + ", win/round " +
       Fixed(m["win_per_round"], 5, "n/a") + "\n";
  return t;
}
