// The JSON and CSV twins of the report. Every figure is formed as the report forms it, from the
// same state, but kept at full precision and without the report's sentinels; a figure the report
// cannot form (a division by zero) is null.
#include "results/rules_line.h"
#include "results/results_twin.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "core/build.h"
#include "core/extensions.h"
#include "core/run_inputs.h"
#include "core/sim_state.h"
#include "core/version.h"
#include "platform/clock.h"
#include "report/additional_statistics.h"
#include "report/count_statistics.h"
#include "report/report_file.h"
#include "report/report_header.h"
#include "report/results.h"
#include "results/twin_figures.h"
#include "tables/playing_variables.h"

using Json = nlohmann::ordered_json;

namespace {

// Process-wide state, false until SetResumedUnverified is called; BuildResultsJson reads it when
// it decides on the "unverified" key.
bool resumedUnverified = false;  // SetResumedUnverified

// JSON has no literal for infinity or NaN, so both become null. The test comes after the narrowing
// to double, so a Real too large for a double also ends as null instead of breaking the output.
Json Num(Real v) {
  const double d = double(v);
  if (!std::isfinite(d)) return nullptr;
  return d;
}

// a / b, or null when b is 0.
Json Quotient(Real a, Real b) {
  if (b == 0) return nullptr;
  return Num(a / b);
}

// Turns a count index back into a count: with acMult 2, index 3 is 1.5. An acMult of 0 is taken as
// 1, so the division is always defined.
Real CountValue(int k) { return Real(k) / Real(sim.acMult == 0 ? 1 : sim.acMult); }

std::string IsoTime(const ClockDate& d, const ClockTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", int(d.year), int(d.month), int(d.day),
                int(t.hour), int(t.minute), int(t.second));
  return text;
}

// Strips trailing spaces alone; leading and inner ones stay, and a text of nothing but spaces
// becomes empty.
std::string Trimmed(const std::string& text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? "" : text.substr(0, end + 1);
}

// Adds up the bet rows kRowLo..kRowHi at one count, so callers need not know whether the program
// keeps a single row or the lost, pushed and won rows.
Counter RowSum(const RowTable<Counter>& table, int k) {
  Counter sum = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) sum += table[r][k];
  return sum;
}

Real MoneyAtCount(int k) {
  Real money = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) money += Wagered(r, k);
  return money;
}

// Hands times the bet of their row, in sub-units: 100 hands at a bet of 8 sub-units give 800.
// CountRow divides by unitMult when it wants units.
Counter StakeAtCount(int k) {
  Counter stake = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) stake += Hands(r, k) * Counter(sim.betUnits[r][k]);
  return stake;
}

// The generator's name and the number of shards, from the extensions: "shards" (K, set by a merge)
// or "shard" (I/K, a single shard).
std::string Generator() { return ExtensionValue("generator").value_or("lcg"); }
long long Shards() {
  // A merged run's count wins over a shard label. Text that does not start with a number above 0
  // falls through to the "shard" extension instead of failing.
  if (const auto merged = ExtensionValue("shards")) {
    long long k = 0;
    const auto [p, ec] = std::from_chars(merged->data(), merged->data() + merged->size(), k);
    if (ec == std::errc() && k > 0) return k;
  }
  const auto shard = ExtensionValue("shard");
  if (!shard) return 1;
  // From "3/8" the part after the slash gives 8. Without a slash, or with no positive number after
  // it, the run counts as one shard.
  const auto slash = shard->find('/');
  if (slash == std::string::npos) return 1;
  long long k = 0;
  // Held in a named string because from_chars works on raw pointers, which must stay valid until
  // the parse is done.
  const std::string text = shard->substr(slash + 1);
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), k);
  return ec == std::errc() && k > 0 ? k : 1;
}

// ParseTwinJson signals success by returning an empty text. Inputs that are missing or do not
// parse give null, so they never stop the rest of the twin from being built.
Json Inputs() {
  if (runInputsText.empty()) return nullptr;
  Json inputs;
  return ParseTwinJson(runInputsText, inputs).empty() ? inputs : Json(nullptr);
}

// The first flag set decides, so early surrender hides the narrower rules. Late surrender against
// an ace beside "earlyVsTen" is not told here; Rules exports it under its own key and the rules
// line joins the two.
std::string SurrenderRule() {
  if (sim.earlySurrender) return "early";
  if (sim.earlySurrenderVsTen) return "earlyVsTen";
  if (sim.lateSurrender) return "late";
  return "none";
}

// Keeps a view bound within kMinCount..kMaxCount, since Rules uses the result to index the bet and
// spot tables.
int ClampCount(int k) { return k < kMinCount ? kMinCount : (k > kMaxCount ? kMaxCount : k); }

