// The current results screen, drawn on R during the run and once more at its end. Every piece of
// text is placed at its own row and column and cut at the right edge, so that a long figure never
// wraps onto the next row.
#include "ui/results_screen.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/sim_state.h"
#include "report/results.h"

namespace {

// The place where the next piece of a screen row goes.
struct RowPos {
  int x;
  int y;
};

void Put(RowPos& pos, std::string_view text, Byte colour) {
  const int room = kScreenCols + 1 - pos.x;
  if (room > 0 && !text.empty()) {
    GotoXY(pos.x, pos.y);
    TextColor(colour);
    Write(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(room))));
  }
  pos.x += static_cast<int>(text.size());
}

std::string Int(long long value) { return std::to_string(value); }
std::string Fixed(Real value, int decimals) { return RealText(value, decimals); }
// The count with a blank before it when it is not negative.
std::string SignedCount(int k) {
  std::string text(k >= 0 ? 1 : 0, ' ');
  text += Int(k);
  return text;
}
// A label followed by the count with its blank.
std::string CountLabel(const char* lead, int k, const char* tail) {
  std::string text(lead);
  text += SignedCount(k);
  text += tail;
  return text;
}
Real Sqrt(Real x) { return x > 0 ? std::sqrt(x) : 0; }

// A piece of a screen row: a fixed text, or a figure that gives up decimals when the row cannot hold
// it, and becomes the mark "*" when even its whole number does not fit, so that a figure is never
// shown cut short.
struct Piece {
  std::string text;  // the fixed text, or what follows the figure in its colour ("%")
  Byte colour;
  bool figure = false;
  bool whole = false;  // a whole number: no decimals to give up
  Real value = 0;
  long long wholeValue = 0;
  int decimals = 0;
  bool marked = false;
};

Piece Label(std::string text, Byte colour) { return {std::move(text), colour}; }
Piece Figure(Real value, int decimals, Byte colour, std::string suffix = "") {
  Piece p{std::move(suffix), colour};
  p.figure = true;
  p.value = value;
  p.decimals = decimals;
  return p;
}
Piece WholeFigure(long long value, Byte colour) {
  Piece p{"", colour};
  p.figure = p.whole = true;
  p.wholeValue = value;
  return p;
}

std::string Rendered(const Piece& p) {
  if (!p.figure) return p.text;
  if (p.marked) return "*" + p.text;
  return (p.whole ? Int(p.wholeValue) : Fixed(p.value, p.decimals)) + p.text;
}

// Writes the pieces from pos on so that their text (trailing blanks aside) ends by lastColumn: the
// figure with the most decimals gives up one at a time, then figures from the last become marks.
// A row that fits is written exactly as composed.
void PutFitted(RowPos& pos, std::vector<Piece> pieces, int lastColumn) {
  const auto width = [&pieces] {
    std::string all;
    for (const Piece& p : pieces) all += Rendered(p);
    const std::size_t end = all.find_last_not_of(' ');
    return end == std::string::npos ? 0 : int(end) + 1;
  };
  const int room = lastColumn + 1 - pos.x;
  while (width() > room) {
    Piece* most = nullptr;
    for (Piece& p : pieces)
      if (p.figure && !p.whole && !p.marked && p.decimals > 0 && (most == nullptr || p.decimals >= most->decimals))
        most = &p;
    if (most == nullptr) break;
    most->decimals -= 1;
  }
  for (auto it = pieces.rbegin(); it != pieces.rend() && width() > room; ++it)
    if (it->figure) it->marked = true;
  for (const Piece& p : pieces) Put(pos, Rendered(p), p.colour);
}

constexpr int kBetRow = kCoverBetting ? 1 : 0;  // the won row in the cover builds
constexpr int kResultsColumn = 23;

void DrawBetList() {
  int low = sim.betViewLow, high = sim.betViewHigh;
  if (low > high) low = high;
  RowPos pos{1, 20};
  bool first = true;
  for (int k = low; k <= high; ++k) {
    if (k < kMinCount || k > kMaxCount) continue;
    const std::string bet = Int(sim.betUnits[kBetRow][k]);
    const std::string separator = first ? "" : ", ";
    // Only whole bets, and none under the results block.
    if (pos.x + static_cast<int>(separator.size() + bet.size()) > kResultsColumn) break;
    Put(pos, separator, kYellow);
    Put(pos, bet, kLightRed);
    first = false;
  }
}

// A label in yellow from the first column of row y and its value in light red after it.
void PutLabelled(int y, const char* label, const std::string& value) {
  RowPos pos{1, y};
  Put(pos, label, kYellow);
  Put(pos, value, kLightRed);
}

