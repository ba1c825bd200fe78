/*
 * Turns a finished BasicStrategy into two texts: the DEFTBL tables in the engine's format and a
 * chart of letter codes for a reader. The table writer reads the strategy's arrays directly and
 * masks them with the rules, while the chart asks ChartCode for one representative hand per cell.
 * Both walk the engine's columns 2..11 and turn column 11 into rank 1 before indexing the
 * strategy, and both add the plays that UnwrittenPlays reports. Nothing is kept between calls.
 */
#include "exact/strategy_output.h"

#include <array>
#include <iomanip>
#include <sstream>

namespace {

constexpr int kAce = 1;

// The engine's columns 2..11 (11 the ace) as ranks.
int RankOfColumn(int column) { return column == 11 ? kAce : column; }

const char* Word(bool act) { return act ? "ALWAYS" : "NEVER"; }
// Same decision as Word, but these names are defined with the opposite signs, for cells that
// compare the other way round.
const char* ReversedWord(bool act) { return act ? "ALWAYS_R" : "NEVER_R"; }

// The two callbacks see the up card differently: cell gets the rank (ace 1), reversed gets the
// column (ace 11). The row number goes to both unchanged.
void Table(std::ostringstream& out, const std::string& name, const std::string& comment, int rowLo, int rowHi,
           int colLo, int colHi, auto&& cell, auto&& reversed) {
  out << "\n// " << comment << "\n";
  out << "//        ";
  for (int c = colLo; c <= colHi; ++c) out << "  " << (c == 11 ? "A" : c == 10 ? "T" : std::to_string(c)) << "       ";
  out << "\nDEFTBL " << name << " (\n";
  for (int r = rowLo; r <= rowHi; ++r) {
    out << "          ";
    for (int c = colLo; c <= colHi; ++c) {
      const bool act = cell(r, RankOfColumn(c));
      std::string w = reversed(r, c) ? ReversedWord(act) : Word(act);
      const bool last = r == rowHi && c == colHi;
      if (!last) w += ",";
      // Pads each entry, comma included, to the ten characters of a heading: "ALWAYS," gets three
      // spaces, "ALWAYS_R," one. The size test comes first because the subtraction is unsigned and
      // would wrap for a longer word.
      out << w << std::string(w.size() < 10 ? 10 - w.size() : 1, ' ');
    }
    out << "// " << r << "\n";
  }
  out << "          )\n";
}

}  // namespace

std::string StrategyTablesText(const BasicStrategy& s, const ExactRules& rules) {
  std::ostringstream out;
  out << "// Basic strategy for " << DescribeRules(rules) << ".\n"
      << "// Written by analyze: total-dependent strategy, every entry ALWAYS or NEVER.\n"
      << "// Columns are the dealer's up card 2, 3, 4, 5, 6, 7, 8, 9, ten, ace. Three cells compare the\n"
      << "// other way round (8,8 against 9 and ten and 3,3 against 7 in SPT, hard 17 against an ace in\n"
      << "// the surrender table) and take ALWAYS_R and NEVER_R.\n";
  for (const UnwrittenPlay& p : UnwrittenPlays(s)) out << "// Note: " << UnwrittenPlayText(p) << "\n";
  out << "\n"
      << "ALWAYS = -99;\nNEVER = 99;\nALWAYS_R = 99;\nNEVER_R = -99;\n";
  auto plain = [](int, int) { return false; };
  Table(out, "HHT", "Hard standing (rows: hard 12 to 17).", 12, 17, 2, 11,
        [&](int t, int u) { return s.hardStand[t][u]; }, plain);
  // A total the rules don't let the player double is written NEVER, whatever the strategy holds.
  Table(out, "HDT", "Hard doubling (rows: hard 7 to 11).", 7, 11, 2, 11,
        [&](int t, int u) { return rules.hardDouble[t] && s.hardDouble[t][u]; }, plain);
  out << "\n// Soft 18 standing.\n// (one row)\nDEFTBL SHT ( ";
  for (int c = 2; c <= 11; ++c) out << Word(s.soft18Stand[RankOfColumn(c)]) << (c < 11 ? ", " : " )\n");
  Table(out, "SDT", "Soft doubling (rows: soft 13 to 21; up cards 2 to 8).", 13, 21, 2, 8,
        [&](int t, int u) { return rules.softDouble && s.softDouble[t][u]; }, plain);
  // Row 11 is the pair of aces, stored under rank 1, so the row needs the same conversion that
  // Table makes for the column.
  Table(out, "SPT", "Splitting (rows: the pair 2,2 to A,A).", 2, 11, 2, 11,
        [&](int c, int u) { return s.split[c == 11 ? kAce : c][u]; },
        [](int c, int u) { return (c == 8 && (u == 9 || u == 10)) || (c == 3 && u == 7); });
  const bool any = rules.lateSurrender || rules.earlySurrender || rules.earlySurrenderVsTen;
  if (any) {
    auto cell = [&](int t, int u) {
      // Up cards without surrender under these rules still need an entry, so they get NEVER.
      if (SurrenderAgainst(rules, u) == SurrenderKind::kNone) return false;
      return s.surrender[t][u];
    };
    // The ace is column 11 here, though cell sees it as 1. Hard 17 against an ace, if surrendered,
    // is thus written ALWAYS_R.
    auto reversed = [](int t, int c) { return t == 17 && c == 11; };
    // One surrender table is written: full early surrender takes precedence over early against a
    // ten, and that over late.
    if (rules.earlySurrender)
      Table(out, "EST", "Early surrender (rows: hard 4 to 19; up cards 7 to ace).", 4, 19, 7, 11, cell, reversed);
    else if (rules.earlySurrenderVsTen)
      Table(out, "E10ST", "Early surrender against a ten (rows: hard 12 to 17; up cards 7 to ace).", 12, 17, 7, 11,
            cell, reversed);
    else
      Table(out, "LST", "Late surrender (rows: hard 12 to 17; up cards 7 to ace).", 12, 17, 7, 11, cell, reversed);
    out << "\n// 8,8 against a ten surrenders only where this lets it; 7,7 against a ten surrenders from\n"
        << "// this count on when its total does not.\n"
        << "SU8810 = " << (s.surrender88[10] ? -99 : 98) << ";\n"
        << "SU7710 = " << (s.surrender77[10] ? -99 : 98) << ";\n";
  }
  return out.str();
}

