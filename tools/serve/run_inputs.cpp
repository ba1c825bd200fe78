/*
 * Turns the JSON body of a request into a RunDraft, then the draft into input files and the
 * arguments of a run. ReadRunDraft comes first and stops at the first fault. StageRunInputs writes
 * the draft's texts into the job's directory, has them checked there and collects every error
 * found. The checks speak of files in that directory, so FaultOfMessage rewrites their messages in
 * terms of the request's keys before they are handed back.
 */
#include "run_inputs.h"

#include <mutex>
#include <regex>
#include <sstream>

#include "common/settings_text.h"
#include "served_files.h"
#include "simulate/options.h"
#include "simulate/settings_input.h"
#include "simulate/work_dir.h"

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kSettingsFile = "game.settings";
// The counts are written under this name whatever file the request named; FaultOfMessage relies on
// the same name to recognize the path in a message.
constexpr const char* kCountsFile = "COUNTS.DAT";

InputFault Fault(std::string error, std::string field, int line = 0) { return {std::move(error), std::move(field), line}; }

// A named input file of the examples, or else of the reports directory; empty when there is none.
std::string FindNamedInput(const InputDirs& dirs, const std::string& name) {
  std::string path = ResolveInside(dirs.examples, name);
  if (path.empty()) path = ResolveInside(dirs.reports, name);
  return path;
}

// A named input file's text into text; false with the fault of key otherwise.
bool ReadNamedInput(const InputDirs& dirs, const std::string& name, const char* key, std::string& text,
                    InputFault& fault) {
  // Tested before any lookup, so that text with a path in it never reaches the directories.
  if (!IsPlainName(name)) {
    fault = Fault(std::string(key) + ": \"" + name + "\" is not a plain file name of the examples or the reports " +
                      "directory (letters, digits, '.', '_' and '-'; no path)",
                  key);
    return false;
  }
  const std::string path = FindNamedInput(dirs, name);
  // A name that is not found and a file that cannot be read end in the same fault.
  bool ok = !path.empty();
  if (ok) text = ReadWholeFile(path, ok);
  if (!ok) fault = Fault(std::string(key) + ": there is no file " + name + " in the examples or the reports directory", key);
  return ok;
}

bool ReadIni(const Json& ini, RunDraft& draft, InputFault& fault) {
  // A missing "ini" arrives here as null and means no variables.
  if (ini.is_null()) return true;
  if (!ini.is_object()) {
    fault = Fault("ini: must be an object of logical variables, {\"H17\": false, ...}", "ini");
    return false;
  }
  for (const auto& [name, value] : ini.items()) {
    if (!value.is_boolean()) {
      fault = Fault("ini: " + name + " must be true or false", "ini");
      return false;
    }
    if (const std::string problem = CheckVariableName(name); !problem.empty()) {
      fault = Fault("ini: " + problem, "ini");
      return false;
    }
    // Pairs read before a fault stay in the draft, so a draft must not be used after false.
    draft.ini.emplace_back(name, value.get<bool>());
  }
  return true;
}

// The settings field a fault of the checks names: the field of its line, or the name the message
// starts with ("settings: decks = 20 (the default): ..."), or none.
std::string FieldOfFault(const std::string& settingsText, int line, const std::string& rest) {
  if (line > 0) {
    std::istringstream lines(settingsText);
    std::string text;
    for (int n = 1; n <= line && std::getline(lines, text); ++n) {
    }
    if (std::string name = SettingsLineName(text); !name.empty()) return name;
  }
  // Takes the leading name when " =" or ":" follows it: "decks = 20 (the default): ..." gives
  // decks. A message that starts in another way falls back to "settings".
  static const std::regex kNamed(R"(^([A-Za-z][A-Za-z0-9_.]*)( =|:))");
  std::smatch m;
  if (std::regex_search(rest, m, kNamed)) return m[1];
  return "settings";
}

