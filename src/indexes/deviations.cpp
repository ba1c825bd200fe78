/*
 * Lists the playing-table cells that can deviate from basic strategy and turns words such as
 * "16vT" into them. Cell fills one Deviation from the strategy, Allowed drops those the rules
 * exclude, and AllDeviations runs both over fixed ranges of rows and up cards. SelectDeviations
 * matches hands against that full list, so a hand outside it is refused. The word i18 leads back
 * into SelectDeviations, but with a list of plain hands, so the recursion ends after one level.
 */
#include "indexes/deviations.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

constexpr int kAce = 1, kTen = 10;

// The row means a different thing in each table: a hard or soft total, a pair's rank, or nothing
// for insurance. The caller must pass a row that fits the table, since it indexes the strategy
// arrays directly.
Deviation Cell(IndexTable t, int row, int up, const BasicStrategy& b) {
  Deviation d;
  d.table = t;
  d.row = row;
  d.up = up;
  switch (t) {
    case IndexTable::kHardStand: d.basicPlays = b.hardStand[row][up]; break;
    // The strategy holds this play by up card alone, so the row is not looked at; the only soft
    // standing row built here is 18.
    case IndexTable::kSoftStand: d.basicPlays = b.soft18Stand[up]; break;
    case IndexTable::kHardDouble: d.basicPlays = b.hardDouble[row][up]; break;
    case IndexTable::kSoftDouble: d.basicPlays = b.softDouble[row][up]; break;
    case IndexTable::kSplit:
      d.basicPlays = b.split[row][up];
      // These few cells compare the count the other way round: 8,8 against 9 or ten, 3,3 against
      // 7, and surrender of 17 against an ace. The flag has to agree with the cells the engine
      // reverses, or an index would be applied on the wrong side.
      d.reversed = (row == 8 && (up == 9 || up == kTen)) || (row == 3 && up == 7);
      break;
    case IndexTable::kSurrender:
      d.basicPlays = b.surrender[row][up];
      d.reversed = row == 17 && up == kAce;
      break;
    case IndexTable::kInsurance: d.basicPlays = false; break;
  }
  return d;
}

bool SurrenderOffered(const ExactRules& rules, int up) { return SurrenderAgainst(rules, up) != SurrenderKind::kNone; }

// Whether the rules let the tables use the cell at all.
bool Allowed(const Deviation& d, const ExactRules& rules) {
  switch (d.table) {
    case IndexTable::kHardDouble: return rules.hardDouble[d.row];
    case IndexTable::kSoftDouble: return rules.softDouble && d.up >= 2 && d.up <= 8;
    case IndexTable::kSurrender: return SurrenderOffered(rules, d.up);
    case IndexTable::kSplit:
      // Tens lose their split cells only when unlike tens may not be split and the chance of like
      // tens is zero as well.
      if (d.row == kTen && rules.noSplitDifferentTens && rules.tensSameProb <= 0) return false;
      return true;
    default: return true;
  }
}

std::string Upper(std::string s) {
  // The cast matters because toupper is undefined for a negative char, which a byte outside ASCII
  // can be.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Expects upper case and returns 0 for anything that is not a rank, which callers use as the
// failure value.
int ParseRank(char c) {
  if (c == 'A') return kAce;
  if (c == 'T') return kTen;
  if (c >= '2' && c <= '9') return c - '0';
  return 0;
}

// A hand as the charts write it: "16" hard, "A7" soft, "TT" a pair; false when it names none.
bool ParseHand(const std::string& h, int& hard, int& soft, int& pair) {
  hard = soft = pair = 0;
  // Pairs are tried first, so "22" is two twos and not a total. "11" falls through, because '1' is
  // no rank, and is read below as hard 11.
  if (h.size() == 2 && h[0] == h[1] && ParseRank(h[0]) != 0) {
    pair = ParseRank(h[0]);
    return true;
  }
  if (h.size() == 2 && h[0] == 'A' && h[1] >= '2' && h[1] <= '9') {
    // The ace counts 11, so "A7" becomes row 18. "AT" is not accepted as a soft hand.
    soft = 11 + (h[1] - '0');
    return true;
  }
  if (!h.empty() && h.size() <= 2 && std::all_of(h.begin(), h.end(), [](char c) { return std::isdigit(c); })) {
    // At most two digits get here, so stoi can neither throw nor overflow.
    hard = std::stoi(h);
    return hard >= 4 && hard <= 21;
  }
  return false;
}

// Table, row and up card together identify a cell. A repeat is dropped and the first one keeps its
// place, which preserves the order the user gave.
void AddOnce(std::vector<Deviation>& out, const Deviation& d) {
  for (const Deviation& e : out)
    if (e.table == d.table && e.row == d.row && e.up == d.up) return;
  out.push_back(d);
}

}  // namespace