// Takes ranks 1..10. The order decides the code: surrender hides a split, and a split hides
// doubling, hitting and standing.
std::string ChartCode(const BasicStrategy& s, const ExactRules& rules, int c1, int c2, int up) {
  if (StrategySurrenders(s, rules, c1, c2, up)) return "R";
  if (c1 == c2 && s.split[c1][up]) return "P";
  const int hard = c1 + c2;
  const bool soft = (c1 == kAce || c2 == kAce) && hard + 10 <= 21;
  const int total = soft ? hard + 10 : hard;
  const bool hits = StrategyHits(s, total, soft, up);
  bool doubles = false;
  // Unsplit aces (hard 2, soft 12) are kept out, as soft doubling starts at 13. A,7 has hard 8 and
  // is looked up as soft 18.
  if (soft && hard != 2) {
    doubles = rules.softDouble && up >= 2 && up <= 8 && total <= 21 && s.softDouble[total][up];
  } else if (!soft) {
    doubles = total >= 7 && total <= 11 && rules.hardDouble[total] && s.hardDouble[total][up];
  }
  // The code also carries the play without doubling: D falls back to hitting, Ds to standing.
  if (doubles) return hits ? "D" : "Ds";
  return hits ? "H" : "S";
}

std::string StrategyChart(const BasicStrategy& s, const ExactRules& rules) {
  std::ostringstream out;
  auto header = [&](const char* title) {
    out << title;
    for (int c = 2; c <= 11; ++c) out << "  " << (c == 11 ? "A " : c == 10 ? "T " : std::to_string(c) + " ");
    out << "\n";
  };
  auto row = [&](const std::string& label, int c1, int c2) {
    out << label;
    for (int c = 2; c <= 11; ++c) {
      std::string code = ChartCode(s, rules, c1, c2, RankOfColumn(c));
      // Four characters match the width of a column heading, as the five-character row labels
      // match the titles.
      code.resize(4, ' ');
      out << code;
    }
    out << "\n";
  };
  header("Hard ");
  for (int t = 5; t <= 17; ++t) {
    // A two-card hand of that total without a pair where one exists.
    const int a = t <= 11 ? 2 : t - 10;
    // Total 11 gives 2,9, total 12 gives 2,T and total 16 gives 6,T. Starting at 5 avoids 2,2, and
    // no hand here holds an ace, which would make it soft.
    const int b = t - a;
    std::string label = std::to_string(t);
    label.resize(5, ' ');
    row(label, a, b);
  }
  header("\nSoft ");
  for (int x = 2; x <= 9; ++x) row("A," + std::to_string(x) + "  ", kAce, x);
  header("\nPair ");
  for (int c = 2; c <= 11; ++c) {
    const int r = RankOfColumn(c);
    const std::string n = r == kAce ? "A" : r == 10 ? "T" : std::to_string(r);
    row(n + "," + n + "  ", r, r);
  }
  for (const UnwrittenPlay& p : UnwrittenPlays(s))
    out << "\nNote: " << UnwrittenPlayText(p) << "\n";
  return out.str();
}

std::string PlayName(Action a) {
  switch (a) {
    case Action::kStand: return "stand";
    case Action::kHit: return "hit";
    case Action::kDouble: return "double";
    case Action::kSplit: return "split";
    case Action::kSurrender: return "surrender";
    case Action::kBlackjack: return "blackjack";
  }
  return "";
}

// The text must stay on one line, since StrategyTablesText puts it behind a single comment mark.
// The gain is a fraction of the bet, so 0.0012 prints as 0.1200 %.
std::string UnwrittenPlayText(const UnwrittenPlay& p) {
  auto rank = [](int r) { return r == kAce ? std::string("A") : r == 10 ? std::string("T") : std::to_string(r); };
  std::ostringstream text;
  text << rank(p.c1) << "," << rank(p.c2) << " against " << (p.up == kAce ? "an ace" : "a " + rank(p.up)) << ": "
       << PlayName(p.better) << " is better by " << std::fixed << std::setprecision(4) << 100 * p.gain
       << " % of the bet, which the playing tables cannot express; the chart and the tables "
       << PlayName(p.played) << ".";
  return text.str();
}
