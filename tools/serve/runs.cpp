/*
 * Plays each run as a simulate child process and turns its outcome into JSON. Launch starts the
 * child in the run's working area, Look takes over the progress it writes there, and Ended settles
 * state, message and file paths before the area may be deleted. Describe then builds its answer
 * from those fields and from the results twin, read from disk again for each answer. Reports on
 * disk that belong to no run of this server are described with the same keys, their file name
 * serving as the id.
 */
#include "runs.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "served_files.h"
#include "simulate/launch.h"
#include "simulate/progress_file.h"
#include "simulate/twins.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Joined to the run's working area on both sides: Launch hands the two paths to the child, Look
// and Ended read them back, so a path changed in one place must change in the others.
constexpr const char* kProgressName = "progress.json";
constexpr const char* kLogName = "simulate.log";

// The states taken from the progress file as they stand; any other text there, an empty one
// included, makes Ended go by the exit status.
bool IsFinal(const std::string& state) {
  return state == "finished" || state == "stopped" || state == "postponed" || state == "abandoned" || state == "failed";
}

// What a run that did not finish said in its log: the last lines of the engine's screen (an
// engine that refuses its inputs shows why on a message screen, which goes to the log) and
// simulate's own messages.
std::string LogMessages(const std::string& logPath, const std::string& simulateMessage) {
  bool ok = true;
  std::istringstream lines(ReadWholeFile(logPath, ok));
  std::vector<std::string> engine, own;
  for (std::string line; std::getline(lines, line);) {
    // Trims both ends, so "  No table \r" is kept as "No table" and a line of blanks alone is
    // skipped.
    const std::size_t a = line.find_first_not_of(" \t\r\f"), b = line.find_last_not_of(" \t\r\f");
    if (a == std::string::npos) continue;
    line = line.substr(a, b - a + 1);
    // Engine lines count only until the first message of simulate's own; unprefixed lines after it
    // are dropped. The key prompt is left out so that it does not use up one of the few engine
    // lines kept.
    if (line.rfind("simulate:", 0) == 0) own.push_back(line);
    else if (own.empty() && line != "Press any key to continue") engine.push_back(line);
  }
  constexpr std::size_t kEngineLines = 4;
  std::string message;
  // With 6 engine lines the loop starts at 2 and keeps the last four; with 4 or fewer it starts at
  // 0. Comparing before subtracting keeps the unsigned difference from wrapping round.
  for (std::size_t i = engine.size() > kEngineLines ? engine.size() - kEngineLines : 0; i < engine.size(); ++i)
    message += (message.empty() ? "" : "\n") + engine[i];
  // A message from the progress file replaces the simulate lines found in the log instead of being
  // added to them.
  if (!simulateMessage.empty()) own = {simulateMessage};
  for (const std::string& line : own) message += (message.empty() ? "" : "\n") + line;
  return message;
}

// The figures of a twin that the list of runs shows.
Json TwinSummary(const Json& twin) {
  Json s = Json::object();
  // value() throws on anything but an object, so a null twin must leave here, with an empty
  // summary.
  if (!twin.is_object()) return s;
  const Json main = twin.value("main", Json());
  const Json rules = twin.value("rules", Json());
  // A key the twin lacks becomes null, but the groups below are left out whole when "rules" or
  // "main" is not an object.
  s["report"] = twin.value("report", Json());
  s["finished"] = twin.value("finished", Json());
  s["program"] = twin.value("program", Json());
  s["seed"] = twin.value("seed", Json());
  if (rules.is_object()) {
    s["decks"] = rules.value("decks", Json());
    s["systemName"] = rules.value("systemName", Json());
    s["tableName"] = rules.value("tableName", Json());
    s["dealerHitsSoft17"] = rules.value("dealerHitsSoft17", Json());
    s["penetration"] = rules.value("penetration", Json());
  }
  if (main.is_object()) {
    s["advantage"] = main.value("initialBetAdvantage", Json());
    s["se"] = main.value("initialBetAdvantageSe", Json());
    s["roundsPlayed"] = main.value("roundsPlayed", Json());
  }
  return s;
}

}  // namespace

// The leading dot of .serve makes IsPlainName refuse it, which keeps the working areas out of
// ReportsOnDisk. The base class is initialised first, so reportsDir is read here before it is
// moved into the member.
RunBook::RunBook(std::string simulate, std::string reportsDir, int maxRunning)
    : JobQueue("run", JoinPath(reportsDir, ".serve"), maxRunning, kMaxWaitingRuns),
      simulate_(std::move(simulate)),
      reportsDir_(std::move(reportsDir)) {}

