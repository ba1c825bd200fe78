#include "sweeps.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "served_files.h"
#include "simulate/launch.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kLogName = "sweep.log";
constexpr const char* kProgressName = "progress.json";

std::string NowText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

Json ReadJsonFile(const std::string& path) {
  bool ok = true;
  const std::string text = ReadWholeFile(path, ok);
  if (!ok) return nullptr;
  Json j = Json::parse(text, nullptr, false);
  return j.is_discarded() ? Json(nullptr) : j;
}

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
  if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
  return lines;
}

// simulate's own messages in the log ("simulate: ..." lines other than the points' names), for
// a sweep that failed.
std::string FailureMessage(const std::vector<std::string>& lines) {
  static const std::regex kPoint(R"(^simulate: sweep [0-9]+/[0-9]+: )");
  std::string message;
  for (const std::string& line : lines)
    if (line.rfind("simulate:", 0) == 0 && !std::regex_search(line, kPoint) &&
        line.find("report written") == std::string::npos)
      message += (message.empty() ? "" : "\n") + line;
  return message;
}

}  // namespace

SweepBook::SweepBook(std::string simulate, std::string reportsDir)
    : simulate_(std::move(simulate)), reportsDir_(std::move(reportsDir)) {
  root_ = JoinPath(reportsDir_, "sweeps");
}

bool SweepBook::NewSweepDir(std::string& id, std::string& dir, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = "sweep-" + NowText("%Y%m%d-%H%M%S") + "-" + std::to_string(++serial_);
  }
  dir = JoinPath(root_, id);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) error = "cannot make the sweep's directory in the reports directory: " + ec.message();
  return !ec;
}

void SweepBook::Queue(const std::string& id, const std::string& dir, std::vector<std::string> args,
                      std::vector<std::string> varied, int total, std::vector<std::string> warnings) {
  std::lock_guard<std::mutex> lock(mutex_);
  Sweep sweep;
  sweep.id = id;
  sweep.dir = dir;
  sweep.created = NowText("%Y-%m-%dT%H:%M:%S");
  sweep.args = std::move(args);
  sweep.varied = std::move(varied);
  sweep.total = total;
  sweep.warnings = std::move(warnings);
  sweeps_[id] = std::move(sweep);
  order_.push_back(id);
}

int SweepBook::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(std::count_if(sweeps_.begin(), sweeps_.end(), [](const auto& s) { return s.second.state == "queued"; }));
}

void SweepBook::Start(Sweep& sweep) {
  std::vector<std::string> args = {"sweep"};
  args.insert(args.end(), sweep.args.begin(), sweep.args.end());
  args.insert(args.end(), {"--out", JoinPath(sweep.dir, kOutName), "--progress-file", JoinPath(sweep.dir, kProgressName)});
  SpawnOptions how;
  how.dir = sweep.dir;
  how.nullInput = true;
  how.logPath = JoinPath(sweep.dir, kLogName);
  how.ownGroup = true;
  std::string error;
  sweep.pid = SpawnProcess(simulate_, args, how, error);
  if (sweep.pid < 0) {
    sweep.state = "failed";
    sweep.message = "simulate could not be started: " + error;
    return;
  }
  sweep.state = "running";
}

// The point the sweep is at, from its log ("simulate: sweep K/T: LABEL", "taken from" when it was
// finished before), and that point's progress from the progress file its run writes (while it
// says running: the file still holds the last point's end until the next one starts).
void SweepBook::ReadLog(Sweep& sweep) {
  bool ok = true;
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
      sweep.done = taken ? sweep.current : sweep.current - 1;
    }
  const Json p = ReadJsonFile(JoinPath(sweep.dir, kProgressName));
  sweep.currentProgress = nullptr;
  if (!taken && p.is_object() && p.value("state", "") == "running") {
    Json progress = Json::object();
    for (const char* key : {"rounds", "shoes", "maxShoes", "rate", "eta", "advantage", "se"}) progress[key] = p.value(key, Json());
    const Json shoes = p.value("shoes", Json()), most = p.value("maxShoes", Json());
    progress["percent"] = shoes.is_number() && most.is_number() && most.get<double>() > 0
                              ? Json(100.0 * shoes.get<double>() / most.get<double>())
                              : Json(nullptr);
    sweep.currentProgress = progress;
  }
}

void SweepBook::Finish(Sweep& sweep, int status) {
  sweep.status = status;
  sweep.pid = -1;
  ReadLog(sweep);
  const bool written = fs::exists(JoinPath(JoinPath(sweep.dir, kOutName), "sweep.json"));
  if (status == 0 && written) {
    sweep.state = "finished";
    sweep.done = sweep.total;
    return;
  }
  sweep.state = sweep.stopAsked ? "stopped" : "failed";
  bool ok = true;
  sweep.message = FailureMessage(LogLines(ReadWholeFile(JoinPath(sweep.dir, kLogName), ok)));
  if (sweep.message.empty()) sweep.message = "simulate sweep ended with status " + std::to_string(status);
}

