// The indexes as a playing-tables file the engine compiles: the tables HHT, SHT, HDT, SDT, SPT and,
// when the rules allow surrender, LST and E10ST under IF ( SURRENDER ), with INSURANCE, the same
// variables as the bundled Hi-Lo tables. Every entry is an integer count compared as the engine
// compares it (the play at or above the entry; at or below in the three reversed cells); a cell
// without an index keeps basic strategy's ALWAYS or NEVER.
#pragma once
#include <string>
#include <vector>

#include "exact/analysis.h"
#include "indexes/index_run.h"

// header: comment lines (without "//") put at the top, such as the command that made the file.
std::string IndexTablesText(const std::vector<IndexResult>& results, const BasicStrategy& basic,
                            const ExactRules& rules, const std::vector<std::string>& header);
