// The additional statistics by count, the insurance and over/under 13 tables by true count, and the
// overall percentages.
#include "report/additional_statistics.h"

#include <cmath>

#include "core/sim_state.h"
#include "report/report_file.h"
#include "report/results.h"

namespace {

// Turns the counters held in sim into report text, first row by row for each adjusted count and
// then as percentages over the whole run. For a row, the betting rows of a counter are summed at
// index k, divided by the hands they belong to, and written as a padded cell. The index k is the
// count times acMult, so the range helpers scale and clamp the limits before a loop may index a
// table. The code here only reads sim, and a zero divisor yields a zero figure.
std::string BlankIf(bool condition) { return condition ? " " : ""; }

int ClampCount(long k) { return int(k < kMinCount ? kMinCount : (k > kMaxCount ? kMaxCount : k)); }

// An advantage or standard error: a blank when -10 < a < 100, a further one when 0 <= a < 10.
std::string PaddedRate(Real a) { return BlankIf(a > -10 && a < 100) + BlankIf(a >= 0 && a < 10) + FixedText(a, 3); }

// The advantage of a side bet in per cent and its standard error (factor 150 on the binomial spread).
std::string SideBetColumns(Counter wonNet, Counter won, Counter lost, const std::string& gap) {
  const Real bets = Real(won + lost);
  // With 40 bets won and 60 lost at 2 to 1, wonNet is 20 and a is 20, while p is 0.4. With no bets
  // Ratio makes both 0.
  const Real a = Ratio(Real(wonNet) * 100, bets);
  const Real p = Ratio(Real(won), bets);
  const Real e = 150 * SafeSqrt(Ratio(p * (1 - p), bets));
  return PaddedRate(a) + gap + PaddedRate(e);
}

// Bets are not weighted by their size here: TotalWagered multiplies Wagered by betUnits, this sum
// does not. ACDIST therefore shows the share of base bets, not of stakes.
Real MoneyAtCount(int k) {
  Real money = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) money += Wagered(r, k);
  return money;
}

Counter RowSum(const RowTable<Counter>& table, int k) {
  Counter sum = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) sum += table[r][k];
  return sum;
}

void WriteAdditionalRow(int k, Real allMoney) {
  const Real hands = Real(HandsAtCount(k));
  const Counter splits = RowSum(sim.splits, k);
  // A split adds a hand that can itself be pushed or doubled, so these cells divide by the larger
  // total. With 1,000 hands, 20 splits and 102 hard doubles the cell shows 102 / 1,020, or 10.000.
  const Real handsWithSplits = hands + Real(splits);
  ReportText("\r\n" + CountValueColumn(k));
  WritePercentCell(RowSum(sim.blackjacksPaid, k) + RowSum(sim.blackjackPushes, k), hands);
  WritePercentCell(RowSum(sim.handsPushed, k), handsWithSplits);
  WritePercentCell(RowSum(sim.hardDoubles, k), handsWithSplits);
  WritePercentCell(RowSum(sim.softDoubles, k), handsWithSplits);
  WritePercentCell(splits, handsWithSplits);
  WritePercentCell(RowSum(sim.surrenders, k), hands);
  const Counter won = RowSum(sim.insuranceWon, k), lost = RowSum(sim.insuranceLost, k);
  WritePercentCell(won + lost, hands);
  if (won > 0 || lost > 0) {
    ReportText(" ");
    ReportText(PaddedRate(Real(2 * won - lost) * 100 / Real(won + lost)));
  } else {
    ReportText("   0.000");
  }
  ReportText(" ");
  // WritePercentCell takes an integer count, so the share is passed in 100,000ths, just fine
  // enough for three decimals: 0.123456 becomes 12346 and prints as 12.346.
  WritePercentCell(std::llround(Ratio(MoneyAtCount(k), allMoney) * 100000), 100000);
}