// One bet per tracked count, turned from sub-units into units: 8 sub-units at a unitMult of 2 are
// 4. Position 0 of the array is minObs, not count 0.
Json BetRow(int r) {
  Json bets = Json::array();
  for (int k = sim.minObs; k <= sim.maxObs; ++k) bets.push_back(Ratio(Real(sim.betUnits[r][k]), Real(sim.unitMult)));
  return bets;
}

Json Rules() {
  Json j;
  j["decks"] = sim.decks;
  j["cardsInShoe"] = sim.cardsInShoe;
  j["useShufflePoint"] = sim.useShufflePoint;
  j["shufflePoint"] = sim.shufflePoint;
  // A shuffle point of 234 in a shoe of 312 cards gives 75. It is formed even when useShufflePoint
  // is off, so a reader must look at that flag first, as the rules line does.
  j["penetration"] = Quotient(Real(sim.shufflePoint) * 100, Real(sim.cardsInShoe));
  j["useRoundsPerShoe"] = sim.useRoundsPerShoe;
  j["roundsPerShoe"] = sim.roundsPerShoe;
  j["startingCard"] = sim.startingCard;
  j["faceUp"] = sim.faceUp;
  j["players"] = sim.players;
  j["counterPosition"] = sim.counterPosition;
  j["systemName"] = sim.systemName;
  j["aceSideCount"] = sim.aceSideCount;
  j["usePlayingTable"] = sim.usePlayingTable;
  j["tableName"] = sim.tableName;
  j["tcOn"] = sim.tcOn;
  j["trueCountToInteger"] = kRoundTrueCount ? "rounds" : "truncates";
  j["deckResolution"] = sim.deckResolution;
  j["tcType"] = sim.tcType;
  j["blackjackPayHalves"] = sim.blackjackPayHalves;
  // The payoff as A:B, from the extension when the record could not hold it.
  const int halves = sim.blackjackPayHalves;
  // The payoff is held in halves: an odd 3 is written "3:2", while an even 4 reduces to "2:1".
  j["blackjackPays"] = ExtensionValue("blackjackPays")
                           .value_or(halves % 2 == 0 ? std::to_string(halves / 2) + ":1" : std::to_string(halves) + ":2");
  j["overUnderOn"] = sim.overUnderOn;
  j["overUnderHalves"] = sim.overUnderHalves;
  j["holeCardGame"] = sim.holeCardGame;
  j["surrender"] = SurrenderRule();
  j["lateSurrenderVsAce"] = sim.lateSurrenderVsAce;
  j["dealerHitsSoft17"] = sim.dealerHitsSoft17;
  j["doubleAnyTwo"] = sim.doubleAnyTwo;
  j["hardDoubleAnyTwo"] = sim.hardDoubleAnyTwo;
  j["hardDouble9to11"] = sim.hardDouble9to11;
  j["hardDouble10to11"] = sim.hardDouble10to11;
  j["softDoubling"] = sim.softDoubling;
  j["doubleAfterSplit"] = sim.doubleAfterSplit;
  j["maxSplits"] = sim.maxSplits;
  j["resplitAces"] = sim.resplitAces;
  j["multipleDrawSplitAces"] = sim.multipleDrawSplitAces;
  j["push21VsTenBlackjack"] = sim.push21VsTenBlackjack;
  j["noSplitDifferentTens"] = sim.noSplitDifferentTens;
  j["insuranceHalves"] = sim.insuranceHalves;
  Json variables = Json::array();
  for (const PlayingVariable& v : playingVariables) variables.push_back({{"name", Trimmed(v.name)}, {"value", v.value}});
  j["playingVariables"] = variables;
  j["leaveOn"] = sim.leaveOn;
  Json leaveCounts = Json::array(), cutCards = Json::array();
  // With leaveOn off both arrays stay empty, whatever the state still holds. With it on, at most
  // 10 segments are read, and they start at index 1.
  const int segments = sim.leaveOn ? (sim.leaveSegments > 10 ? 10 : sim.leaveSegments) : 0;
  for (int i = 1; i <= segments; ++i) {
    leaveCounts.push_back(Num(sim.leaveCounts[i]));
    cutCards.push_back(sim.cutCards[i]);
  }
  j["leaveCounts"] = leaveCounts;
  j["cutCards"] = cutCards;
  Json composition = Json::array();
  for (int v = 2; v <= 11; ++v) composition.push_back(sim.composition[v]);
  j["composition"] = composition;
  j["acMult"] = sim.acMult;
  j["minObs"] = sim.minObs;
  j["maxObs"] = sim.maxObs;
  j["acCorrLow"] = sim.acCorrLow;
  j["acCorrHigh"] = sim.acCorrHigh;
  j["betViewLow"] = sim.betViewLow;
  j["betViewHigh"] = sim.betViewHigh;
  j["startCount"] = sim.startCount;
  j["unitMult"] = sim.unitMult;
  // Banks are kept in sub-units and given in units here; a unitMult of 0 gives 0 instead of a
  // division by zero. The undivided values follow under the SubUnits keys.
  j["startBank"] = sim.unitMult == 0 ? 0 : sim.startBank / sim.unitMult;
  j["aimBank"] = sim.unitMult == 0 ? 0 : sim.aimBank / sim.unitMult;
  j["startBankSubUnits"] = sim.startBank;
  j["aimBankSubUnits"] = sim.aimBank;
  j["maxSessions"] = sim.maxSessions;
  j["maxShoes"] = sim.maxShoes;
  j["workfileRounds"] = sim.workfileRounds;
  j["reportAcCorr"] = sim.reportAcCorr;
  j["reportUpCardBj"] = sim.reportUpCardBj;
  j["reportVariables"] = sim.reportVariables;
  // Bets by tracked count in units (the row of the plain programs, or lost, pushed and won rows),
  // and spots played, over minObs..maxObs.
  Json bets;
  if constexpr (kCoverBetting) {
    bets["lost"] = BetRow(-1);
    bets["pushed"] = BetRow(0);
    bets["won"] = BetRow(1);
  } else {
    bets["bet"] = BetRow(0);
  }
  j["bets"] = bets;
  Json spots = Json::array();
  for (int k = sim.minObs; k <= sim.maxObs; ++k) spots.push_back(sim.handsByCount[k]);
  j["spots"] = spots;
  // The betting-units block's view: its count indexes, bets in units and spots.
  const int last = ClampCount(sim.betViewHigh);
  // A view whose low end lies above its high end shrinks to the one count at the high end: low 5
  // and high 3 show count 3 alone. Both ends are clamped before they index a table.
  const int first = sim.betViewLow > sim.betViewHigh ? last : ClampCount(sim.betViewLow);
  Json view, viewIndexes = Json::array(), viewSpots = Json::array();
  for (int k = first; k <= last; ++k) {
    viewIndexes.push_back(k);
    viewSpots.push_back(sim.handsByCount[k]);
  }
  view["indexes"] = viewIndexes;
  // Uses the same row names as "bets" above, so a reader can treat both objects alike; only the
  // range of counts differs.
  for (int r = kRowLo; r <= kRowHi; ++r) {
    Json row = Json::array();
    for (int k = first; k <= last; ++k) row.push_back(Ratio(Real(sim.betUnits[r][k]), Real(sim.unitMult)));
    view[kCoverBetting ? (r < 0 ? "lost" : (r == 0 ? "pushed" : "won")) : "bet"] = row;
  }
  view["spots"] = viewSpots;
  j["betView"] = view;
  return j;
}