// A message of simulate's checks with the working area's path of a file replaced by the request's
// key for it, its line and field read from "settings:LINE: ...".
InputFault FaultOfMessage(std::string message, const std::string& dir, const RunDraft& draft) {
  for (const auto& [file, key] : {std::pair<std::string, std::string>{kSettingsFile, "settings"},
                                  {draft.tablesName, "tables"}, {kCountsFile, "counts"}}) {
    const std::string path = JoinPath(dir, file);
    for (std::size_t at; (at = message.find(path)) != std::string::npos;) message.replace(at, path.size(), key);
  }
  static const std::regex kWhere(R"(^settings(:([0-9]+))?: (.*)$)");
  std::smatch m;
  // The whole message has to match and '.' stops at a line break, so a message of several lines
  // goes on to the prefix tests below.
  if (std::regex_match(message, m, kWhere)) {
    // Without a number in the message the line is 0, which stands for no line from here on.
    const int line = m[2].matched ? std::stoi(m[2]) : 0;
    return Fault(message, FieldOfFault(draft.settingsText, line, m[3]), line);
  }
  if (message.rfind("tables", 0) == 0) return Fault(message, "tables");
  if (message.rfind("counts", 0) == 0) return Fault(message, "counts");
  return Fault(message, "settings");
}

}  // namespace

Json InputFault::ToJson() const {
  Json j = {{"error", error}, {"field", field}};
  // The key is present in every answer, null when the fault has no line.
  j["line"] = line > 0 ? Json(line) : Json(nullptr);
  return j;
}

bool ReadRunDraft(const Json& body, const InputDirs& dirs, int maxJobs, RunDraft& draft, InputFault& fault) {
  // Has to come first: value(), used for each key below, throws on anything but an object.
  if (!body.is_object()) {
    fault = Fault("the body must be a JSON object {\"settings\": ..., \"tables\": ...}", "body");
    return false;
  }
  // An unknown key is refused, so a misspelled one cannot pass unnoticed and leave its default in
  // force.
  for (const auto& [key, value] : body.items())
    if (key != "settings" && key != "tables" && key != "counts" && key != "ini" && key != "jobs" && key != "build") {
      fault = Fault("unknown key \"" + key + "\" (settings, tables, counts, ini, jobs, build)", key);
      return false;
    }
  const Json settings = body.value("settings", Json());
  if (!settings.is_string()) {
    fault = Fault("settings: the settings text is missing (a text of name = value lines)", "settings");
    return false;
  }
  draft.settingsText = settings.get<std::string>();

  const Json tables = body.value("tables", Json());
  if (!tables.is_string() || tables.get<std::string>().empty()) {
    fault = Fault("tables: give the name of a playing-tables file or a tables text", "tables");
    return false;
  }
  const std::string tablesValue = tables.get<std::string>();
  // A line break tells a tables text from a file name, so a single line without one is looked up
  // as a file.
  if (tablesValue.find('\n') != std::string::npos) {
    draft.tablesName = "TABLES.TBL";
    draft.tablesText = tablesValue;
  } else {
    if (!ReadNamedInput(dirs, tablesValue, "tables", draft.tablesText, fault)) return false;
    draft.tablesName = tablesValue;
  }

  // Only a missing key gets the default; an explicit null is no string and is refused.
  const Json counts = body.value("counts", Json("COUNTS.DAT"));
  if (!counts.is_string()) {
    fault = Fault("counts: must name a counting-systems file", "counts");
    return false;
  }
  if (!ReadNamedInput(dirs, counts.get<std::string>(), "counts", draft.countsText, fault)) return false;

  if (!ReadIni(body.value("ini", Json()), draft, fault)) return false;

  const Json jobs = body.value("jobs", Json());
  if (!jobs.is_null()) {
    // A number too large for long long turns negative in the conversion and so is refused as well;
    // 4.0 is no integer to the parser and fails the first test.
    if (!jobs.is_number_integer() || jobs.get<long long>() < 0 || jobs.get<long long>() > 4096) {
      fault = Fault("jobs: must be a whole number from 0 (every core) to 4096, or left out for a plain run", "jobs");
      return false;
    }
    draft.jobs = int(jobs.get<long long>());
    // A maxJobs above 0 is a cap: with 4, a request for 16 or for 0 (every core) becomes 4, while
    // 2 stays 2.
    if (maxJobs > 0 && (draft.jobs == 0 || draft.jobs > maxJobs)) draft.jobs = maxJobs;
  }

  const Json build = body.value("build", Json("simstd"));
  // A build that is no string becomes empty text, which is none of the four names, so one fault
  // serves both cases.
  const std::string b = build.is_string() ? build.get<std::string>() : "";
  if (b != "simstd" && b != "simstdr" && b != "simcov" && b != "simcovr") {
    fault = Fault("build: must be simstd, simstdr, simcov or simcovr", "build");
    return false;
  }
  draft.build = b;
  return true;
}

