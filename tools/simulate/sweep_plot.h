// The plot of a sweep: one figure against the first varied field, one line per value of the
// second, drawn by gnuplot as SVG and PNG beside sweep.csv.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Draws figure of the rows into outAbs/sweep.FIGURE.svg and .png (named under outShown in the
// message); an empty text when drawn, otherwise what is wrong (gnuplot missing or failing).
std::string PlotSweep(const std::vector<std::string>& fieldNames, const nlohmann::ordered_json& rows,
                      const std::string& figure, const std::string& outAbs, const std::string& outShown);