std::string RankName(int rank) { return rank == kAce ? "A" : rank == kTen ? "T" : std::to_string(rank); }

std::string Deviation::Hand() const {
  switch (table) {
    case IndexTable::kSoftStand:
    case IndexTable::kSoftDouble: return "A" + std::to_string(row - 11);
    case IndexTable::kSplit: return RankName(row) + RankName(row);
    case IndexTable::kInsurance: return "insurance";
    default: return std::to_string(row);
  }
}

std::string Deviation::Up() const { return RankName(up); }

char Deviation::TablePlay() const {
  switch (table) {
    case IndexTable::kHardStand:
    case IndexTable::kSoftStand: return 'S';
    case IndexTable::kHardDouble:
    case IndexTable::kSoftDouble: return 'D';
    case IndexTable::kSplit: return 'P';
    case IndexTable::kSurrender: return 'R';
    case IndexTable::kInsurance: return 'I';
  }
  return '?';
}

// Names the play made when the cell does not act. For doubling cells it is the strategy's hit or
// stand, leaving the double itself out.
char Deviation::OtherPlay(const BasicStrategy& b, const ExactRules& rules) const {
  switch (table) {
    case IndexTable::kHardStand:
    case IndexTable::kSoftStand: return 'H';
    case IndexTable::kHardDouble: return StrategyHits(b, row, false, up) ? 'H' : 'S';
    case IndexTable::kSoftDouble: return StrategyHits(b, row, true, up) ? 'H' : 'S';
    case IndexTable::kSplit: {
      // Aces have to be handled before the total is formed, since 2 * row would make them a hard
      // 2.
      if (row == kAce) return 'H';
      const int t = 2 * row;
      // A pair left unsplit is played as its hard total: 5,5 becomes 10 and may be doubled where
      // both the rules and the strategy say so.
      if (t >= 7 && t <= 11 && rules.hardDouble[t] && b.hardDouble[t][up]) return 'D';
      return StrategyHits(b, t, false, up) ? 'H' : 'S';
    }
    case IndexTable::kSurrender: {
      // The best other play of the total's commonest hand: a ten and the rest where it can be.
      const int other = row - kTen >= 2 ? row - kTen : row / 2;
      if (other * 2 == row && b.split[other][up]) return 'P';
      if (row >= 7 && row <= 11 && rules.hardDouble[row] && b.hardDouble[row][up]) return 'D';
      return StrategyHits(b, row, false, up) ? 'H' : 'S';
    }
    case IndexTable::kInsurance: return '-';
  }
  return '?';
}

std::string Deviation::Name() const {
  if (table == IndexTable::kInsurance) return "insurance";
  std::string n = Hand() + "v" + Up();
  if (table == IndexTable::kSurrender) n += " surrender";
  if (table == IndexTable::kHardDouble || table == IndexTable::kSoftDouble) n += " double";
  if (table == IndexTable::kSplit) n += " split";
  return n;
}

std::vector<Deviation> AllDeviations(const ExactRules& rules, const BasicStrategy& b) {
  std::vector<Deviation> all;
  // Cells the rules exclude are skipped silently, so the list's length depends on the rules.
  auto add = [&](IndexTable t, int row, int up) {
    const Deviation d = Cell(t, row, up, b);
    if (Allowed(d, rules)) all.push_back(d);
  };
  const int ups[10] = {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce};
  for (int t = 12; t <= 17; ++t)
    for (int u : ups) add(IndexTable::kHardStand, t, u);
  for (int u : ups) add(IndexTable::kSoftStand, 18, u);
  for (int t = 7; t <= 11; ++t)
    for (int u : ups) add(IndexTable::kHardDouble, t, u);
  for (int t = 13; t <= 20; ++t)
    for (int u = 2; u <= 8; ++u) add(IndexTable::kSoftDouble, t, u);
  for (int p : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce})
    for (int u : ups) add(IndexTable::kSplit, p, u);
  for (int t = 12; t <= 17; ++t)
    for (int u : {7, 8, 9, kTen, kAce}) add(IndexTable::kSurrender, t, u);
  // Insurance has no row, so it carries 0, and its up card is always the ace.
  add(IndexTable::kInsurance, 0, kAce);
  return all;
}

