// The count statistics table (share of each count, advantage and its standard error, a hand's
// spread, the action) and the main statistics (sessions, advantages, payoff, deviations, bets, side
// bets, shoes and rounds). While the table is written, each count's two-spot correlation replaces its
// share variance in countShareVar, and the variance of a round is summed for the main statistics.
#include "report/count_statistics.h"

#include <cmath>
#include <string>

#include "core/sim_state.h"
#include "report/report_file.h"
#include "report/results.h"

namespace {

// Variance of one round's result in units of RMS squared, summed by WriteCountStatistics.
Real varPerRound = 0;

// Writes the table of results by count, then the figures of the whole run. The table must come
// first: it resets varPerRound and adds each count's part, and the main statistics take their
// standard deviations from that sum. Within a row, the share variance in countShareVar is printed,
// then overwritten by the correlation, then read again for the round variance. Running the table
// twice on one state would print correlations as variances. The stake totals are recomputed from
// sim on each call.
std::string BlankIf(bool condition) { return condition ? " " : ""; }

Real UnitMult() { return Real(sim.unitMult); }

std::string PercentColumns(int k) {
  std::string text;
  // The share of all rounds dealt: rounds at a count where the counter only watches count too.
  const Real p = TrueCountShare(k);
  // Four decimals could round up to 100.0000, one character too wide; this text keeps the column
  // at seven.
  if (p > 99.9999L)
    text += "100.000";
  else
    text += BlankIf(p < 10) + FixedText(p, 4);
  return text;
}

std::string ShareColumns(int k) {
  const Real q = 100 * Real(sim.countShare[k]);
  if (q > 99.9999L) return "100.0000  0.000000";
  if (sim.countShareVar[k] < 0) sim.countShareVar[k] = 0;
  return BlankIf(q < 10) + FixedText(q, 5) + "  " + FixedText(100 * SafeSqrt(sim.countShareVar[k]), 6);
}

std::string AdvantageColumn(int k) {
  const Real a = 100 * Real(sim.countAdvantage[k]);
  if (std::fabs(a) < 16)
    return BlankIf(sim.countAdvantage[k] >= 0) + BlankIf(std::floor(std::fabs(a)) < 10) + FixedText(a, 3);
  // From 16 per cent on, the figure is capped, and its sign then comes from the side of startCount
  // on which k lies, not from a.
  return sim.startCount > k ? FixedText(-16, 3) : " " + FixedText(16, 3);
}

// Base bets wagered per round at the true count.
std::string ActionColumn(int k) {
  if (sim.roundsAtCount[k] <= 0) return "  " + FixedText(1, 4);
  Real wagered = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) wagered += Wagered(r, k);
  return "  " + FixedText(wagered / Real(sim.roundsAtCount[k]), 4);
}

// The correlation of two spots at k, from the spot covariance, replacing the share variance.
void StoreSpotCorrelation(int k, Real s) {
  const Real handsAtCount = Real(HandsAtCount(k));
  // With no spread the cell keeps the share variance. AddRoundVariance then reads it as a
  // correlation, but multiplies by a spread of 0, so nothing is added.
  if (!(s > 0) || handsAtCount <= 0) return;
  const Real advantage = sim.countAdvantage[k];
  const Real products = Real(sim.spotCovariance[k]) / 4 / handsAtCount * sim.handsByCount[k];
  // The mean product less the squared mean, over the variance of one hand: 0.51 with an advantage
  // of 0.1 and an s of 1 gives 0.5.
  sim.countShareVar[k] = Single(Ratio(products - advantage * advantage, s * s));
}

void AddRoundVariance(int k, Real s, Real rms) {
  const Real n = sim.handsByCount[k];
  const Real share = sim.countShare[k];
  Real m2 = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) {
    const Real b = sim.betUnits[r][k];
    m2 += b * b * sim.rowShare[r][k];
  }
  // rowShare is a share of all rounds, as RmsStake uses it, so dividing by the count's own share
  // turns the sum into the mean squared stake at this count.
  if (m2 > 0) m2 = Ratio(m2, share);
  const Real spread = Ratio(s, rms);
  // The variance of n equally spread spots with correlation c is n * ((n - 1) * c + 1) times that
  // of one: two spots at 0.5 give 3 instead of 2. Dividing by rms puts the term in RMS units, and
  // share weights the count by how often it occurs.
  varPerRound += spread * spread * m2 * n * ((n - 1) * Real(sim.countShareVar[k]) + 1) * share;
}

