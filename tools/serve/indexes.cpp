#include "indexes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <thread>

#include "served_files.h"
#include "simulate/launch.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kSettingsName = "game.settings";
constexpr const char* kCountsName = "COUNTS.DAT";
constexpr const char* kLogName = "indexes.log";
constexpr const char* kPartName = "indexes.json.part";

std::string NowText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[40];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// Starts analyze in dir with its standard output (the JSON) to outPath and its standard error
// (progress and messages) to logPath, in a process group of its own so that a Ctrl-C of the
// server's terminal reaches it only through the server. -1 with error when it cannot start.
pid_t SpawnAnalyze(const std::string& analyze, const std::vector<std::string>& args, const std::string& dir,
                   const std::string& outPath, const std::string& logPath, std::string& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(analyze.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "fork failed";
    return -1;
  }
  if (pid == 0) {
    ::setpgid(0, 0);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGPIPE}) ::sigaction(s, &plain, nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execv(analyze.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

// analyze's own messages in its log ("analyze: ..." lines), for a generation that failed.
std::string FailureMessage(const std::string& log) {
  std::istringstream lines(log);
  std::string message;
  for (std::string line; std::getline(lines, line);) {
    if (const std::size_t cr = line.rfind('\r'); cr != std::string::npos) line = line.substr(cr + 1);
    if (line.rfind("analyze", 0) == 0) message += (message.empty() ? "" : "\n") + line;
  }
  return message;
}

// The last progress line of the log (they overwrite themselves with carriage returns).
std::string LastProgress(const std::string& log) {
  std::string last, line;
  for (const char c : log) {
    if (c == '\r' || c == '\n') {
      if (line.find_first_not_of(" \t") != std::string::npos) last = line;
      line.clear();
    } else {
      line += c;
    }
  }
  if (line.find_first_not_of(" \t") != std::string::npos) last = line;
  return last;
}

}  // namespace

IndexBook::IndexBook(std::string analyze, std::string reportsDir)
    : analyze_(std::move(analyze)), root_(JoinPath(reportsDir, "indexes")), reportsDir_(std::move(reportsDir)) {}

bool IndexBook::Queue(const IndexDraft& draft, std::string& id, std::string& error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = "indexes-" + NowText("%Y%m%d-%H%M%S") + "-" + std::to_string(++serial_);
  }
  const std::string dir = JoinPath(root_, id);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = "cannot make the generation's directory in the reports directory: " + ec.message();
    return false;
  }
  if (!WriteWholeFile(JoinPath(dir, kSettingsName), draft.settingsText, error) ||
      !WriteWholeFile(JoinPath(dir, kCountsName), draft.countsText, error)) {
    fs::remove_all(dir, ec);
    return false;
  }
  // Names relative to the generation's directory, where analyze runs: the tables file's header
  // names the command that made it, and so holds no path of the server.
  Job job;
  job.id = id;
  job.dir = dir;
  job.created = NowText("%Y-%m-%dT%H:%M:%S");
  job.plays = draft.plays;
  job.system = draft.system;
  job.args = {"indexes", kSettingsName, kCountsName, "--json", "--tables", kTablesName,
              "--jobs", std::to_string(draft.jobs)};
  if (!draft.plays.empty()) job.args.insert(job.args.end(), {"--plays", draft.plays});
  if (!draft.system.empty()) job.args.insert(job.args.end(), {"--system", draft.system});
  std::lock_guard<std::mutex> lock(mutex_);
  jobs_[id] = std::move(job);
  order_.push_back(id);
  return true;
}

int IndexBook::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second.state == "queued"; }));
}

void IndexBook::Start(Job& job) {
  if (::access(analyze_.c_str(), X_OK) != 0) {
    job.state = "failed";
    job.message = "analyze is not installed beside simulate-serve (" + fs::path(analyze_).filename().string() +
                  " missing): build or install it with the other programs";
    return;
  }
  std::string error;
  job.pid = SpawnAnalyze(analyze_, job.args, job.dir, JoinPath(job.dir, kPartName), JoinPath(job.dir, kLogName), error);
  if (job.pid < 0) {
    job.state = "failed";
    job.message = "analyze could not be started: " + error;
    return;
  }
  job.state = "running";
}

