/*
 * Runs each sweep as a child process and learns about it from the files it leaves. Launch fixes
 * the paths of the log and the progress file, Look reads both back into the Sweep, Ended settles
 * its last state, and Describe turns it into JSON. Sweeps that the queue does not hold are rebuilt
 * from their directories as finished ones and go through the same Describe. A finished sweep is
 * recognised by the sweep.json in its out directory.
 */
#include "sweeps.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "served_files.h"
#include "simulate/launch.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kLogName = "sweep.log";
constexpr const char* kProgressName = "progress.json";

// The lines of a log, split at line feeds and carriage returns (progress lines overwrite
// themselves with the latter), blank ones left out.
std::vector<std::string> LogLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char c : text) {
    if (c == '\n' || c == '\r') {
      if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // A last line without a line break counts too, so a log read while it is being written may end
  // in half a line.
  if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  return lines;
}

// simulate's own messages in the log ("simulate: ..." lines other than the points' names), for
// a sweep that failed.
std::string FailureMessage(const std::vector<std::string>& lines) {
  // Leaves out lines such as "simulate: sweep 3/12: LABEL", which tell where the sweep is and not
  // why it failed.
  static const std::regex kPoint(R"(^simulate: sweep [0-9]+/[0-9]+: )");
  std::string message;
  for (const std::string& line : lines)
    if (line.rfind("simulate:", 0) == 0 && !std::regex_search(line, kPoint) &&
        line.find("report written") == std::string::npos)
      message += (message.empty() ? "" : "\n") + line;
  return message;
}

}  // namespace

// The base is initialised before the members, so it still reads reportsDir whole; the move into
// reportsDir_ comes after.
SweepBook::SweepBook(std::string simulate, std::string reportsDir)
    : JobQueue("sweep", JoinPath(reportsDir, "sweeps"), 1, kMaxWaitingSweeps),  // each point uses its cores
      simulate_(std::move(simulate)),
      reportsDir_(std::move(reportsDir)) {}

std::unique_ptr<Job> SweepBook::Make(const std::string& id, const std::string& dir, std::vector<std::string> args,
                                     std::vector<std::string> varied, int total, std::vector<std::string> warnings) {
  auto sweep = std::make_unique<Sweep>();
  sweep->id = id;
  sweep->dir = dir;
  sweep->args = std::move(args);
  sweep->varied = std::move(varied);
  sweep->total = total;
  sweep->warnings = std::move(warnings);
  return sweep;
}

// The cast needs a job that Make built. On failure the message is set and pid stays negative,
// which is what the false result stands for.
bool SweepBook::Launch(Job& job) {
  Sweep& sweep = static_cast<Sweep&>(job);
  std::vector<std::string> args = {"sweep"};
  args.insert(args.end(), sweep.args.begin(), sweep.args.end());
  // These paths must be the ones Look, Ended and FileOf read, since nothing else passes them on.
  args.insert(args.end(), {"--out", JoinPath(sweep.dir, kOutName), "--progress-file", JoinPath(sweep.dir, kProgressName)});
  SpawnOptions how;
  how.dir = sweep.dir;
  how.nullInput = true;
  how.logPath = JoinPath(sweep.dir, kLogName);
  how.ownGroup = true;
  std::string error;
  sweep.pid = SpawnProcess(simulate_, args, how, error);
  if (sweep.pid < 0) sweep.message = "simulate could not be started: " + error;
  return sweep.pid >= 0;
}

// The point the sweep is at, from its log ("simulate: sweep K/T: LABEL", "taken from" when it was
// finished before), and that point's progress from the progress file its run writes (while it
// says running: the file still holds the last point's end until the next one starts).
void SweepBook::Look(Job& job) {
  Sweep& sweep = static_cast<Sweep&>(job);
  bool ok = true;
  // The whole log is read again at each look, and the last point line in it decides; without one
  // the fields keep their values.
  const std::vector<std::string> lines = LogLines(ReadWholeFile(JoinPath(sweep.dir, kLogName), ok));
  static const std::regex kPoint(R"(^simulate: sweep ([0-9]+)/([0-9]+): (.*)$)");
  std::smatch m;
  bool taken = false;
  for (const std::string& line : lines)
    if (std::regex_match(line, m, kPoint)) {
      sweep.current = std::stoi(m[1]);
      sweep.total = std::stoi(m[2]);
      sweep.currentLabel = m[3];
      taken = sweep.currentLabel.find(": taken from ") != std::string::npos;
      // The line is written when a point starts, so at 3/12 two points are done; if point 3 was
      // taken from an earlier run, three are.
      sweep.done = taken ? sweep.current : sweep.current - 1;
    }
  const Json p = ReadJsonFile(JoinPath(sweep.dir, kProgressName));
  // Cleared first, so that a point without progress of its own does not show that of the point
  // before.
  sweep.currentProgress = nullptr;
  if (!taken && p.is_object() && p.value("state", "") == "running") {
    Json progress = Json::object();
    // A key the progress file lacks goes into the answer as null, so the object has the same keys
    // each time.
    for (const char* key : {"rounds", "shoes", "maxShoes", "rate", "eta", "advantage", "se"}) progress[key] = p.value(key, Json());
    const Json shoes = p.value("shoes", Json()), most = p.value("maxShoes", Json());
    // 250 shoes of 1000 give 25.0; a missing or zero maxShoes gives null instead of a division by
    // zero.
    progress["percent"] = shoes.is_number() && most.is_number() && most.get<double>() > 0
                              ? Json(100.0 * shoes.get<double>() / most.get<double>())
                              : Json(nullptr);
    sweep.currentProgress = progress;
  }
}

