// simulate compare A.json B.json [...]: the inputs in which the runs differ, then their main
// figures side by side with each run's difference from the first, its standard error and z.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// The comparison of twins (the first is the reference), as JSON: "files", "inputsThatDiffer"
// (each input whose value is not the same in every twin, with the values) and "figures" (each
// figure's values and standard errors, and for every twin after the first its difference from
// the first, the standard error of the difference, z, and whether |z| is above 3). The standard
// error of a difference is that of independent runs, sqrt(se1^2 + se2^2): runs with common random
// numbers differ by less, so it errs on the safe side.
nlohmann::ordered_json CompareTwins(const std::vector<nlohmann::ordered_json>& twins,
                                    const std::vector<std::string>& files);
// The comparison as text for the terminal.
std::string ComparisonText(const nlohmann::ordered_json& comparison);

// args without the word compare; the exit status.
int CompareCommand(const std::vector<std::string>& args, const char* argv0);
