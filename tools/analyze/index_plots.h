// analyze indexes --plot DIR: for each index, the value of both plays against the count with error
// bars and the crossing marked, drawn by gnuplot as a PNG beside its data and script.
#pragma once
#include <string>
#include <vector>

#include "indexes/index_run.h"

bool WriteIndexPlots(const std::string& dir, const std::vector<const IndexResult*>& results, std::string& error);