// Builds one row of "counts" from the tables of the state at index k. It divides by RoundsPlayed,
// so it may be called only after at least one round was played; BuildResultsJson sees to that.
// CountsCsvText looks its columns up by the key names set here, so a renamed key leaves its CSV
// column empty.
Json CountRow(int k) {
  Json j;
  const Real x = CountValue(k);
  const Counter handsAt = HandsAtCount(k);
  const int n = sim.handsByCount[k];
  j["index"] = k;
  j["tc"] = Num(x);
  j["ac"] = Num(x);
  j["roundsDealt"] = sim.roundsAtCount[k];
  Counter rounds = 0;
  // Rows with a bet of 0 are skipped, so "rounds" holds the rounds with money on the table while
  // "roundsDealt" takes the count's whole total.
  for (int r = kRowLo; r <= kRowHi; ++r)
    if (sim.betUnits[r][k] > 0) rounds += RowRounds(r, k);
  j["rounds"] = rounds;
  j["percentDealt"] = RoundsDealt() > 0 ? Num(TrueCountShare(k)) : Json(nullptr);
  const Real share = sim.countShare[k];
  j["percent"] = Num(100 * share);
  // Binomial variance of the share, p(1 - p) / n, rounded to single precision before the root. A
  // share of 0.2 over 10,000 rounds gives 0.000016, a root of 0.004 and so 0.4 per cent.
  const Single shareVar = Single(share * (1 - share) / Real(RoundsPlayed()));
  j["percentSe"] = Num(100 * SafeSqrt(shareVar));
  j["advantage"] = Num(100 * Real(sim.countAdvantage[k]));
  // The variance is widened with the number of spots n: by 1 for one spot, which leaves it
  // unchanged, and by 1.72 for three.
  j["advantageSe"] = Num(100 * SafeSqrt((1 + Real(0.36) * (n - 1)) * Real(sim.countAdvantageVar[k])));
  // countAdvantageVar is the variance of a mean, as its use for the standard error shows.
  // Multiplying by the hands undoes the averaging and leaves the spread of a single result. The
  // correlation further down also needs it to be above 0.
  const Real s = SafeSqrt(Real(handsAt) * Real(sim.countAdvantageVar[k]));
  j["sdRound"] = Num(s);
  // Divides by all rounds dealt at the count, not by the rounds bet on, so rounds sat out pull the
  // figure down.
  j["action"] = sim.roundsAtCount[k] > 0 ? Num(MoneyAtCount(k) / Real(sim.roundsAtCount[k])) : Json(nullptr);
  j["spots"] = n;
  // Raw sums: hands, base bets wagered, the initial stake (sub-units), the net result in base bets,
  // the result distribution's sum and sum of squares (base bets), the sum of products of two spots'
  // results (base bets squared) and the measured correlation of two spots.
  j["hands"] = handsAt;
  j["wagered"] = Num(MoneyAtCount(k));
  const Counter stake = StakeAtCount(k);
  j["stake"] = stake;
  j["meanBet"] = handsAt > 0 ? Num(Real(stake) / Real(handsAt) / Real(sim.unitMult)) : Json(nullptr);
  Real net = 0;
  // Recovers each row's total from its mean times its hands. Rows where no bet was placed are left
  // out, so their mean is never read.
  for (int r = kRowLo; r <= kRowHi; ++r)
    if (sim.betsPlaced[r][k] > 0) net += sim.handMean[r][k] * Real(Hands(r, k));
  j["net"] = Num(net);
  Real sum = 0, squares = 0;
  Json dist = Json::array();
  for (int jj = -21; jj <= 21; ++jj) {
    const Counter c = (*sim.resultDist)[jj][k];
    // Bucket jj stands for a result of jj / 2 base bets, so bucket 3 is a win of 1.5 and bucket -2
    // the loss of one bet.
    const Real d = jj == -21 ? -10.5L : (jj == 21 ? 10.5L : Real(jj) / 2);
    sum += Real(c) * d;
    squares += Real(c) * d * d;
    dist.push_back(c);
  }
  // The parts of results between two half-bet steps (a blackjack paying 6:5), added back.
  if (extensionPayoff.den != 0) {
    // The raw sums count in steps of 1 / (2 den) and of its square. With den 5, a raw sum of 2
    // adds 0.2 and a raw square sum of 44 adds 0.44, which takes a result booked as 1.0 to 1.2 and
    // its square from 1 to 1.44.
    const Real den = extensionPayoff.den;
    sum += Real(sim.resultFractionSum[k]) / (2 * den);
    squares += Real(sim.resultFractionSquareSum[k]) / (4 * den * den);
  }
  j["resultSum"] = Num(sum);
  j["resultSumSquares"] = Num(squares);
  j["resultDist"] = dist;
  // The products are summed in half bets, hence the 4: a win of 1 beside a loss of 1.5 is 2 x -3 =
  // -6, or -1.5 in base bets squared.
  j["spotProducts"] = Num(Real(sim.spotCovariance[k]) / 4);
  // Measured where two or more spots were played and a hand's spread is known.
  j["correlation"] = (s > 0 && handsAt > 0 && n >= 2) ? Num(sim.countShareVar[k]) : Json(nullptr);
  return j;
}