void WriteCountRow(int k, Real rms) {
  const Real x = Real(k) / Real(sim.acMult == 0 ? 1 : sim.acMult);
  const std::string lead = CountLeadBlanks(x);
  const int n = sim.handsByCount[k];
  std::string row = "\r\n" + lead + (sim.acMult == 1 ? IntText(k) : FixedText(x, 2)) + " ";
  row += PercentColumns(k);
  row += "  " + lead + FixedText(x, 2) + " ";
  row += ShareColumns(k);
  row += " " + AdvantageColumn(k);
  // Widens the error by a fixed 0.36 per extra spot, not by the correlation computed below: two
  // spots multiply the variance by 1.36.
  const Real e = 100 * SafeSqrt((1 + Real(0.36) * (n - 1)) * Real(sim.countAdvantageVar[k]));
  row += "  " + BlankIf(std::floor(e) < 10) + FixedText(e, 4);
  // countAdvantageVar is the variance of the mean, so multiplying by the hands gives that of one
  // hand: 12,100 hands at 0.0001 give 1.21, and s is 1.1.
  const Real s = SafeSqrt(Real(HandsAtCount(k)) * Real(sim.countAdvantageVar[k]));
  row += " " + BlankIf(std::floor(s) < 10) + FixedText(s, 4);
  // Must follow ShareColumns, which prints the value overwritten here, and precede
  // AddRoundVariance, which needs the new one.
  StoreSpotCorrelation(k, s);
  AddRoundVariance(k, s, rms);
  row += ActionColumn(k);
  ReportText(row);
}

// One side bet's pair of lines: its contribution per round and its contribution to the advantage
// per total bets (the change in that advantage when the side bet is removed).
void WriteSideBetContribution(const std::string& firstLabel, const std::string& secondLabel, int halves,
                              Counter net, Counter stake) {
  const Real netHalf = Real(halves * net) / 2;
  const Real y = Ratio(Ratio(netHalf, Real(RoundsPlayed())), sim.averageBet);
  const Real n = SessionsNet(), w = TotalWagered();
  // Compares the advantage with and without the side bet, which is taken out of both result and
  // stakes. With n 100, w 10,000, a side net of 20 and side stakes of 500, it is 1% less 80 /
  // 9,500, or 0.15789%.
  const Real z = (Ratio(n, w) - Ratio(n - netHalf, w - Real(halves * stake) / 2)) * 100;
  ReportLine();
  ReportLine(firstLabel + BlankIf(y >= 0) + FixedText(100 * y, 5) + "%");
  ReportLine(secondLabel + BlankIf(y >= 0) + FixedText(z, 5) + "%");
}

std::string SurplusBank() {
  if (sim.unitMult > 1)
    return FixedText((Real(sim.sessionResultSum) + (sim.sessionResultHalf ? 0.5L : 0)) / UnitMult(), 2);
  return IntText(sim.sessionResultSum) + (sim.sessionResultHalf ? ".5" : "");
}

}  // namespace

Real RmsStake() {
  Real sum = 0;
  for (int k = sim.minObs; k <= sim.maxObs; ++k)
    for (int r = kRowLo; r <= kRowHi; ++r) {
      const Real b = sim.betUnits[r][k];
      sum += b * b * sim.rowShare[r][k];
    }
  return SafeSqrt(sum);
}

Real TotalWagered() {
  Real sum = 0;
  for (int k = sim.minObs; k <= sim.maxObs; ++k)
    for (int r = kRowLo; r <= kRowHi; ++r) sum += Wagered(r, k) * Real(sim.betUnits[r][k]);
  return sum;
}

Real VarPerRound() { return varPerRound; }

Real SessionsNet() {
  // Each session costs startBank and each won one returns aimBank; sessionResultSum adds the rest.
  // Three wins in five sessions, a start of 100, an aim of 200 and a sum of -20 give 600 - 500 -
  // 20 = 80.
  const Counter whole = Counter(sim.sessionsWon) * sim.aimBank - Counter(sim.session) * sim.startBank +
                        Counter(sim.sessionResultSum);
  return Real(whole) + (sim.sessionResultHalf ? 0.5L : 0);
}

void WriteCountStatistics() {
  WriteRepeated("*", 2, 1, 78);
  WriteRepeated("* ", 1, 0, 20);
  ReportLine("* S I M U L A T I O N   R E S U L T S *");
  WriteRepeated("* ", 0, 0, 20);
  WriteRepeated("-", 1, 1, 78);
  ReportLine("COUNT STATISTICS:");
  ReportLine();
  ReportLine();
  if (sim.acMult == 1)
    ReportLine(" TC  PERCEN    AC    PERCEN   ST.ERR.   ADVANT  ST.ERR.  SDROUND  ACTION");
  else
    ReportLine("  TC    PERCEN    AC    PERCEN   ST.ERR.   ADVANT  ST.ERR.  SDROUND  ACTION");
  const Real rms = RmsStake();
  varPerRound = 0;
  for (int k = sim.minObs; k <= sim.maxObs; ++k) WriteCountRow(k, rms);
}

