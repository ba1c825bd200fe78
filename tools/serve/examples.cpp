/*
 * Lists the input files that the page can offer and fetches one of them by name. ListExamples
 * gathers names through NamesOf and reads titles or counting systems out of the texts; ExampleText
 * later resolves a chosen name again, with no list kept between the two calls. The directories are
 * read afresh each time, so a tables file added to the reports directory shows up in the next
 * list.
 */
#include "examples.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "common/settings_text.h"
#include "served_files.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

bool EndsWith(const std::string& name, const std::string& tail) {
  // The name must be longer than the tail, so a file called just ".tbl" does not count.
  return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The plain file names of dir ending in tail, in name order.
std::vector<std::string> NamesOf(const std::string& dir, const std::string& tail) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code given, a directory that cannot be opened yields an empty list instead of a
  // throw.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (IsPlainName(name) && EndsWith(name, tail) && !ResolveInside(dir, name).empty()) names.push_back(name);
  }
  // Directory iteration has no defined order.
  std::sort(names.begin(), names.end());
  return names;
}

// The first line of a file's leading comment, without its "#".
std::string TitleOf(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line.rfind('#', 0) != 0) return "";
  // Skips repeated "#" and spaces: "## Six decks" gives "Six decks", and a line of only "#" gives
  // an empty title.
  const std::size_t start = line.find_first_not_of("# ");
  return start == std::string::npos ? "" : line.substr(start);
}

// The names of the counting systems of a counting-systems text: the first word of each line that
// is not a note.
std::vector<std::string> SystemsOf(const std::string& text) {
  std::vector<std::string> systems;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    // A system's line must also hold a "(": "HILO (1 2)" gives HILO, while "; HILO (1 2)" and a
    // line without the bracket are passed over.
    if (words >> name && name[0] != ';' && line.find('(') != std::string::npos) systems.push_back(name);
  }
  return systems;
}

}  // namespace

Json ListExamples(const std::string& examplesDir, const std::string& reportsDir) {
  Json j;
  bool ok = true;
  j["settings"] = Json::array();
  for (const std::string& name : NamesOf(examplesDir, ".settings"))
    j["settings"].push_back({{"name", name}, {"title", TitleOf(ReadWholeFile(JoinPath(examplesDir, name), ok))}});
  j["tables"] = Json::array();
  for (const std::string& name : NamesOf(examplesDir, ".tbl")) j["tables"].push_back({{"name", name}, {"source", "examples"}});
  for (const std::string& name : NamesOf(reportsDir, ".tbl")) j["tables"].push_back({{"name", name}, {"source", "reports"}});
  j["counts"] = Json::array();
  for (const std::string& name : NamesOf(examplesDir, ".DAT"))
    j["counts"].push_back({{"name", name}, {"systems", SystemsOf(ReadWholeFile(JoinPath(examplesDir, name), ok))}});
  j["ini"] = NamesOf(examplesDir, ".ini");
  j["defaults"] = kDefaultSettingsText;
  return j;
}

std::string ExampleText(const std::string& examplesDir, const std::string& reportsDir, const std::string& name,
                        bool& ok) {
  std::string path = ResolveInside(examplesDir, name);
  // Only tables fall back to the reports directory. When both directories hold the same name, the
  // examples' file is the one returned.
  if (path.empty() && EndsWith(name, ".tbl")) path = ResolveInside(reportsDir, name);
  ok = !path.empty();
  // ok is set again by the read, so a file that resolves but cannot be read is reported too.
  return ok ? ReadWholeFile(path, ok) : "";
}