std::vector<Deviation> Illustrious18(const ExactRules& rules, const BasicStrategy& b) {
  std::vector<Deviation> v;
  std::string error;
  // Hands are looked up by name, so 16vT and 16v9 can bring surrender cells along just as 15vT
  // does; the erase below removes them all.
  SelectDeviations("insurance,16vT,15vT,TTv5,TTv6,10vT,12v3,12v2,11vA,9v2,10vA,9v7,16v9,13v2,12v4,12v5,12v6,13v3",
                   rules, b, v, error);
  // 15 against a ten names its surrender too: the eighteen keep the standing.
  v.erase(std::remove_if(v.begin(), v.end(), [](const Deviation& d) { return d.table == IndexTable::kSurrender; }),
          v.end());
  return v;
}

std::vector<Deviation> Fab4(const ExactRules& rules, const BasicStrategy& b) {
  std::vector<Deviation> v;
  // Builds the cells directly instead of parsing names, because "15vT" would also select the
  // standing cell. The result is empty when surrender is not offered against a ten, 9 or ace.
  for (auto [t, u] : {std::pair{14, kTen}, {15, kTen}, {15, 9}, {15, kAce}}) {
    const Deviation d = Cell(IndexTable::kSurrender, t, u, b);
    if (Allowed(d, rules)) v.push_back(d);
  }
  return v;
}

// Adds to out without clearing it. On failure it stops at the first bad word, and the cells of
// earlier words stay in out, so a caller should not use the list after false.
bool SelectDeviations(const std::string& list, const ExactRules& rules, const BasicStrategy& b,
                      std::vector<Deviation>& out, std::string& error) {
  std::string text = list;
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream words(text);
  std::string w;
  const std::vector<Deviation> all = AllDeviations(rules, b);
  while (words >> w) {
    // Matching ignores case, while the messages quote the word as it was typed.
    const std::string u = Upper(w);
    if (u == "I18") {
      for (const Deviation& d : Illustrious18(rules, b)) AddOnce(out, d);
      continue;
    }
    if (u == "FAB4") {
      const std::vector<Deviation> f = Fab4(rules, b);
      if (f.empty()) {
        error = "--plays " + w + ": the rules allow no surrender";
        return false;
      }
      for (const Deviation& d : f) AddOnce(out, d);
      continue;
    }
    if (u == "INSURANCE") {
      for (const Deviation& d : all)
        if (d.table == IndexTable::kInsurance) AddOnce(out, d);
      continue;
    }
    const auto v = u.find('V');
    int hard = 0, soft = 0, pair = 0;
    // The up card must be exactly one character after the V. "16VT" has V at 2 and length 4, so T
    // is read; "16V10" is too long and gives 0, which is refused.
    const int up = v != std::string::npos && v + 2 == u.size() ? ParseRank(u[v + 1]) : 0;
    if (v == std::string::npos || up == 0 || !ParseHand(u.substr(0, v), hard, soft, pair)) {
      error = "--plays " + w + ": not i18, fab4, insurance or a hand against an up card (16vT, A7v2, TTv5)";
      return false;
    }
    bool found = false;
    for (const Deviation& d : all) {
      // One word can select several cells: "16vT" takes standing and, where allowed, surrender;
      // "A7v2" takes soft standing and soft doubling. The table is checked along with the row
      // because row 8 is a hard total in one table and a pair of eights in another.
      const bool hardRow = hard != 0 && d.row == hard &&
                           (d.table == IndexTable::kHardStand || d.table == IndexTable::kHardDouble ||
                            d.table == IndexTable::kSurrender);
      const bool softRow = soft != 0 && d.row == soft &&
                           (d.table == IndexTable::kSoftStand || d.table == IndexTable::kSoftDouble);
      const bool pairRow = pair != 0 && d.row == pair && d.table == IndexTable::kSplit;
      if ((hardRow || softRow || pairRow) && d.up == up) {
        AddOnce(out, d);
        // Set even when AddOnce drops a repeat, so naming a hand twice is not an error.
        found = true;
      }
    }
    // Reached by hands that parse but have no cell, such as 5vT, or whose cells the rules exclude.
    if (!found) {
      error = "--plays " + w + ": the playing tables hold no deviation for this hand against this up card under "
              "these rules";
      return false;
    }
  }
  // An empty list, or one of commas and spaces only, runs no pass of the loop and is caught here.
  if (out.empty()) {
    error = "--plays: no deviation named";
    return false;
  }
  return true;
}