// A first beyond last means no rows: heading and rows are left out, and only the closing line end
// is written. Rows begin with a line end instead of finishing with one, so that last call also
// closes the preceding row.
void WriteInsuranceTable(int first, int last) {
  if (first <= last) {
    ReportText("\r\n\r\n\r\n");
    ReportLine(BlankIf(sim.acMult > 1) + (kCoverBetting ? "TC " : "InsTC ") + BlankIf(sim.acMult > 1) +
               "INSUR  INSADV  ST.ERR.");
    for (int k = first; k <= last; ++k) {
      const Counter won = sim.insuranceWonByCount[k], lost = sim.insuranceLostByCount[k];
      ReportText("\r\n" + CountValueColumn(k));
      // The counter's hands dealt at the post-deal count; the spots of the betting count applied to
      // every round dealt only where that count is unknown (a run resumed from an older file).
      const Counter dealt = sim.handsByPostDealKnown ? sim.handsByPostDeal[k]
                                                     : Counter(sim.handsByCount[k]) * sim.postDealFreq[k];
      WritePercentCell(won + lost, Real(dealt));
      if (won > 0 || lost > 0) {
        ReportText(" ");
        ReportText(SideBetColumns(2 * won - lost, won, lost, " "));
      } else {
        ReportText("   0.000   0.000");
      }
    }
  }
  ReportLine();
}

std::string OverUnderColumns(Counter won, Counter lost) {
  if (won > 0 || lost > 0) return SideBetColumns(won - lost, won, lost, "  ");
  return "  0.000    0.000";
}

void WriteOverUnderTable(int first, int last) {
  ReportLine();
  ReportLine();
  ReportLine(BlankIf(sim.acMult > 1) + " TC  " + BlankIf(sim.acMult > 1) + "OVER ADV  ST.ERR.  UND.ADV  ST.ERR.");
  for (int k = first; k <= last; ++k)
    ReportText("\r\n" + CountValueColumn(k) + " " + OverUnderColumns(sim.overWonBySide[k], sim.overLostBySide[k]) +
               "  " + OverUnderColumns(sim.underWonBySide[k], sim.underLostBySide[k]));
  ReportLine();
  ReportLine();
}

// A side bet's advantage line: a blank unless its net is negative, a further one below 10.
std::string AdvantageText(Counter net, Counter stake) {
  const Real v = Ratio(Real(net), Real(stake)) * 100;
  // A net of -5 on a stake of 100 gives one blank and -5.000%, a net of 5 two blanks and 5.000%,
  // so the digits line up.
  return BlankIf(net >= 0) + BlankIf(v < 10) + FixedText(v, 3) + "%";
}

}  // namespace

// The product is formed as a long and limited before it is narrowed to int, so a wide range times
// a large acMult cannot index outside the tables.
int TableFirst(int low) { return ClampCount(long(sim.acMult) * low); }
int TableLast(int high) { return ClampCount(long(sim.acMult) * high); }

std::string CountValueColumn(int k) {
  if (sim.acMult == 1) return CountLeadBlanks(k) + IntText(k) + " ";
  // With acMult 2, index 3 prints as 1.50; an acMult of 0 is treated as 1 to avoid dividing by
  // zero.
  const Real x = Real(k) / Real(sim.acMult == 0 ? 1 : sim.acMult);
  return CountLeadBlanks(x) + FixedText(x, 2);
}

std::string PercentCellText(Counter count, Real total) {
  // The negated test also catches a total that is not a number.
  if (!(total > 0)) return "  0.000";
  const Real p = Real(count) / total * 100;
  std::string text = BlankIf(p < 10);
  text.insert(text.begin(), ' ');
  return text + FixedText(p, 3);
}

void WritePercentCell(Counter count, Real total) { ReportText(PercentCellText(count, total)); }

