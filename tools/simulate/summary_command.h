// simulate summary: the PERFORMANCE block and the optimal bets of a run printed again from its
// JSON twin, for another unit, bank, spread or risk.
#pragma once
#include <string>
#include <vector>

// simulate summary FILE.json [figure options]; args without the word summary. The exit status.
int SummaryCommand(const std::vector<std::string>& args, const char* argv0);