void WriteMainStatistics() {
  WriteRepeated("-", 2, 1, 78);
  ReportLine("MAIN STATISTICS:");
  ReportLine();
  ReportLine();
  ReportLine("Number of winnings:          " + IntText(sim.sessionsWon));
  ReportLine("Number of losses:            " + IntText(Counter(sim.session) - sim.sessionsWon));
  ReportLine("Number of sessions:          " + IntText(sim.session));

  const Real p = sim.session > 0 ? Real(sim.sessionsWon) / Real(sim.session) : 0;
  ReportLine();
  ReportLine("Sessions won:                " + FixedText(100 * p, 4) + "%, St.Err. " +
             FixedText(100 * SafeSqrt(Ratio(p * (1 - p), Real(sim.session))), 6) + "% ");

  const Real advantage = sim.initialBetAdvantage;
  ReportLine();
  ReportLine("Initial bet advantage:      " + BlankIf(advantage >= 0) + FixedText(100 * advantage, 5) + "%" +
             ", St.Err. " + FixedText(100 * sim.initialBetAdvantageSe, 6) + "%");
  const Real net = SessionsNet(), wagered = TotalWagered();
  ReportLine();
  ReportLine("Advantage per total bets:   " + BlankIf(advantage >= 0) + FixedText(Ratio(net * 100, wagered), 5) +
             "%");

  // varPerRound is in RMS units squared, so its root must be multiplied by this to become betting
  // units.
  const Real rmsUnits = Ratio(RmsStake(), UnitMult());
  const Real payoff = Ratio(advantage * 100000 * sim.averageBet, UnitMult());
  ReportLine();
  ReportLine(std::string(kCoverBetting ? "Estim. payoff after 100,000 rounds is "
                                       : "Estim. payoff per 100,000 rounds played is ") +
             FixedText(payoff, 2) + ", with estim. std. " + FixedText(rmsUnits * SafeSqrt(varPerRound * 100000), 2));
  if (sim.roundsWatched > 0) {
    // The share of observed rounds that were played: 30 watched of 120 gives 0.75. The payoff
    // scales with it, the standard deviation with its root, about 0.866.
    const Real w = 1 - Ratio(Real(sim.roundsWatched), Real(sim.roundsObserved));
    ReportLine();
    ReportLine("Estim. payoff per 100,000 rounds observed is " + FixedText(payoff * w, 2) + ", with estim. std. " +
               FixedText(rmsUnits * SafeSqrt(varPerRound * 100000 * w), 2));
  }
  ReportLine();
  ReportLine("Average st.dev. per round:   " + FixedText(rmsUnits * SafeSqrt(varPerRound), 5));
  ReportLine();
  ReportLine("Av. std. per round per unit: " + FixedText(SafeSqrt(varPerRound), 5));
  ReportLine();
  ReportLine("Average bet per round:       " + FixedText(Ratio(sim.averageBet, UnitMult()), 6) + " ");
  ReportLine();
  ReportLine("Average bet total:           " +
             FixedText(Ratio(Ratio(wagered, UnitMult()), Real(RoundsPlayed())), 6) + " ");
  ReportLine();
  ReportLine("Surplus bank:                " + SurplusBank());

  WriteSideBetContribution("Insurance contribution:     ", "Insurance contrib. to ATB:  ", sim.insuranceHalves,
                           sim.insuranceNet, sim.insuranceStake);
  if (sim.overUnderOn) {
    WriteSideBetContribution("Over contribution:          ", "Over contribution to ATB:   ", sim.overUnderHalves,
                             sim.overNet, sim.overStake);
    WriteSideBetContribution("Under contribution:         ", "Under contribution to ATB:  ", sim.overUnderHalves,
                             sim.underNet, sim.underStake);
  }

  // A shoe count of 0 gives 0 through Ratio, for the percentage and its error.
  const Real d = Ratio(Real(sim.shoesLeftOnCount), Real(sim.shoesPlayed));
  ReportLine();
  ReportLine("Number of shoes played:      " + IntText(sim.shoesPlayed) + "  ");
  ReportLine();
  ReportLine("Number of dropouts:          " + IntText(sim.shoesLeftOnCount));
  ReportLine();
  ReportLine("Percentage of dropouts:      " + FixedText(100 * d, 4) + "%" + ", St.Err. " +
             FixedText(100 * SafeSqrt(Ratio(d * (1 - d), Real(sim.shoesPlayed))), 5) + "%");
  ReportLine();
  ReportLine("Number of rounds played:     " + IntText(RoundsPlayed()));
  if (sim.roundsWatched > 0) {
    ReportLine();
    ReportLine("Number of rounds observed:   " + IntText(sim.roundsObserved));
  }
}