// Both contributions are per cents, while "net" and "stake" stay raw, before the factor halves /
// 2. contributionToAtb is the advantage on all money less the advantage without this bet. With n =
// 100, w = 10,000, halves = 1, a net of 40 and a stake of 2,000, that is 100 / 10,000 less 80 /
// 9,000, or about 0.11.
Json SideBetContribution(int halves, Counter netCount, Counter stake) {
  const Real netHalf = Real(halves * netCount) / 2;
  const Real n = SessionsNet(), w = TotalWagered();
  Json j;
  j["net"] = netCount;
  j["stake"] = stake;
  j["contribution"] = Num(100 * Ratio(Ratio(netHalf, Real(RoundsPlayed())), sim.averageBet));
  j["contributionToAtb"] = Num((Ratio(n, w) - Ratio(n - netHalf, w - Real(halves * stake) / 2)) * 100);
  return j;
}

// Works in sub-units and divides by unitMult where a figure is given in units. It divides by the
// rounds played, so BuildResultsJson calls it only when there are some.
Json MainStatistics() {
  Json j;
  const Real unit = sim.unitMult;
  const Real played = Real(RoundsPlayed());
  j["sessionsWon"] = sim.sessionsWon;
  j["sessionsLost"] = Counter(sim.session) - sim.sessionsWon;
  j["sessions"] = sim.session;
  const Real p = sim.session > 0 ? Real(sim.sessionsWon) / Real(sim.session) : 0;
  j["sessionsWonPercent"] = sim.session > 0 ? Num(100 * p) : Json(nullptr);
  j["sessionsWonSe"] = sim.session > 0 ? Num(100 * SafeSqrt(p * (1 - p) / Real(sim.session))) : Json(nullptr);
  j["initialBetAdvantage"] = Num(100 * sim.initialBetAdvantage);
  j["initialBetAdvantageSe"] = Num(100 * sim.initialBetAdvantageSe);
  const Real net = SessionsNet(), wagered = TotalWagered();
  j["advantagePerTotalBets"] = Quotient(net * 100, wagered);
  // The root mean square stake, not the average bet, scales the spread: large bets weigh more in
  // the variance than in the mean.
  const Real rmsUnits = RmsStake() / unit;
  const Real var = VarPerRound();
  // Units won over 100,000 rounds: an advantage of 0.01 with an average bet of 2 units gives
  // 2,000. The deviation below grows with the root of the rounds, so there the 100,000 stands
  // under the root.
  const Real payoff = sim.initialBetAdvantage * 100000 * sim.averageBet / unit;
  j["payoffPer100k"] = Num(payoff);
  j["payoffPer100kSd"] = Num(rmsUnits * SafeSqrt(var * 100000));
  if (sim.roundsWatched > 0) {
    // The part of the observed rounds that was played: 25,000 watched of 100,000 leaves 0.75. The
    // payoff shrinks by w, its deviation by the root of w. When no round was watched both keys are
    // null and the plain figures hold.
    const Real w = 1 - Real(sim.roundsWatched) / Real(sim.roundsObserved);
    j["payoffPer100kObserved"] = Num(payoff * w);
    j["payoffPer100kObservedSd"] = Num(rmsUnits * SafeSqrt(var * 100000 * w));
  } else {
    j["payoffPer100kObserved"] = nullptr;
    j["payoffPer100kObservedSd"] = nullptr;
  }
  j["sdPerRound"] = Num(rmsUnits * SafeSqrt(var));
  j["sdPerRoundPerUnit"] = Num(SafeSqrt(var));
  j["averageBet"] = Num(sim.averageBet / unit);
  j["averageBetTotal"] = Num(wagered / unit / played);
  // The flag adds half a sub-unit to the sum, and it must do so before the division into units.
  j["surplusBank"] = Num((Real(sim.sessionResultSum) + (sim.sessionResultHalf ? 0.5L : 0)) / unit);
  j["insurance"] = SideBetContribution(sim.insuranceHalves, sim.insuranceNet, sim.insuranceStake);
  j["over"] = sim.overUnderOn ? SideBetContribution(sim.overUnderHalves, sim.overNet, sim.overStake) : Json(nullptr);
  j["under"] =
      sim.overUnderOn ? SideBetContribution(sim.overUnderHalves, sim.underNet, sim.underStake) : Json(nullptr);
  j["shoesPlayed"] = sim.shoesPlayed;
  j["dropouts"] = sim.shoesLeftOnCount;
  const Real d = Ratio(Real(sim.shoesLeftOnCount), Real(sim.shoesPlayed));
  j["dropoutPercent"] = sim.shoesPlayed > 0 ? Num(100 * d) : Json(nullptr);
  j["dropoutSe"] = sim.shoesPlayed > 0 ? Num(100 * SafeSqrt(d * (1 - d) / Real(sim.shoesPlayed))) : Json(nullptr);
  j["roundsPlayed"] = RoundsPlayed();
  j["roundsObserved"] = sim.roundsObserved;
  j["roundsDealt"] = RoundsDealt();
  j["roundsWatched"] = sim.roundsWatched;
  // Raw figures behind the lines above.
  j["averageBetSubUnits"] = Num(sim.averageBet);
  j["rmsStake"] = Num(RmsStake());
  j["varPerRound"] = Num(var);
  j["totalWagered"] = Num(wagered);
  j["sessionsNet"] = Num(net);
  return j;
}

