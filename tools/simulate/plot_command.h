// simulate plot: SVG and PNG plots of a run's JSON twin drawn by gnuplot, and one self-contained
// HTML page with the run's inputs, main statistics, PERFORMANCE block and the plots inline.
#pragma once
#include <string>
#include <vector>

// simulate plot FILE.json [--out DIR] [figure options]; args without the word plot. The exit
// status.
int PlotCommand(const std::vector<std::string>& args, const char* argv0);
