// The AC correlation table and the dealer statistics. The dealer section works on copies of the
// dealer counters and leaves them as they are.
#include "report/dealer_statistics.h"

#include <string>

#include "core/sim_state.h"
#include "report/additional_statistics.h"
#include "report/report_file.h"

namespace {

// Prints the two optional closing sections. The correlation table reads countShareVar, which holds
// correlations only after WriteCountStatistics has run, so that call must come earlier. The dealer
// section folds the bust totals together in a copy, prints one line per up card, then turns two
// more counter arrays into percentage lines.
std::string BlankIf(bool condition) { return condition ? " " : ""; }

std::string UpCardLabel(int u) {
  if (u == 10) return "  10  ";
  if (u == 11) return " ace  ";
  return "   " + IntText(u) + "  ";
}

std::string BlackjackColumn(int u, Real total) {
  // A two-card 21 needs a ten or an ace up, so other up cards show dashes.
  if (u == 10) {
    const Real p = Ratio(Real(sim.dealerBjTenUp), total) * 100;
    return BlankIf(p < 10) + "  " + FixedText(p, 4);
  }
  if (u == 11) return "  " + FixedText(Ratio(Real(sim.dealerBjAceUp), total) * 100, 4);
  return "     --  ";
}

void WriteUpCardLine(const Range<Counter, 17, 26>& finals, int u) {
  Counter total = 0;
  for (int t = 17; t <= 22; ++t) total += finals[t];
  // Blackjacks are counted apart from the final totals; added here, they make the seven shares of
  // a line sum to 100.
  if (u == 10) total += sim.dealerBjTenUp;
  if (u == 11) total += sim.dealerBjAceUp;
  std::string line = UpCardLabel(u);
  // The divisions below do not all go through Ratio, so an up card without results must leave
  // here.
  if (total == 0) {
    ReportLine(line + "   0.0000   0.0000   0.0000   0.0000   0.0000     --     0.0000");
    return;
  }
  for (int t = 17; t <= 21; ++t) {
    const Real p = Real(finals[t]) / Real(total) * 100;
    line += (p < 10 ? "   " : "  ") + FixedText(p, 4);
  }
  line += BlackjackColumn(u, Real(total));
  line += "  " + FixedText(Real(finals[22]) / Real(total) * 100, 4);
  ReportLine(line);
}

// "Perc.:" and each share with 4 decimals, led by a blank (two when below 10).
std::string ShareLine(const Counter* counts, int size, Counter total) {
  std::string line = "Perc.:";
  for (int i = 0; i < size; ++i) {
    const Real p = Ratio(Real(counts[i]), Real(total)) * 100;
    line += BlankIf(p < 10) + " " + FixedText(p, 4);
  }
  return line;
}

}  // namespace

void WriteAcCorrelation() {
  ReportLine(BlankIf(sim.acMult > 1) + " AC   Corr.Coef.");
  ReportLine();
  const int first = TableFirst(sim.acCorrLow), last = TableLast(sim.acCorrHigh);
  for (int k = first; k <= last; ++k) {
    // A single spot has no second one to correlate with, so the stored value is not shown.
    if (sim.handsByCount[k] >= 2)
      ReportLine(CountValueColumn(k) + "    " + FixedText(sim.countShareVar[k], 4));
    else
      ReportLine(CountValueColumn(k) + "     N/A");
  }
  ReportLine();
  ReportLine();
}

void WriteDealerStatistics() {
  Range<Range<Counter, 17, 26>, 2, 11> finals = sim.dealerFinal;
  // Busts at 23 to 26 join those at 22, the only bust total WriteUpCardLine reads.
  for (int u = 2; u <= 11; ++u)
    for (int t = 23; t <= 26; ++t) finals[u][22] += finals[u][t];
  ReportLine("                D E A L E R S   S T A T I S T I C S");
  ReportLine();
  ReportLine("Up card    17       18       19       20       21       BJ      Bust");
  ReportLine();
  for (int u = 2; u <= 11; ++u) WriteUpCardLine(finals[u], u);

  Counter sizes[16];
  Counter sizeTotal = 0;
  // All sixteen sizes count in the total, but only 2 to 10 cards are printed, so the line may sum
  // to less than 100.
  for (int m = 2; m <= 17; ++m) {
    sizes[m - 2] = sim.dealerHandSize[m];
    sizeTotal += sim.dealerHandSize[m];
  }
  ReportLine();
  ReportLine();
  ReportLine("How many cards the dealer ends up with (percentage distribution):");
  ReportLine();
  ReportLine("Cards:    2       3       4       5       6       7       8       9       10");
  ReportLine(ShareLine(sizes, 9, sizeTotal));

  Counter hits[10];
  Counter hitTotal = 0;
  for (int v = 2; v <= 11; ++v) {
    hits[v - 2] = sim.dealerHitCards[v];
    hitTotal += sim.dealerHitCards[v];
  }
  ReportLine();
  ReportLine("Dealer's additional hits (percentage):");
  ReportLine();
  ReportLine("Card:    2      3      4      5      6      7      8      9      10     ace");
  // Leaves the line open; WriteReport ends it.
  ReportText(ShareLine(hits, 10, hitTotal));
}
