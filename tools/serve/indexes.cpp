#include "indexes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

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

// Starts analyze in dir with its standard output (the JSON) to outPath and its standard error
// (progress and messages) to logPath, in a process group of its own so that a Ctrl-C of the
// server's terminal reaches it only through the server, and with SIGTERM when the server ends.
// -1 with error when it cannot start.
pid_t SpawnAnalyze(const std::string& analyze, const std::vector<std::string>& args, const std::string& dir,
                   const std::string& outPath, const std::string& logPath, std::string& error) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(analyze.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = "fork failed";
    return -1;
  }
  if (pid == 0) {
    // analyze ends with the server, however the server ends (a parent gone before this line sends
    // nothing, hence the check).
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(128 + SIGTERM);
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
    : JobQueue("indexes", JoinPath(reportsDir, "indexes"), 1, kMaxWaitingIndexes),  // each uses its cores
      analyze_(std::move(analyze)),
      reportsDir_(std::move(reportsDir)) {}

std::string IndexBook::DirRefusal(const std::string&, const std::string& why) const {
  return "cannot make the generation's directory in the reports directory: " + why;
}

std::unique_ptr<Job> IndexBook::Make(const IndexDraft& draft, const std::string& id, const std::string& dir,
                                     std::string& error) {
  if (!WriteWholeFile(JoinPath(dir, kSettingsName), draft.settingsText, error) ||
      !WriteWholeFile(JoinPath(dir, kCountsName), draft.countsText, error))
    return nullptr;
  // Names relative to the generation's directory, where analyze runs: the tables file's header
  // names the command that made it, and so holds no path of the server.
  auto job = std::make_unique<Generation>();
  job->id = id;
  job->dir = dir;
  job->plays = draft.plays;
  job->system = draft.system;
  job->args = {"indexes", kSettingsName, kCountsName, "--json", "--tables", kTablesName,
               "--jobs", std::to_string(draft.jobs)};
  if (!draft.plays.empty()) job->args.insert(job->args.end(), {"--plays", draft.plays});
  if (!draft.system.empty()) job->args.insert(job->args.end(), {"--system", draft.system});
  return job;
}

bool IndexBook::Launch(Job& job) {
  Generation& gen = static_cast<Generation&>(job);
  if (::access(analyze_.c_str(), X_OK) != 0) {
    gen.message = "analyze is not installed beside simulate-serve (" + fs::path(analyze_).filename().string() +
                  " missing): build or install it with the other programs";
    return false;
  }
  std::string error;
  gen.pid = SpawnAnalyze(analyze_, gen.args, gen.dir, JoinPath(gen.dir, kPartName), JoinPath(gen.dir, kLogName), error);
  if (gen.pid < 0) gen.message = "analyze could not be started: " + error;
  return gen.pid >= 0;
}

// Status 0 is a finished table, 5 one stopped with what was done; the JSON is kept only then.
void IndexBook::Ended(Job& job) {
  const int status = job.status;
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

Json IndexBook::Describe(const Job& base, bool withIndexes) {
  const Generation& job = static_cast<const Generation&>(base);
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

std::string IndexBook::TablesOf(const std::string& id) {
  const auto lock = Lock();
  const Job* job = Find(id);
  if (job == nullptr || job->pid >= 0) return "";
  const std::string path = JoinPath(job->dir, kTablesName);
  return fs::is_regular_file(path) && IsInside(reportsDir_, path) ? path : "";
}