void DrawParameterBlock() {
  if (sim.shufflePoint > 0)
    PutLabelled(15, "Shufflepoint: ", Int(sim.shufflePoint));
  else
    PutLabelled(15, "Rounds per shoe: ", Int(sim.roundsPerShoe));
  PutLabelled(16, "# of decks:   ", Int(sim.decks));
  PutLabelled(17, "# of players: ", Int(sim.players));
  if (sim.players > 1) PutLabelled(18, "Position:     ", Int(sim.counterPosition));
  RowPos pos{1, 19};
  Put(pos, kCoverBetting ? "Betting units (won): " : "Betting units:", kYellow);
  DrawBetList();
  PutLabelled(21, "Bankroll: ", Int(sim.startBank));
  PutLabelled(22, "Aim bankroll: ", Int(sim.aimBank));
  if (sim.leaveOn) {
    const int last = std::clamp<int>(sim.leaveSegments, 1, 10);
    PutLabelled(23, "Leaving on: ", Fixed(sim.leaveCounts[1], 1));
    PutLabelled(24, "down to ", Fixed(sim.leaveCounts[last], 1));
  } else {
    pos = {1, 23};
    Put(pos, "Do not leave", kYellow);
  }
}

void DrawCountRow(int k) {
  const int y = k + 7;
  RowPos pos{1, y};
  const Real p = TrueCountShare(k);  // of all rounds dealt
  PutFitted(pos,
            {Label(CountLabel("TC ", k, ": "), kLightGreen), Label(p < 10 ? " " : "", kLightRed),
             Figure(p, 3, kLightRed)},
            15);

  if (sim.countShareVar[k] < 0) sim.countShareVar[k] = 0;
  const Real s = 100 * Real(sim.countShare[k]);
  const Real e = 100 * Sqrt(sim.countShareVar[k]);
  pos = {16, y};
  PutFitted(pos,
            {Label(CountLabel("AC ", k, ": "), kLightGreen), Label(s < 10 ? " " : "", kLightRed),
             Figure(s, 3, kLightRed), Label(", SEr. ", kLightGreen), Figure(e, 4, kLightRed, "  ")},
            43);

  const Real a = 100 * Real(sim.countAdvantage[k]);
  const Real v = 100 * Sqrt((0.36L * (Real(sim.handsByCount[k]) - 1) + 1) * Real(sim.countAdvantageVar[k]));
  pos = {44, y};
  std::string blanks;
  if (sim.countAdvantage[k] >= 0) blanks += ' ';
  if (std::fabs(a) < 10) blanks += ' ';
  PutFitted(pos,
            {Label(CountLabel("Adv. of AC ", k, ":"), kLightGreen), Label(blanks, kLightRed), Figure(a, 3, kLightRed),
             Label(", SEr. ", kLightGreen), Figure(v, 5, kLightRed, "  ")},
            kScreenCols);
}

void DrawCountTable() {
  for (int k = -6; k <= 6; ++k) DrawCountRow(k);
}

// The initial stakes in sub-units, side bets taken out.
Real InitialStakes() {
  Real stakes = 0;
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int k = sim.minObs; k <= sim.maxObs; ++k) {
      const Counter insurance = (sim.insuranceWon[r][k] + sim.insuranceLost[r][k]) * sim.insuranceHalves;
      const Counter overUnder =
          (sim.overWon[r][k] + sim.overLost[r][k] + sim.underWon[r][k] + sim.underLost[r][k]) *
          sim.overUnderHalves;
      const Real hands = Real(sim.betsPlaced[r][k]) + (sim.betsPlacedHalf[r][k] ? 0.5L : 0) -
                         Real(sim.splits[r][k]) - Real(sim.hardDoubles[r][k]) - Real(sim.softDoubles[r][k]) -
                         Real(insurance) / 2 - Real(overUnder) / 2;
      stakes += Real(sim.betUnits[r][k]) * hands;
    }
  return stakes;
}

// A side bet's net result per round played and per average bet.
Real SideBetContribution(Counter net, Byte halves, Real rounds) {
  if (sim.averageBet == 0) return 0;
  return (Real(net * halves) / 2) / rounds / sim.averageBet;
}

// A share of successes among trials and its standard error, sqrt(p (1 - p) / n), both in percent;
// no trials give 0 for both.
std::vector<Piece> ShareWithError(const char* label, Real successes, Real trials, const char* errorLabel,
                                  int errorDecimals, const char* errorSuffix) {
  const Real p = trials > 0 ? successes / trials : 0;
  const Real se = trials > 0 ? Sqrt(p * (1 - p) / trials) : 0;
  return {Label(label, kYellow), Figure(100 * p, 4, kLightRed, "%"), Label(errorLabel, kYellow),
          Figure(100 * se, errorDecimals, kLightRed, errorSuffix)};
}

