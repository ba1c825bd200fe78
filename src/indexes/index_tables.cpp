/*
 * Turns the results of a run into the text of a tables file. Entries indexes the results by table,
 * row and up card and falls back on basic strategy for cells without one; Word names the extreme
 * entries; Table lays out the rows and columns, asking a callback for each cell's word.
 * IndexTablesText strings these together, and a cell's reversed flag has to be the same in the
 * lookup and in the naming, since the meaning of -99 and 99 swaps with it.
 */
#include "indexes/index_tables.h"

#include <map>
#include <sstream>
#include <tuple>

#include "indexes/deviations.h"

namespace {

constexpr int kAce = 1, kTen = 10;
constexpr int kAlways = -99, kNever = 99;

// The engine's columns 2..11 (11 the ace) as ranks.
int RankOfColumn(int column) { return column == 11 ? kAce : column; }

using Key = std::tuple<IndexTable, int, int>;

class Entries {
 public:
  explicit Entries(const std::vector<IndexResult>& results) {
    // When two results share a cell, the later one wins.
    for (const IndexResult& r : results) entries_[{r.cell.table, r.cell.row, r.cell.up}] = r.entry;
  }
  // The generated entry, or basic strategy's.
  int Get(IndexTable t, int row, int up, bool basicPlays, bool reversed) const {
    const auto it = entries_.find({t, row, up});
    if (it != entries_.end()) return it->second;
    // A reversed cell plays at or below its entry, so 99 makes the basic play at every count and
    // -99 at none.
    if (reversed) return basicPlays ? kNever : kAlways;
    return basicPlays ? kAlways : kNever;
  }

 private:
  std::map<Key, int> entries_;
};

// The same number has two names: 99 is NEVER in a normal cell but ALWAYS_R in a reversed one.
// Entries between the extremes, such as 3 or -2, are written as numbers.
std::string Word(int entry, bool reversed) {
  if (!reversed && entry == kAlways) return "ALWAYS";
  if (!reversed && entry == kNever) return "NEVER";
  if (reversed && entry == kNever) return "ALWAYS_R";
  if (reversed && entry == kAlways) return "NEVER_R";
  return std::to_string(entry);
}

// The callback gets the row and the up card as a rank, so column 11 reaches it as 1.
void Table(std::ostringstream& out, const std::string& name, const std::string& comment, int rowLo, int rowHi,
           int colLo, int colHi, auto&& cell, const std::string& indent = "") {
  out << "\n" << indent << "// " << comment << "\n" << indent << "//        ";
  for (int c = colLo; c <= colHi; ++c) out << "  " << (c == 11 ? "A" : c == 10 ? "T" : std::to_string(c)) << "       ";
  out << "\n" << indent << "DEFTBL " << name << " (\n";
  for (int r = rowLo; r <= rowHi; ++r) {
    out << indent << "          ";
    for (int c = colLo; c <= colHi; ++c) {
      std::string w = cell(r, RankOfColumn(c));
      // Commas separate the cells across row ends too; just the last cell of the last row goes
      // without.
      if (!(r == rowHi && c == colHi)) w += ",";
      // Pads to ten characters to keep the columns aligned: "NEVER," gets four spaces, while a
      // word of ten or more still gets one.
      out << w << std::string(w.size() < 10 ? 10 - w.size() : 1, ' ');
    }
    out << "// " << r << "\n";
  }
  out << indent << "          )\n";
}

}  // namespace

