// The basic strategy written out: as a playing-tables file the engine compiles, and as the usual
// chart (H hit, S stand, D double else hit, Ds double else stand, P split, R surrender).
#pragma once
#include <string>

#include "exact/analysis.h"

// The tables HHT, HDT, SHT, SDT, SPT and the surrender table the rules use, entries -99 (always)
// and 99 (never), reversed in the cells the engine compares the other way round.
std::string StrategyTablesText(const BasicStrategy& s, const ExactRules& rules);

// The chart's code for a starting hand (c1, c2 ranks 1..10) against an up card.
std::string ChartCode(const BasicStrategy& s, const ExactRules& rules, int c1, int c2, int up);

// Hard 5..17, soft A,2..A,9 and the pairs, by up card 2..9, ten, ace.
std::string StrategyChart(const BasicStrategy& s, const ExactRules& rules);

// A play in words: "stand", "hit", "double", "split", "surrender".
std::string PlayName(Action a);
// One sentence on a play better than the strategy's that the playing tables cannot express, for the
// chart and the tables file.
std::string UnwrittenPlayText(const UnwrittenPlay& p);