void SweepBook::Ended(Job& job) {
  Sweep& sweep = static_cast<Sweep&>(job);
  const int status = sweep.status;
  // One last look, because the log may have grown since the previous one.
  Look(sweep);
  const bool written = fs::exists(JoinPath(JoinPath(sweep.dir, kOutName), "sweep.json"));
  // Both are needed: status 0 without the table is no finished sweep. This comes before stopAsked
  // is looked at, so a sweep that completes in spite of a stop request still counts as finished.
  if (status == 0 && written) {
    sweep.state = "finished";
    sweep.done = sweep.total;
    return;
  }
  sweep.state = sweep.stopAsked ? "stopped" : "failed";
  bool ok = true;
  sweep.message = FailureMessage(LogLines(ReadWholeFile(JoinPath(sweep.dir, kLogName), ok)));
  // Reached when the log holds no message of simulate's own, so that a stopped or failed sweep
  // always has some text.
  if (sweep.message.empty()) sweep.message = "simulate sweep ended with status " + std::to_string(status);
}

Json SweepBook::Describe(const Job& job, bool withRows) {
  const Sweep& sweep = static_cast<const Sweep&>(job);
  Json j = {{"id", sweep.id}, {"state", sweep.state}, {"created", sweep.created}, {"varied", sweep.varied}};
  j["points"] = {{"done", sweep.done}, {"total", sweep.total}};
  // current is 0 until the log names a first point, and until then there is nothing to describe.
  j["current"] = sweep.state == "running" && sweep.current > 0
                     ? Json{{"point", sweep.current}, {"label", sweep.currentLabel}, {"progress", sweep.currentProgress}}
                     : Json(nullptr);
  // A negative status means there is no exit status to show, and becomes null.
  j["status"] = sweep.status >= 0 ? Json(sweep.status) : Json(nullptr);
  j["message"] = sweep.message.empty() ? Json(nullptr) : Json(sweep.message);
  j["warnings"] = sweep.warnings;
  const bool done = sweep.state == "finished";
  j["files"] = {{"csv", done}, {"json", done}};
  if (withRows) {
    // The table is read from disk at each call with rows; rows is null unless the sweep is
    // finished and the table has points. With reports in /r, a twin /r/sweeps/a/b is given as
    // sweeps/a/b.
    const Json table = done ? ReadJsonFile(JoinPath(JoinPath(sweep.dir, kOutName), "sweep.json")) : Json(nullptr);
    Json rows = table.is_object() ? table.value("points", Json(nullptr)) : Json(nullptr);
    // A point's twin named within the reports directory, not by the server's own path.
    if (rows.is_array())
      for (Json& row : rows)
        if (row.value("twin", Json()).is_string())
          row["twin"] = fs::path(row["twin"].get<std::string>()).lexically_relative(reportsDir_).string();
    j["rows"] = rows;
  }
  return j;
}

// A root that cannot be opened gives an empty list. Each call parses every candidate's table
// again.
std::vector<SweepBook::Sweep> SweepBook::SweepsOnDisk() {
  std::vector<Sweep> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string id = entry.path().filename().string();
    // Sweeps the queue holds are skipped, or they would be listed twice; so are links and
    // directories with other names.
    if (Find(id) != nullptr || id.rfind("sweep-", 0) != 0 || fs::is_symlink(entry.path(), ec)) continue;
    const Json table = ReadJsonFile(JoinPath(JoinPath(entry.path().string(), kOutName), "sweep.json"));
    // Without a table of points the sweep never completed, so its directory is passed over.
    if (!table.is_object() || !table.value("points", Json()).is_array()) continue;
    Sweep sweep;
    sweep.id = id;
    sweep.dir = entry.path().string();
    sweep.state = "finished";
    sweep.status = 0;
    for (const Json& name : table.value("varied", Json::array()))
      if (name.is_string()) sweep.varied.push_back(name.get<std::string>());
    // Only finished sweeps get here, so a table of 12 points gives 12 done of 12.
    sweep.total = sweep.done = int(table["points"].size());
    found.push_back(std::move(sweep));
  }
  // The ids hold their start time: newest first.
  std::sort(found.begin(), found.end(), [](const Sweep& a, const Sweep& b) { return a.id > b.id; });
  return found;
}

// Null when no finished sweep on disk has this id.
Json SweepBook::DescribeOnDisk(const std::string& id) {
  for (const Sweep& sweep : SweepsOnDisk())
    if (sweep.id == id) return Describe(sweep, true);
  return nullptr;
}

void SweepBook::ListOnDisk(Json& list) {
  for (const Sweep& sweep : SweepsOnDisk()) list.push_back(Describe(sweep, false));
}

std::string SweepBook::FileOf(const std::string& id, const std::string& kind) {
  const auto lock = Lock();
  if (kind != "csv" && kind != "json") return "";
  std::string dir;
  // The queue's word goes first: a sweep it holds that is not finished has no file, and the disk
  // is not searched for it.
  if (const Job* sweep = Find(id)) {
    if (sweep->state == "finished") dir = sweep->dir;
  } else {
    for (const Sweep& sweep : SweepsOnDisk())
      if (sweep.id == id) dir = sweep.dir;
  }
  if (dir.empty()) return "";
  const std::string path = JoinPath(JoinPath(dir, kOutName), "sweep." + kind);
  // The path is given out only if the file exists and lies inside the reports directory.
  return fs::is_regular_file(path) && IsInside(reportsDir_, path) ? path : "";
}