// A cell of the additional statistics: count / total x 100, null when the total is not above 0.
Json Percent(Counter count, Real total) { return total > 0 ? Num(Real(count) / total * 100) : Json(nullptr); }

// Splits add hands, so pushes, doubles and splits are divided by the hands with splits, while
// blackjack, surrender and insurance, which belong to the first two cards, are divided by the
// hands dealt. allMoney is the money over all tracked counts, summed once by the caller.
Json AdditionalRow(int k, Real allMoney) {
  const Real hands = Real(HandsAtCount(k));
  const Counter splits = RowSum(sim.splits, k);
  const Real withSplits = hands + Real(splits);
  const Counter won = RowSum(sim.insuranceWon, k), lost = RowSum(sim.insuranceLost, k);
  Json j;
  j["index"] = k;
  j["ac"] = Num(CountValue(k));
  j["blackjack"] = Percent(RowSum(sim.blackjacksPaid, k) + RowSum(sim.blackjackPushes, k), hands);
  j["push"] = Percent(RowSum(sim.handsPushed, k), withSplits);
  j["hardDouble"] = Percent(RowSum(sim.hardDoubles, k), withSplits);
  j["softDouble"] = Percent(RowSum(sim.softDoubles, k), withSplits);
  j["split"] = Percent(splits, withSplits);
  j["surrender"] = Percent(RowSum(sim.surrenders, k), hands);
  j["insurance"] = Percent(won + lost, hands);
  // A won insurance bet brings 2 and a lost one costs 1: 30 won and 70 lost give (60 - 70) / 100,
  // or -10 per cent.
  j["insuranceAdvantage"] = (won > 0 || lost > 0) ? Num(Real(2 * won - lost) * 100 / Real(won + lost)) : Json(nullptr);
  j["moneyShare"] = allMoney > 0 ? Num(MoneyAtCount(k) / allMoney * 100) : Json(nullptr);
  return j;
}