std::string RunBook::DirRefusal(const std::string& dir, const std::string& why) const {
  return "cannot make the run's working area " + dir + ": " + why;
}

// The args kept here are the run's own; Launch puts the options the server needs in front of them.
std::unique_ptr<Job> RunBook::Make(const std::string& id, const std::string& dir, const std::string& name,
                                   std::vector<std::string> args, std::vector<std::string> warnings) {
  auto run = std::make_unique<Run>();
  run->id = id;
  run->dir = dir;
  run->name = name;
  run->args = std::move(args);
  run->warnings = std::move(warnings);
  return run;
}

// On a failed start the run keeps a negative pid and a message with the reason, and false goes
// back to the queue.
bool RunBook::Launch(Job& job) {
  Run& run = static_cast<Run&>(job);
  std::vector<std::string> args = {"--reports", reportsDir_, "--postpone", run.dir, "--progress-file",
                                   JoinPath(run.dir, kProgressName)};
  args.insert(args.end(), run.args.begin(), run.args.end());
  SpawnOptions how;
  how.dir = run.dir;
  how.nullInput = true;
  how.logPath = JoinPath(run.dir, kLogName);
  how.ownGroup = true;  // a Ctrl-C of the terminal reaches the server alone, which stops each run itself
  std::string error;
  run.pid = SpawnProcess(simulate_, args, how, error);
  if (run.pid < 0) run.message = "simulate could not be started: " + error;
  return run.pid >= 0;
}

void RunBook::Look(Job& job) {
  Run& run = static_cast<Run&>(job);
  Json progress = ReadJsonFile(JoinPath(run.dir, kProgressName));
  // Anything but an object leaves the previous progress in place, so one unusable read does not
  // wipe the last known figures.
  if (progress.is_object()) run.progress = std::move(progress);
}

// Relative paths are taken against the working area because that is the child's current directory.
std::string RunBook::OwnPath(const Run& run, const Json& value) {
  if (!value.is_string() || value.get<std::string>().empty()) return "";
  fs::path path = value.get<std::string>();
  if (path.is_relative()) path = fs::path(run.dir) / path;
  // Only a file of the reports directory is a run's own.
  std::error_code ec;
  // IsInside resolves both paths and fails on a missing file, so a path that simulate named but
  // that does not exist also counts as no file.
  if (!IsInside(reportsDir_, path.string())) return "";
  return fs::canonical(path, ec).string();
}

void RunBook::Ended(Job& job) {
  Run& run = static_cast<Run&>(job);
  // A last look, since the child may have written its closing progress after the previous one; the
  // state, paths and message below all come from it.
  Look(run);
  const Json& p = run.progress;
  const std::string said = p.is_object() ? p.value("state", "") : "";
  // The state from simulate's exit status, when its progress file does not say.
  run.state = IsFinal(said) ? said : EndStateOf(run.status);
  if (p.is_object()) {
    run.report = OwnPath(run, p.value("report", Json()));
    run.json = OwnPath(run, p.value("json", Json()));
    run.csv = OwnPath(run, p.value("csv", Json()));
    if (p.value("message", Json()).is_string()) run.message = p["message"].get<std::string>();
  }
  // The log is read only for a failed run, and before the message is tested for being empty: the
  // status number is the last resort, when neither the progress file nor the log said anything.
  if (run.state == "failed") run.message = LogMessages(JoinPath(run.dir, kLogName), run.message);
  if (run.message.empty() && run.state == "failed")
    run.message = "simulate ended with status " + std::to_string(run.status);
  // A run that left its report needs its working area no more (the twin holds its inputs); one
  // that did not keeps it, with simulate's log, to be looked into.
  if (!run.report.empty() && (run.state == "finished" || run.state == "stopped")) {
    // With an error code a failed removal does not throw, and the run keeps its state and paths.
    std::error_code ec;
    fs::remove_all(run.dir, ec);
  }
}