void WriteAdditionalStatistics() {
  WriteRepeated("-", 1, 1, 78);
  ReportLine("ADDITIONAL STATISTICS:");
  ReportLine();
  ReportLine();
  ReportLine(BlankIf(sim.acMult > 1) + BlankIf(sim.acMult > 1) +
             " AC  BLJACK  PUSH  HDOUBL SDOUBL  SPLIT SURREN  INSUR  INSADV  ACDIST");
  Real allMoney = 0;
  // The sum runs over the observed counts, while the rows cover the reporting range, so the last
  // column need not add up to 100.
  for (int k = sim.minObs; k <= sim.maxObs; ++k) allMoney += MoneyAtCount(k);
  const int first = TableFirst(sim.acCorrLow), last = TableLast(sim.acCorrHigh);
  for (int k = first; k <= last; ++k) WriteAdditionalRow(k, allMoney);

  // The insurance range is tested before it is clamped to the tables: a start beyond the end is an
  // empty range even where both would clamp to 90.
  const int divisor = sim.insuranceDivisor == 0 ? 1 : sim.insuranceDivisor;
  // The int result drops any fraction toward zero: 7 / 2 starts the table at 3 and -7 / 2 at -3.
  const int insuranceIndex = sim.insuranceIndex / divisor;
  const bool noInsuranceRows = long(sim.acMult) * insuranceIndex > long(sim.acMult) * sim.acCorrHigh;
  WriteInsuranceTable(noInsuranceRows ? last + 1 : TableFirst(insuranceIndex), last);
  if (sim.overUnderOn) WriteOverUnderTable(first, last);
}

void WriteOverallPercentages() {
  const OverallTotals t = SumOverallTotals();
  const Counter splitsAll = t.splits, surrendersAll = t.surrenders, softAll = t.softDoubles, hardAll = t.hardDoubles,
                bjAll = t.blackjacks, pushAll = t.pushes, insAll = t.insured, overAll = t.over, underAll = t.under;
  const Real handsAll = t.hands, withSplits = t.withSplits;
  auto percent = [](Counter count, Real total) { return FixedText(Ratio(Real(count), total) * 100, 3) + "%"; };
  ReportText("\r\n\r\n\r\n");
  ReportLine("Percentage of blackjack:     " + percent(bjAll, handsAll));
  ReportLine();
  ReportLine("Percentage of pushing:       " + percent(pushAll, withSplits));
  ReportLine();
  ReportLine("Percentage of hard doubling: " + percent(hardAll, withSplits));
  ReportLine();
  ReportLine("Percentage of soft doubling: " + percent(softAll, withSplits));
  ReportLine();
  // Splits are divided by the hands without splits here, unlike in the SPLIT column: 20 splits in
  // 1,000 hands give 2.000% here and 1.961 there.
  ReportLine("Percentage of splitting:     " + percent(splitsAll, handsAll));
  if (sim.earlySurrender) {
    ReportLine();
    ReportLine("Percentage of surrender:     " + percent(surrendersAll, handsAll));
  }
  ReportLine();
  ReportLine("Percentage of insurance:     " + percent(insAll, handsAll));
  // Without a stake there is nothing to divide by, so a text replaces the figure.
  if (sim.insuranceHalves > 0 && sim.insuranceStake > 0)
    ReportLine("Insurance advantage:       " + AdvantageText(sim.insuranceNet, sim.insuranceStake));
  else
    ReportLine("Insurance advantage:         No insurance taken");
  if (sim.overUnderOn) {
    const Real overShare = Ratio(Real(overAll), handsAll) * 100;
    ReportLine();
    ReportLine("Percentage of Over:         " + BlankIf(overShare < 10) + FixedText(overShare, 3) + "%");
    if (sim.overStake > 0) ReportLine("Over advantage:            " + AdvantageText(sim.overNet, sim.overStake));
    const Real underShare = Ratio(Real(underAll), handsAll) * 100;
    ReportLine();
    ReportLine("Percentage of Under:        " + BlankIf(underShare < 10) + FixedText(underShare, 3) + "%");
    if (sim.underStake > 0) ReportLine("Under advantage:           " + AdvantageText(sim.underNet, sim.underStake));
  }
  ReportLine();
  ReportLine();
}