std::string IndexTablesText(const std::vector<IndexResult>& results, const BasicStrategy& b, const ExactRules& rules,
                            const std::vector<std::string>& header) {
  const Entries e(results);
  std::ostringstream out;
  for (const std::string& line : header) out << "// " << line << "\n";
  out << "// Rules: " << DescribeRules(rules) << ".\n"
      << "//\n"
      << "// Every number is a count the play is made at or above; ALWAYS (-99) means at every count and\n"
      << "// NEVER (99) at none. Three cells compare the other way round (the play is made at or below\n"
      << "// the entry): 8,8 against 9 and ten and 3,3 against 7 in the splitting table, and hard 17\n"
      << "// against an ace in the surrender table; they take ALWAYS_R and NEVER_R. A cell without an\n"
      << "// index in the counts of the run keeps the basic play.\n"
      << "// Columns are the dealer's up card 2, 3, 4, 5, 6, 7, 8, 9, ten, ace.\n\n";
  // Without an insurance result the entry stays 99.
  int insurance = kNever;
  for (const IndexResult& r : results)
    if (r.cell.table == IndexTable::kInsurance) insurance = r.entry;
  out << "// Insure when the count is at or above this.\nINSURANCE = " << insurance << ";\n\n"
      << "ALWAYS = -99;\nNEVER = 99;\nALWAYS_R = 99;\nNEVER_R = -99;\n";
  Table(out, "HHT", "Hard standing (rows: hard 12 to 17). Totals of 11 or less always hit, 18 or more stand.", 12,
        17, 2, 11,
        [&](int t, int u) { return Word(e.Get(IndexTable::kHardStand, t, u, b.hardStand[t][u], false), false); });
  Table(out, "HDT", "Hard doubling (rows: hard 7 to 11).", 7, 11, 2, 11, [&](int t, int u) {
    // A total the rules bar from doubling is NEVER, whatever the results or basic strategy hold
    // for it.
    if (!rules.hardDouble[t]) return std::string("NEVER");
    return Word(e.Get(IndexTable::kHardDouble, t, u, b.hardDouble[t][u], false), false);
  });
  out << "\n// Soft 18 standing (one row).\nDEFTBL SHT ( ";
  for (int c = 2; c <= 11; ++c) {
    const int u = RankOfColumn(c);
    out << Word(e.Get(IndexTable::kSoftStand, 18, u, b.soft18Stand[u], false), false) << (c < 11 ? ", " : " )\n");
  }
  Table(out, "SDT", "Soft doubling (rows: soft 13 to 21; up cards 2 to 8).", 13, 21, 2, 8, [&](int t, int u) {
    if (!rules.softDouble || t == 21) return std::string("NEVER");
    return Word(e.Get(IndexTable::kSoftDouble, t, u, b.softDouble[t][u], false), false);
  });
  Table(out, "SPT", "Splitting (rows: the pair 2,2 to A,A).", 2, 11, 2, 11, [&](int c, int u) {
    // Row 11 stands for the aces, stored under rank 1; the other rows are their own rank.
    const int p = c == 11 ? kAce : c;
    const bool rev = (p == 8 && (u == 9 || u == kTen)) || (p == 3 && u == 7);
    return Word(e.Get(IndexTable::kSplit, p, u, b.split[p][u], rev), rev);
  });
  const bool any = rules.lateSurrender || rules.earlySurrender || rules.earlySurrenderVsTen;
  if (any) {
    out << "\nIF ( SURRENDER )\n"
        << "  // 8,8 against a ten is split, not surrendered, unless basic strategy surrenders it.\n"
        << "  SU8810 = " << (b.surrender88[kTen] ? -99 : 98) << ";\n";
    auto cell = [&](int t, int u) {
      const bool rev = t == 17 && u == kAce;
      // Where the rules give no surrender the entry must never be met: -99 for the reversed cell,
      // written NEVER_R, and 99 elsewhere.
      if (SurrenderAgainst(rules, u) == SurrenderKind::kNone) return Word(rev ? kAlways : kNever, rev);
      return Word(e.Get(IndexTable::kSurrender, t, u, b.surrender[t][u], rev), rev);
    };
    Table(out, "LST", "Surrender (rows: hard 12 to 17; up cards 7 to ace).", 12, 17, 7, 11, cell, "  ");
    // Just the ten column carries entries here, the same ones as in LST; the other columns are
    // filled with NEVER, or NEVER_R for 17 against an ace.
    if (rules.earlySurrenderVsTen)
      Table(out, "E10ST", "Surrender against a ten before the peek (rows: hard 12 to 17; up cards 7 to ace).", 12,
            17, 7, 11, [&](int t, int u) { return u == kTen ? cell(t, u) : Word(t == 17 && u == kAce ? kAlways : kNever, t == 17 && u == kAce); },
            "  ");
    out << "ENDIF\n";
  }
  return out.str();
}