Json RunBook::Describe(const Job& job, bool withResults) {
  const Run& run = static_cast<const Run&>(job);
  Json j = {{"id", run.id}, {"name", run.name}, {"state", run.state}, {"created", run.created}};
  Json progress = nullptr;
  if (run.progress.is_object()) {
    progress = Json::object();
    // Only these keys are passed on, null where missing; the file paths that the progress object
    // also holds stay out of the answer.
    for (const char* key : {"rounds", "shoes", "maxShoes", "rate", "eta", "advantage", "se", "seconds"})
      progress[key] = run.progress.value(key, Json());
  }
  j["progress"] = progress;
  j["status"] = run.status >= 0 ? Json(run.status) : Json(nullptr);
  j["message"] = run.message.empty() ? Json(nullptr) : Json(run.message);
  j["warnings"] = run.warnings;
  // Clients learn which files exist and the report's bare name; the full paths are given by FileOf
  // alone.
  j["files"] = {{"report", !run.report.empty()}, {"json", !run.json.empty()}, {"csv", !run.csv.empty()}};
  j["report"] = run.report.empty() ? Json(nullptr) : Json(fs::path(run.report).filename().string());
  Json twin = run.json.empty() ? Json() : ReadJsonFile(run.json);
  // A discarded value is the parser's mark for bad JSON and cannot be written out as JSON, so null
  // takes its place.
  if (twin.is_discarded()) twin = nullptr;
  if (withResults) j["results"] = twin;
  else j["summary"] = TwinSummary(twin);
  return j;
}

std::vector<std::string> RunBook::ReportsOnDisk() {
  std::vector<std::string> reports;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(reportsDir_, ec)) {
    const std::string name = entry.path().filename().string();
    // A report counts only with its twin beside it: r1.txt is listed when r1.txt.json exists, and
    // the twin itself is passed over.
    if (!IsPlainName(name) || IsResultsTwinFile(name) || !entry.is_regular_file(ec)) continue;
    if (fs::is_regular_file(entry.path().string() + ".json", ec)) reports.push_back(name);
  }
  return reports;
}

Json RunBook::ReportState(const std::string& report, bool withResults) {
  Json twin = ReadJsonFile(JoinPath(reportsDir_, report + ".json"));
  if (twin.is_discarded()) twin = nullptr;
  Json j = {{"id", report}, {"name", report}, {"state", "finished"}, {"created", nullptr}, {"progress", nullptr},
            {"status", nullptr}, {"message", nullptr}, {"warnings", Json::array()}};
  // Report and twin need no test, since callers pass names from ReportsOnDisk, which requires
  // both; the counts file is optional.
  j["files"] = {{"report", true}, {"json", true}, {"csv", fs::exists(JoinPath(reportsDir_, report + ".counts.csv"))}};
  j["report"] = report;
  if (withResults) j["results"] = twin;
  else j["summary"] = TwinSummary(twin);
  return j;
}

// The id is compared with the names found on disk before a path is built from it; an unknown id
// gives null.
Json RunBook::DescribeOnDisk(const std::string& id) {
  const std::vector<std::string> reports = ReportsOnDisk();
  if (std::find(reports.begin(), reports.end(), id) != reports.end()) return ReportState(id, true);
  return nullptr;
}

void RunBook::ListOnDisk(Json& list) {
  // Reports of this server's own runs are gathered first and skipped below, or they would appear
  // twice in the list.
  std::vector<std::string> own;
  for (const Job* job : InOrder())
    if (const Run& run = static_cast<const Run&>(*job); !run.report.empty())
      own.push_back(fs::path(run.report).filename().string());
  // The reports of the directory that no run of this server wrote, newest file first.
  std::vector<std::pair<fs::file_time_type, std::string>> older;
  std::error_code ec;
  for (const std::string& report : ReportsOnDisk())
    if (std::find(own.begin(), own.end(), report) == own.end())
      older.emplace_back(fs::last_write_time(JoinPath(reportsDir_, report), ec), report);
  // Sorting through reverse iterators puts the greatest pair first: the latest time, then, for
  // equal times, the name later in the alphabet.
  std::sort(older.rbegin(), older.rend());
  for (const auto& [time, report] : older) list.push_back(ReportState(report, false));
}

std::string RunBook::FileOf(const std::string& id, const std::string& kind) {
  // Held to the end, so the run found cannot change while its path is copied out.
  const auto lock = Lock();
  // A job's id is tried before the reports on disk. Its paths stay empty until Ended has set them,
  // and an unknown kind gives an empty text too.
  if (const Job* job = Find(id)) {
    const Run& run = static_cast<const Run&>(*job);
    return kind == "report" ? run.report : kind == "json" ? run.json : kind == "csv" ? run.csv : "";
  }
  const std::vector<std::string> reports = ReportsOnDisk();
  if (std::find(reports.begin(), reports.end(), id) == reports.end()) return "";
  const std::string name = kind == "report" ? id : kind == "json" ? id + ".json" : kind == "csv" ? id + ".counts.csv" : "";
  // ResolveInside returns an empty text for a missing file, which covers a report without its
  // counts file.
  return name.empty() ? "" : ResolveInside(reportsDir_, name);
}