// A label in yellow and a whole number in light red after it.
std::vector<Piece> CountPieces(const char* label, long long value, const char* tail = "") {
  return {Label(label, kYellow), WholeFigure(value, kLightRed), Label(tail, kYellow)};
}

// A side bet's contribution in percent after its label.
std::vector<Piece> ContributionPieces(const char* label, Counter net, Byte halves, Real rounds, int decimals) {
  return {Label(label, kYellow), Figure(100 * SideBetContribution(net, halves, rounds), decimals, kLightRed, "%")};
}

// One piece of the results block: pieces from column x of row y fitted to end by lastColumn. A cell
// that is pushedRight stands at least one blank past the text of the cell before it on its row, so
// that a very long figure there pushes it right instead of being overwritten.
struct Cell {
  int x;
  int y;
  std::vector<Piece> pieces;
  int lastColumn = kScreenCols;
  bool pushedRight = false;
};

void DrawCells(const std::vector<Cell>& cells) {
  int textEnd = 0;  // the column after the previous cell's text, trailing blanks aside
  for (const Cell& cell : cells) {
    RowPos pos{cell.x, cell.y};
    if (cell.pushedRight) pos.x = std::max(pos.x, textEnd + 1);
    std::string text;
    for (const Piece& p : cell.pieces) text += Rendered(p);
    const std::size_t blanks = text.size() - (text.find_last_not_of(' ') + 1);
    PutFitted(pos, cell.pieces, cell.lastColumn);
    textEnd = pos.x - static_cast<int>(blanks);
  }
}

void DrawResultsBlock() {
  const Real rounds = Real(RoundsPlayed());
  const Real stakes = InitialStakes();
  const Real won = Real(sim.sessionsWon) * Real(sim.aimBank) - Real(sim.session) * Real(sim.startBank) +
                   Real(sim.sessionResultSum) + (sim.sessionResultHalf ? 0.5L : 0);
  const Real advantage = stakes != 0 ? 100 * won / stakes : 0;
  const Real averageBetUnits = sim.unitMult > 0 ? sim.averageBet / sim.unitMult : sim.averageBet;
  const int x = kResultsColumn;

  std::vector<Cell> cells = {
      {x, 15,
       {Label("Average adv.: ", kYellow), Figure(advantage, 4, kLightRed, "%"), Label(", SEr. ", kYellow),
        Figure(100 * sim.initialBetAdvantageSe, 5, kLightRed, "%"), Label(", Average bet: ", kYellow),
        Figure(averageBetUnits, 4, kLightRed), Label(" ", kYellow)}},
      {x, 16,
       {Label("Winnings: ", kYellow), WholeFigure(sim.sessionsWon, kLightRed), Label(", losses: ", kYellow),
        WholeFigure(static_cast<long long>(sim.session) - sim.sessionsWon, kLightRed),
        Label(", sessions: ", kYellow), WholeFigure(sim.session, kLightRed)}},
      {x, 17, ShareWithError("Sessions won:           ", Real(sim.sessionsWon), Real(sim.session), " St.Err. ", 6, "% ")},
      {x, 18, CountPieces("Surplus bank: ", sim.sessionResultSum, "  ")},
      // The side-bet totals stand in the state: ComputeResults formed them with the other figures.
      {47, 18, ContributionPieces("Insurance contribution: ", sim.insuranceNet, sim.insuranceHalves, rounds, 5),
       kScreenCols, true},
      {x, 19, CountPieces("Number of dropouts:     ", sim.shoesLeftOnCount)},
  };
  if (sim.overUnderOn) {
    cells.push_back({x, 20, ContributionPieces("Over contrib.: ", sim.overNet, sim.overUnderHalves, rounds, 4), 46});
    cells.push_back({47, 20, ContributionPieces("Under contribution: ", sim.underNet, sim.overUnderHalves, rounds, 4)});
  }
  cells.push_back({x, 21, CountPieces("Number of shoes played: ", sim.shoesPlayed, "  ")});
  cells.push_back({x, 22, ShareWithError("Percentage of dropouts: ", Real(sim.shoesLeftOnCount), Real(sim.shoesPlayed),
                                         ", St.Err. ", 5, "%")});
  cells.push_back({x, 23, CountPieces("Num. of rounds played:  ", RoundsPlayed(), " ")});
  DrawCells(cells);
}

// The count table and the results block, when a round has been played at a bet.
void DrawResultFigures() {
  if (RoundsPlayed() <= 0) return;
  DrawCountTable();
  DrawResultsBlock();
}

}  // namespace

void ShowCurrentResults() {
  DrawParameterBlock();
  ComputeResults();
  DrawResultFigures();
}

void DrawCurrentResults() {
  DrawParameterBlock();
  DrawResultFigures();
}