// Advantage and standard error of a side bet at a count (factor 150 on the binomial spread).
void SideBetRate(Json& j, const char* advantageKey, const char* seKey, Counter wonNet, Counter won, Counter lost) {
  // Without a decided bet both keys are still written, as null, so every row has the same shape.
  if (won <= 0 && lost <= 0) {
    j[advantageKey] = nullptr;
    j[seKey] = nullptr;
    return;
  }
  // With 30 won, 70 lost and a net of -10, the advantage is -10 and the error 150 x sqrt(0.3 x 0.7
  // / 100), about 6.9.
  const Real bets = Real(won + lost);
  const Real p = Real(won) / bets;
  j[advantageKey] = Num(Real(wonNet) * 100 / bets);
  j[seKey] = Num(150 * SafeSqrt(p * (1 - p) / bets));
}

// Lists counts from the insurance index up. The index is stored multiplied by insuranceDivisor and
// cut to a whole number here, so 7 with a divisor of 2 becomes 3; a divisor of 0 counts as 1.
Json InsuranceRows(int last) {
  Json rows = Json::array();
  const int divisor = sim.insuranceDivisor == 0 ? 1 : sim.insuranceDivisor;
  const int insuranceIndex = sim.insuranceIndex / divisor;
  // An insurance index beyond the upper end of the table leaves no row to show, and the result is
  // an empty array, not null.
  if (long(sim.acMult) * insuranceIndex > long(sim.acMult) * sim.acCorrHigh) return rows;
  for (int k = TableFirst(insuranceIndex); k <= last; ++k) {
    const Counter won = sim.insuranceWonByCount[k], lost = sim.insuranceLostByCount[k];
    Json j;
    j["index"] = k;
    j["tc"] = Num(CountValue(k));
    // The counter's hands dealt at the post-deal count, as the report divides by them.
    const Counter dealt =
        sim.handsByPostDealKnown ? sim.handsByPostDeal[k] : Counter(sim.handsByCount[k]) * sim.postDealFreq[k];
    j["insured"] = Percent(won + lost, Real(dealt));
    SideBetRate(j, "advantage", "advantageSe", 2 * won - lost, won, lost);
    rows.push_back(j);
  }
  return rows;
}

// Both bets pay even money, so the net is simply won less lost. With the side bets off the array
// is empty.
Json OverUnderRows(int first, int last) {
  Json rows = Json::array();
  if (!sim.overUnderOn) return rows;
  for (int k = first; k <= last; ++k) {
    Json j;
    j["index"] = k;
    j["tc"] = Num(CountValue(k));
    SideBetRate(j, "overAdvantage", "overSe", sim.overWonBySide[k] - sim.overLostBySide[k], sim.overWonBySide[k],
                sim.overLostBySide[k]);
    SideBetRate(j, "underAdvantage", "underSe", sim.underWonBySide[k] - sim.underLostBySide[k],
                sim.underWonBySide[k], sim.underLostBySide[k]);
    rows.push_back(j);
  }
  return rows;
}

// Divides the totals of the whole run, so these are not averages of the rows by count. The side
// bet advantages are money won over money staked, so a large bet weighs more than a small one,
// unlike the rows, which count bets.
Json OverallPercentages() {
  const OverallTotals t = SumOverallTotals();
  const Counter splitsAll = t.splits, surrendersAll = t.surrenders, softAll = t.softDoubles, hardAll = t.hardDoubles,
                bjAll = t.blackjacks, pushAll = t.pushes, insAll = t.insured, overAll = t.over, underAll = t.under;
  const Real handsAll = t.hands, withSplits = t.withSplits;
  Json j;
  j["hands"] = Num(handsAll);
  j["blackjack"] = Quotient(Real(bjAll) * 100, handsAll);
  j["push"] = Quotient(Real(pushAll) * 100, withSplits);
  j["hardDouble"] = Quotient(Real(hardAll) * 100, withSplits);
  j["softDouble"] = Quotient(Real(softAll) * 100, withSplits);
  j["split"] = Quotient(Real(splitsAll) * 100, handsAll);
  j["surrender"] = Quotient(Real(surrendersAll) * 100, handsAll);
  j["insurance"] = Quotient(Real(insAll) * 100, handsAll);
  j["insuranceAdvantage"] = sim.insuranceHalves > 0 && sim.insuranceStake > 0
                                ? Num(Real(sim.insuranceNet) / Real(sim.insuranceStake) * 100)
                                : Json(nullptr);
  if (sim.overUnderOn) {
    j["over"] = Quotient(Real(overAll) * 100, handsAll);
    j["overAdvantage"] = sim.overStake > 0 ? Num(Real(sim.overNet) / Real(sim.overStake) * 100) : Json(nullptr);
    j["under"] = Quotient(Real(underAll) * 100, handsAll);
    j["underAdvantage"] = sim.underStake > 0 ? Num(Real(sim.underNet) / Real(sim.underStake) * 100) : Json(nullptr);
  } else {
    j["over"] = j["overAdvantage"] = j["under"] = j["underAdvantage"] = nullptr;
  }
  return j;
}