bool StageRunInputs(const RunDraft& draft, const std::string& dir, std::vector<std::string>& args,
                    std::vector<std::string>& warnings, std::vector<InputFault>& faults) {
  Options opt;
  opt.settingsText = JoinPath(dir, kSettingsFile);
  opt.tablesFile = JoinPath(dir, draft.tablesName);
  opt.countsFile = JoinPath(dir, kCountsFile);
  std::string error;
  // The || stops at the first file that fails, so error tells of that one.
  if (!WriteWholeFile(opt.settingsText, draft.settingsText, error) ||
      !WriteWholeFile(opt.tablesFile, draft.tablesText, error) || !WriteWholeFile(opt.countsFile, draft.countsText, error)) {
    faults.push_back(Fault("the run's inputs could not be written: " + error, "settings"));
    return false;
  }
  for (const auto& [name, value] : draft.ini) opt.variables.push_back({name, value});
  opt.build = draft.build;
  opt.jobs = draft.jobs;

  // The checks read the files and fill records of their own; one at a time keeps them apart from
  // anything they share.
  static std::mutex checking;
  std::lock_guard<std::mutex> lock(checking);
  SettingsInput input;
  std::vector<IniVariable> variables;
  std::vector<std::string> extensions;
  InputFindings findings;
  const std::string problem = CheckNewSimulationInputs(opt, input, variables, extensions, findings);
  // Warnings are handed back even when the checks fail; only their text is kept, not the field or
  // line.
  for (const std::string& w : findings.warnings) warnings.push_back(FaultOfMessage(w, dir, draft).error);
  for (const std::string& e : findings.errors) faults.push_back(FaultOfMessage(e, dir, draft));
  // The returned problem is used only when no error was listed, so a failure of the checks never
  // comes back without a fault to show.
  if (faults.empty() && !problem.empty()) faults.push_back(FaultOfMessage(problem, dir, draft));
  // faults must be empty on entry, since an older entry would count as a failure here.
  if (!faults.empty()) return false;
  args.clear();
  for (const auto& [name, value] : draft.ini) args.push_back("--variable=" + name + "=" + (value ? "TRUE" : "FALSE"));
  // simstd, also what ReadRunDraft fills in for a missing key, adds no argument.
  if (draft.build != "simstd") args.push_back("--build=" + draft.build);
  // 0 is passed on; a negative number means that no --jobs is given.
  if (draft.jobs >= 0) args.push_back("--jobs=" + std::to_string(draft.jobs));
  args.insert(args.end(), {opt.settingsText, opt.tablesFile, opt.countsFile});
  return true;
}

// The last reportName line wins, even when its value is empty. "reportName = night run # test"
// gives "night run": the text from '#' on is cut before the blanks around the value are trimmed.
std::string ReportNameOf(const std::string& settingsText) {
  std::istringstream lines(settingsText);
  std::string name;
  for (std::string line; std::getline(lines, line);)
    if (SettingsLineName(line) == "reportName") {
      const std::size_t eq = line.find('=');
      std::string value = line.substr(eq + 1);
      if (const std::size_t hash = value.find('#'); hash != std::string::npos) value.resize(hash);
      // The '\r' is trimmed too, as getline leaves it at the end of a line that ends in CR LF.
      const std::size_t a = value.find_first_not_of(" \t\r"), b = value.find_last_not_of(" \t\r");
      name = a == std::string::npos ? "" : value.substr(a, b - a + 1);
    }
  return name;
}