// Status 0 is a finished table, 5 one stopped with what was done; the JSON is kept only then.
void IndexBook::Finish(Job& job, int status) {
  job.status = status;
  job.pid = -1;
  std::error_code ec;
  const bool written = status == 0 || status == 5;
  if (written) fs::rename(JoinPath(job.dir, kPartName), JoinPath(job.dir, kJsonName), ec);
  if (written && !ec) {
    job.state = status == 0 ? "finished" : "stopped";
    return;
  }
  job.state = job.stopAsked ? "stopped" : "failed";
  bool ok = true;
  job.message = FailureMessage(ReadWholeFile(JoinPath(job.dir, kLogName), ok));
  if (job.message.empty()) job.message = "analyze indexes ended with status " + std::to_string(status);
}

void IndexBook::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  bool running = false;
  for (auto& [id, job] : jobs_) {
    if (job.state != "running") continue;
    int raw = 0;
    const pid_t ended = ::waitpid(job.pid, &raw, WNOHANG);
    if (ended == job.pid) Finish(job, StatusOfWait(raw));
    else if (ended < 0) Finish(job, 1);
    else running = true;
  }
  // One at a time: each uses the cores it was given.
  for (const std::string& id : order_) {
    if (running) break;
    Job& job = jobs_[id];
    if (job.state != "queued") continue;
    Start(job);
    running = job.state == "running";
  }
}

bool IndexBook::Stop(const std::string& id, std::string& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return false;
  Job& job = it->second;
  if (job.state == "queued") {
    job.state = "stopped";
    job.message = "stopped before it started";
  } else if (job.state == "running" && !job.stopAsked) {
    job.stopAsked = true;
    ::kill(job.pid, SIGINT);
  }
  state = job.state;
  return true;
}

void IndexBook::StopAll() {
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

bool IndexBook::Idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::none_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second.state == "running"; });
}

Json IndexBook::StateOf(const Job& job, bool withIndexes) {
  Json j = {{"id", job.id}, {"state", job.state}, {"created", job.created}};
  j["plays"] = job.plays.empty() ? Json("all") : Json(job.plays);
  j["system"] = job.system.empty() ? Json(nullptr) : Json(job.system);
  bool ok = true;
  j["progress"] = job.state == "running" ? Json(LastProgress(ReadWholeFile(JoinPath(job.dir, kLogName), ok)))
                                         : Json(nullptr);
  j["status"] = job.status >= 0 ? Json(job.status) : Json(nullptr);
  j["message"] = job.message.empty() ? Json(nullptr) : Json(job.message);
  const bool done = job.pid < 0 && fs::is_regular_file(JoinPath(job.dir, kJsonName));
  j["files"] = {{"tables", done && fs::is_regular_file(JoinPath(job.dir, kTablesName))}};
  if (withIndexes) {
    Json table = done ? Json::parse(ReadWholeFile(JoinPath(job.dir, kJsonName), ok), nullptr, false) : Json(nullptr);
    j["indexes"] = table.is_object() ? table.value("indexes", Json(nullptr)) : Json(nullptr);
  }
  return j;
}

Json IndexBook::State(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(id);
  return it == jobs_.end() ? Json(nullptr) : StateOf(it->second, true);
}

Json IndexBook::List() {
  std::lock_guard<std::mutex> lock(mutex_);
  Json list = Json::array();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) list.push_back(StateOf(jobs_[*it], false));
  return list;
}

std::string IndexBook::TablesOf(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(id);
  if (it == jobs_.end() || it->second.pid >= 0) return "";
  const std::string path = JoinPath(it->second.dir, kTablesName);
  return fs::is_regular_file(path) && IsInside(reportsDir_, path) ? path : "";
}