// Every count of the table gets a row; where fewer than two spots are played there is no pair to
// correlate and the value is null. The figure comes from countShareVar, as in CountRow.
Json AcCorrelation(int first, int last) {
  Json rows = Json::array();
  for (int k = first; k <= last; ++k)
    rows.push_back({{"index", k},
                    {"ac", Num(CountValue(k))},
                    {"correlation", sim.handsByCount[k] >= 2 ? Num(sim.countShareVar[k]) : Json(nullptr)}});
  return rows;
}

Json Dealer() {
  Json upCards = Json::array();
  for (int u = 2; u <= 11; ++u) {
    // A local copy, because the next line folds the bust totals 23..26 into 22 and the state must
    // stay as it is.
    Range<Counter, 17, 26> finals = sim.dealerFinal[u];
    for (int t = 23; t <= 26; ++t) finals[22] += finals[t];
    Counter total = 0;
    for (int t = 17; t <= 22; ++t) total += finals[t];
    // Dealer blackjacks are counted apart from the final totals. Adding them here makes the shares
    // of 17..21, bust and blackjack sum to 100 for a ten or an ace up.
    if (u == 10) total += sim.dealerBjTenUp;
    if (u == 11) total += sim.dealerBjAceUp;
    Json row;
    row["upCard"] = u;
    row["hands"] = total;
    Json totals = Json::array();
    for (int t = 17; t <= 21; ++t) totals.push_back(Quotient(Real(finals[t]) * 100, Real(total)));
    row["totals"] = totals;
    const Counter bj = u == 10 ? sim.dealerBjTenUp : (u == 11 ? sim.dealerBjAceUp : 0);
    // Null for up cards 2..9, where a dealer blackjack cannot occur, as distinct from a measured
    // 0.
    row["blackjack"] = u >= 10 ? Quotient(Real(bj) * 100, Real(total)) : Json(nullptr);
    row["bust"] = Quotient(Real(finals[22]) * 100, Real(total));
    upCards.push_back(row);
  }
  Counter sizeTotal = 0, hitTotal = 0;
  for (int m = 2; m <= 17; ++m) sizeTotal += sim.dealerHandSize[m];
  for (int v = 2; v <= 11; ++v) hitTotal += sim.dealerHitCards[v];
  Json sizes = Json::array(), hits = Json::array();
  for (int m = 2; m <= 17; ++m)
    sizes.push_back({{"cards", m},
                     {"hands", sim.dealerHandSize[m]},
                     {"percent", Quotient(Real(sim.dealerHandSize[m]) * 100, Real(sizeTotal))}});
  for (int v = 2; v <= 11; ++v)
    hits.push_back({{"card", v},
                    {"cards", sim.dealerHitCards[v]},
                    {"percent", Quotient(Real(sim.dealerHitCards[v]) * 100, Real(hitTotal))}});
  return {{"upCards", upCards}, {"handSizes", sizes}, {"hitCards", hits}};
}

// Cuts at the last slash of either kind, so the twin and the messages carry the file name without
// its directories.
std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A failure is told on stderr and not passed back, so the caller goes on to the next twin. Binary
// mode keeps line ends as "\n" on every platform.
void WriteTwin(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out << text;
  // Closed before the last test because buffered text may reach the disk only now; a full disk
  // would otherwise go unnoticed.
  if (out) out.close();
  if (!out) {
    // A twin cut short is removed, so that no tool reads half of one.
    std::remove(path.c_str());
    std::fprintf(stderr, "%s: the report %s was written, but its results twin %s could not be written\n",
                 kProgramName, BaseName(sim.reportPath).c_str(), BaseName(path).c_str());
  }
}

std::string NumberText(const Json& v) {
  if (v.is_null()) return "";
  if (v.is_number_float()) {
    char text[64];
    // to_chars without a precision writes the shortest text that reads back as the same double and
    // ignores the locale, so the decimal sign is always a point.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v.get<double>());
    return ec == std::errc() ? std::string(text, end) : "";
  }
  if (v.is_number()) return v.dump();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_string()) return v.get<std::string>();
  return "";
}

}  // namespace

