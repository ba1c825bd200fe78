// The playing-tables text of a run's entries: each generated entry in its cell, basic strategy's
// ALWAYS and NEVER elsewhere, the reversed cells' words, insurance and the surrender block.
#include <gtest/gtest.h>

#include <sstream>

#include "exact/analysis.h"
#include "exact/dealer.h"
#include "indexes/index_tables.h"

namespace {

constexpr int kAce = 1, kTen = 10;

ExactRules SixDecksLateSurrender() {
  ExactRules r;
  r.decks = 6;
  for (int t = 4; t <= 21; ++t) r.hardDouble[t] = true;
  r.lateSurrender = true;
  return r;
}

IndexResult Entry(IndexTable t, int row, int up, int entry, bool reversed = false) {
  IndexResult r;
  r.cell.table = t;
  r.cell.row = row;
  r.cell.up = up;
  r.cell.reversed = reversed;
  r.entry = entry;
  return r;
}

// The words of the row of a table that ends with the comment "// row".
std::vector<std::string> Row(const std::string& text, const std::string& table, int row) {
  const auto at = text.find("DEFTBL " + table + " (");
  std::istringstream lines(text.substr(at));
  std::string line;
  while (std::getline(lines, line)) {
    const auto c = line.find("// " + std::to_string(row));
    if (c == std::string::npos || c + 3 + std::to_string(row).size() != line.size()) continue;
    std::string cells = line.substr(0, c);
    for (char& ch : cells)
      if (ch == ',') ch = ' ';
    std::istringstream in(cells);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
  }
  return {};
}

TEST(IndexTables, EntriesInTheirCells) {
  const ExactRules rules = SixDecksLateSurrender();
  const DealerTable dealer(false);
  Analyzer a(rules, dealer);
  a.ChooseStrategy();
  const BasicStrategy& b = a.Strategy();
  const std::vector<IndexResult> results = {
      Entry(IndexTable::kHardStand, 16, kTen, 0), Entry(IndexTable::kHardStand, 12, 4, -1),
      Entry(IndexTable::kSplit, 10, 5, 5),       Entry(IndexTable::kInsurance, 0, kAce, 3),
      Entry(IndexTable::kSurrender, 15, 9, 2),   Entry(IndexTable::kSplit, 8, kTen, 99, true)};
  const std::string text = IndexTablesText(results, b, rules, {"Made by: a test"});
  EXPECT_EQ(text.rfind("// Made by: a test\n", 0), 0u);
  EXPECT_NE(text.find("INSURANCE = 3;"), std::string::npos);
  // Columns 2..9, T, A. Hard 16 stands on 2..6 by basic strategy and at 0 against a ten.
  EXPECT_EQ(Row(text, "HHT", 16), (std::vector<std::string>{"ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "ALWAYS", "NEVER",
                                                            "NEVER", "NEVER", "0", "NEVER"}));
  EXPECT_EQ(Row(text, "HHT", 12)[2], "-1");
  EXPECT_EQ(Row(text, "SPT", 10)[3], "5");
  // 8,8 against 9 and ten compare the other way round: splitting at every count is ALWAYS_R.
  EXPECT_EQ(Row(text, "SPT", 8)[7], "ALWAYS_R");
  EXPECT_EQ(Row(text, "SPT", 8)[8], "ALWAYS_R");
  // Surrender, columns 7..A: 15 against a 9 at 2, 16 against 9, ten and ace always (basic strategy).
  EXPECT_EQ(Row(text, "LST", 15)[2], "2");
  EXPECT_EQ(Row(text, "LST", 16), (std::vector<std::string>{"NEVER", "NEVER", "ALWAYS", "ALWAYS", "ALWAYS"}));
  EXPECT_NE(text.find("IF ( SURRENDER )"), std::string::npos);
  EXPECT_NE(text.find("SU8810 = 98;"), std::string::npos);
}

}  // namespace
