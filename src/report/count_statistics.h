// The first results section of the report: the results banner, the count statistics table and the
// main statistics.
#pragma once
#include "core/types.h"

void WriteCountStatistics();
void WriteMainStatistics();

// Root-mean-square initial stake per round played, in sub-units.
Real RmsStake();
// Total wagered in sub-units: every bet placed, side bets included, times its initial stake.
Real TotalWagered();
// The variance of a round's result in units of RMS squared, as the last count statistics table
// summed it.
Real VarPerRound();
// Net result of all sessions in sub-units.
Real SessionsNet();
