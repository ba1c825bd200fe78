// The additional statistics of the report: play by adjusted count, insurance and over/under 13 by
// true count, and the percentages over the whole simulation.
#pragma once
#include <string>

#include "core/types.h"

void WriteAdditionalStatistics();
void WriteOverallPercentages();
// A blank, then count / total x 100 with 3 decimals (a blank first when below 10); " 0.000" when the
// total is not above 0.
void WritePercentCell(Counter count, Real total);
std::string PercentCellText(Counter count, Real total);

// The count value column of the additional, insurance, over/under and correlation tables.
std::string CountValueColumn(int k);
// The count indexes acMult x low to acMult x high, kept within the per-count tables.
int TableFirst(int low);
int TableLast(int high);
