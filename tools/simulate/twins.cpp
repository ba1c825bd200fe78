/*
 * Decides whether a results twin can be used and turns a report's twin into printed figures.
 * Loading goes from raw text to JSON to a check of its contents and stops at the first step that
 * fails. Printing takes the same steps on the twin beside a report, but carries on when only the
 * check fails.
 */
#include "twins.h"

#include <cstdio>
#include <filesystem>

#include "results/ramp_block.h"
#include "results/results_twin.h"
#include "results/twin_figures.h"
#include "text_width.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

bool LoadTwin(const std::string& path, Json& twin, std::string& problem) {
  bool ok = true;
  const std::string text = ReadWholeFile(path, ok);
  if (!ok) {
    problem = "cannot read " + path;
    return false;
  }
  std::string wrong = ParseTwinJson(text, twin);
  // This exact text from ParseTwinJson selects the shorter message, so the two must change
  // together.
  if (wrong == "it is not JSON") {
    problem = path + " is not JSON";
    return false;
  }
  if (wrong.empty()) wrong = CheckTwin(twin);
  if (!wrong.empty()) {
    problem = path + ": " + wrong;
    return false;
  }
  return true;
}

// A value of another type counts as missing, so the conversion cannot throw.
std::string TextOf(const Json& j, const char* key) {
  const Json& v = Member(j, key);
  return v.is_string() ? v.get<std::string>() : "";
}

bool IsResultsTwinFile(const std::string& name) {
  auto ends = [&name](const std::string& tail) {
    // The strict comparison leaves out a name that is nothing but the ending, such as ".json".
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  return ends(".json") || ends(".counts.csv") || ends(".html") || ends(".svg") || ends(".png");
}

bool PrintPerformanceOfReport(const std::string& reportPath, const std::string& reportShown,
                              const FigureOptions& figures) {
  bool ok = true;
  const std::string text = ReadWholeFile(JsonTwinPath(reportPath), ok);
  Json twin;
  if (ok) ok = ParseTwinJson(text, twin).empty();
  std::error_code ec;
  // The CSV twin is only looked for, not read: the figures come from the JSON.
  if (!ok || !twin.is_object() || !fs::is_regular_file(CsvTwinPath(reportPath), ec)) {
    std::fprintf(stderr, "simulate: the report %s was written, but its results twins %s and %s could not both be "
                 "written\n", reportShown.c_str(), JsonTwinPath(reportShown).c_str(), CsvTwinPath(reportShown).c_str());
    return false;
  }
  // A run without rounds has no figures, and the block says so.
  const bool figuresThere = CheckTwin(twin).empty();
  std::fputs(WithinWidth(PerformanceText(figuresThere ? PerformanceOfTwin(twin, figures.decisions) : Json())).c_str(),
             stdout);
  if (figuresThere) std::fputs(RampBlockText(RampBlockOfTwin(twin, figures.decisions)).c_str(), stdout);
  return true;
}
