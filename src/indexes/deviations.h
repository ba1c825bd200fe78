// The deviations from basic strategy the playing tables can express, one per table cell: which
// table and row, the up card, the play the cell makes at or past its entry (the table's play) and
// the play otherwise, and how the cell compares the count.
#pragma once
#include <string>
#include <vector>

#include "exact/analysis.h"

enum class IndexTable { kHardStand, kSoftStand, kHardDouble, kSoftDouble, kSplit, kSurrender, kInsurance };

struct Deviation {
  IndexTable table = IndexTable::kHardStand;
  int row = 0;        // hard or soft total, the pair's rank (1 ace .. 10), or 0 for insurance
  int up = 0;         // 1 ace .. 10 ten
  bool reversed = false;  // the cell makes its play at or below its entry
  bool basicPlays = false;  // basic strategy makes the table's play

  std::string Hand() const;     // "16", "A7", "TT", "insurance"
  std::string Up() const;       // "2".."9", "T", "A"
  char TablePlay() const;       // S, D, P, R or I: the play the cell makes
  char OtherPlay(const BasicStrategy& basic, const ExactRules& rules) const;  // the play otherwise
  std::string Name() const;     // "16vT", "15vT surrender", "insurance"
};

// Every cell the rules let the tables use, in table order: hard standing 12..17, soft 18, hard
// doubling on the totals the rules allow, soft doubling against 2..8, each pair, surrender of hard
// 12..17 where the rules allow it, and insurance.
std::vector<Deviation> AllDeviations(const ExactRules& rules, const BasicStrategy& basic);

// The eighteen most valuable plays and the four surrender plays, in their usual order.
std::vector<Deviation> Illustrious18(const ExactRules& rules, const BasicStrategy& basic);
std::vector<Deviation> Fab4(const ExactRules& rules, const BasicStrategy& basic);

// The deviations of a list of i18, fab4, insurance and hands against up cards (16vT, TTv5, A7v2),
// each taken once, in the order given. A word that names nothing the rules allow gives false with a
// message naming it.
bool SelectDeviations(const std::string& list, const ExactRules& rules, const BasicStrategy& basic,
                      std::vector<Deviation>& out, std::string& error);

std::string RankName(int rank);  // "A", "2".."9", "T"