// Keys appear in the output in the order they are set here. The order also matters for the calls:
// the rules line reads the rules back from j, and the decision figures at the end are given the
// twin with its counts and main statistics in place.
Json BuildResultsJson() {
  Json j;
  j["schema"] = kResultsSchema;
  j["program"] = kProgramName;
  j["version"] = kProjectVersion;
  j["generator"] = Generator();
  j["seed"] = UserSeed(sim.randomSeed);
  j["shards"] = Shards();
  j["report"] = BaseName(sim.reportPath);
  j["started"] = IsoTime(sim.startDate, sim.startTime);
  j["finished"] = IsoTime(reportFinishDate, reportFinishTime);
  j["coverBetting"] = kCoverBetting;
  j["inputs"] = Inputs();
  // Only a run resumed without its postponed file's digest has the key.
  if (resumedUnverified) j["unverified"] = true;
  j["rules"] = Rules();
  j["rulesLine"] = RulesLineOfTwin(j);
  // A run without a played round keeps the same keys, with null or an empty array as value. This
  // also keeps CountRow and MainStatistics from dividing by zero rounds.
  const bool played = RoundsPlayed() > 0;
  j["played"] = played;
  Json counts = Json::array();
  if (played)
    for (int k = sim.minObs; k <= sim.maxObs; ++k) counts.push_back(CountRow(k));
  j["counts"] = counts;
  j["main"] = played ? MainStatistics() : Json(nullptr);
  const int first = TableFirst(sim.acCorrLow), last = TableLast(sim.acCorrHigh);
  Json additional = Json::array();
  if (played) {
    Real allMoney = 0;
    // Sums over all tracked counts, not just the rows first..last, so the shares listed need not
    // add up to 100.
    for (int k = sim.minObs; k <= sim.maxObs; ++k) allMoney += MoneyAtCount(k);
    for (int k = first; k <= last; ++k) additional.push_back(AdditionalRow(k, allMoney));
  }
  j["additional"] = additional;
  j["insuranceByCount"] = played ? InsuranceRows(last) : Json::array();
  j["overUnderByCount"] = played ? OverUnderRows(first, last) : Json::array();
  j["overall"] = played ? OverallPercentages() : Json(nullptr);
  j["acCorrelation"] = played ? AcCorrelation(first, last) : Json::array();
  j["dealer"] = played ? Dealer() : Json(nullptr);
  DecisionOptions options;
  j["performance"] = PerformanceOfTwin(j, options);
  j["optimalBets"] = OptimalBetsOfTwin(j, options);
  return j;
}

void SetResumedUnverified(bool unverified) { resumedUnverified = unverified; }
bool ResumedUnverified() { return resumedUnverified; }

// The suffix is added to the full report name, so NAME.001 gives NAME.001.json and reports with
// different numbers never share a twin.
std::string JsonTwinPath(const std::string& reportPath) { return reportPath + ".json"; }
std::string CsvTwinPath(const std::string& reportPath) { return reportPath + ".counts.csv"; }

void WriteResultsTwins() {
  if (ExtensionValue("resultsTwins").value_or("") != "1") return;
  // Built once and used for both files, so the JSON and the CSV cannot disagree.
  const Json twin = BuildResultsJson();
  // Names may hold bytes that are not valid UTF-8. The replace handler puts a substitute character
  // there, where the default would throw and leave no twin.
  WriteTwin(JsonTwinPath(sim.reportPath), twin.dump(2, ' ', false, Json::error_handler_t::replace) + "\n");
  WriteTwin(CsvTwinPath(sim.reportPath), CountsCsvText(twin));
}

std::string CountsCsvText(const Json& twin) {
  // Serves as header and as the list of keys looked up in each row, so the two cannot drift apart.
  // resultDist is left out because an array has no place in one field.
  static const char* const kColumns[] = {
      "index", "tc",  "ac",    "roundsDealt", "rounds",    "percentDealt", "percent",    "percentSe",
      "advantage", "advantageSe", "sdRound", "action", "spots", "hands", "wagered", "stake", "meanBet",
      "net", "resultSum", "resultSumSquares", "spotProducts", "correlation"};
  std::string text;
  for (const char* c : kColumns) text += std::string(text.empty() ? "" : ",") + c;
  text += "\n";
  // Tested first because operator[] on a const object must not be given a key it lacks; such a
  // twin yields the header alone.
  if (!twin.contains("counts")) return text;
  for (const Json& row : twin["counts"]) {
    std::string line;
    bool first = true;
    for (const char* c : kColumns) {
      // The comma is written whether or not the value exists, so a null or missing figure leaves
      // an empty field and later columns stay in place.
      if (!first) line += ",";
      first = false;
      if (row.contains(c)) line += NumberText(row[c]);
    }
    text += line + "\n";
  }
  return text;
}