void SweepBook::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool running = false;
  for (auto& [id, sweep] : sweeps_) {
    if (sweep.state != "running") continue;
    ReadLog(sweep);
    int raw = 0;
    const pid_t ended = ::waitpid(sweep.pid, &raw, WNOHANG);
    if (ended == sweep.pid) Finish(sweep, StatusOfWait(raw));
    else if (ended < 0) Finish(sweep, 1);
    else running = true;
  }
  // One sweep at a time: each point already uses the cores it was given.
  for (const std::string& id : order_) {
    if (running) break;
    Sweep& sweep = sweeps_[id];
    if (sweep.state != "queued") continue;
    Start(sweep);
    running = sweep.state == "running";
  }
}

bool SweepBook::Stop(const std::string& id, std::string& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sweeps_.find(id);
  if (it == sweeps_.end()) return false;
  Sweep& sweep = it->second;
  if (sweep.state == "queued") {
    sweep.state = "stopped";
    sweep.message = "stopped before it started";
  } else if (sweep.state == "running" && !sweep.stopAsked) {
    // One SIGINT: the point being run ends; the points that finished stay in the out directory.
    sweep.stopAsked = true;
    ::kill(sweep.pid, SIGINT);
  }
  state = sweep.state;
  return true;
}

void SweepBook::StopAll() {
  std::vector<std::string> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ids = order_;
  }
  std::string state;
  for (const std::string& id : ids) Stop(id, state);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!Idle() && std::chrono::steady_clock::now() < deadline) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

bool SweepBook::Idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::none_of(sweeps_.begin(), sweeps_.end(), [](const auto& s) { return s.second.state == "running"; });
}

Json SweepBook::StateOf(const Sweep& sweep, bool withRows) {
  Json j = {{"id", sweep.id}, {"state", sweep.state}, {"created", sweep.created}, {"varied", sweep.varied}};
  j["points"] = {{"done", sweep.done}, {"total", sweep.total}};
  j["current"] = sweep.state == "running" && sweep.current > 0
                     ? Json{{"point", sweep.current}, {"label", sweep.currentLabel}, {"progress", sweep.currentProgress}}
                     : Json(nullptr);
  j["status"] = sweep.status >= 0 ? Json(sweep.status) : Json(nullptr);
  j["message"] = sweep.message.empty() ? Json(nullptr) : Json(sweep.message);
  j["warnings"] = sweep.warnings;
  const bool done = sweep.state == "finished";
  j["files"] = {{"csv", done}, {"json", done}};
  if (withRows) {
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

std::vector<SweepBook::Sweep> SweepBook::SweepsOnDisk() {
  std::vector<Sweep> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string id = entry.path().filename().string();
    if (sweeps_.count(id) != 0 || id.rfind("sweep-", 0) != 0 || fs::is_symlink(entry.path(), ec)) continue;
    const Json table = ReadJsonFile(JoinPath(JoinPath(entry.path().string(), kOutName), "sweep.json"));
    if (!table.is_object() || !table.value("points", Json()).is_array()) continue;
    Sweep sweep;
    sweep.id = id;
    sweep.dir = entry.path().string();
    sweep.state = "finished";
    sweep.status = 0;
    for (const Json& name : table.value("varied", Json::array()))
      if (name.is_string()) sweep.varied.push_back(name.get<std::string>());
    sweep.total = sweep.done = int(table["points"].size());
    found.push_back(std::move(sweep));
  }
  // The ids hold their start time: newest first.
  std::sort(found.begin(), found.end(), [](const Sweep& a, const Sweep& b) { return a.id > b.id; });
  return found;
}

Json SweepBook::State(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = sweeps_.find(id);
  if (it != sweeps_.end()) return StateOf(it->second, true);
  for (const Sweep& sweep : SweepsOnDisk())
    if (sweep.id == id) return StateOf(sweep, true);
  return nullptr;
}

Json SweepBook::List() {
  std::lock_guard<std::mutex> lock(mutex_);
  Json list = Json::array();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) list.push_back(StateOf(sweeps_[*it], false));
  for (const Sweep& sweep : SweepsOnDisk()) list.push_back(StateOf(sweep, false));
  return list;
}

std::string SweepBook::FileOf(const std::string& id, const std::string& kind) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (kind != "csv" && kind != "json") return "";
  std::string dir;
  if (auto it = sweeps_.find(id); it != sweeps_.end()) {
    if (it->second.state == "finished") dir = it->second.dir;
  } else {
    for (const Sweep& sweep : SweepsOnDisk())
      if (sweep.id == id) dir = sweep.dir;
  }
  if (dir.empty()) return "";
  const std::string path = JoinPath(JoinPath(dir, kOutName), "sweep." + kind);
  return fs::is_regular_file(path) && IsInside(reportsDir_, path) ? path : "";
}
