// The progress file of --progress-file and the progress line of a plain run.
#include "progress_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

// What the file says, shared by the watch's thread and the end of the run.
struct ProgressState {
  // Guards the fields below. They are used by the watch's thread and by the functions the main
  // program calls, so each of these takes the lock first.
  std::mutex lock;
  std::string path;  // empty: no progress file
  Clock::time_point start;
  // The newest figures. They outlive a single watch, so the next one, or the last write, goes on
  // from them.
  ProgressTotals last;
  std::string message, report;
  bool writeFailed = false;
} state;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Json OrNull(bool known, double value) { return known ? Json(value) : Json(nullptr); }
Json PathOrNull(const std::string& path) { return path.empty() ? Json(nullptr) : Json(path); }

// The part shared by the running and the final object. The counts are held as doubles and written
// as whole numbers; a figure not yet known becomes null, so that a reader can tell it from a real
// zero.
Json RunningObject(const ProgressTotals& t, const char* stateName) {
  Json j;
  j["version"] = 1;
  j["state"] = stateName;
  j["rounds"] = std::llround(t.rounds);
  j["shoes"] = std::llround(t.shoes);
  j["maxShoes"] = t.limited ? Json(std::llround(t.maxShoes)) : Json(nullptr);
  j["rate"] = t.rate;
  j["eta"] = OrNull(t.timeLeftKnown, t.timeLeft);
  j["advantage"] = OrNull(t.advantageKnown, t.advantage);
  j["se"] = OrNull(t.advantageKnown, t.se);
  j["seconds"] = t.seconds;
  return j;
}


// Replaces the file in one step: a reader sees the old object or the new one, never a part. Said
// once on stderr when it fails (a full disk), and the run goes on.
void ReplaceFile(const std::string& path, const std::string& text, bool& failedBefore) {
  // The temporary file lies beside the target because a rename replaces a file in one step only
  // within one file system.
  std::string temporary = path + ".XXXXXX";
  // mkstemp fills in the X's in place and creates the file for its owner alone, which is why the
  // mode is widened below for other readers.
  const int fd = ::mkstemp(temporary.data());
  bool ok = fd >= 0;
  if (ok) {
    ::fchmod(fd, 0644);
    const std::string body = text + "\n";
    std::size_t done = 0;
    // write may take a part of the text or be interrupted by a signal, so the rest is offered
    // again until it is all written or a real error comes.
    while (ok && done < body.size()) {
      const ssize_t n = ::write(fd, body.data() + done, body.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += std::size_t(n);
    }
    // close stands first in the condition so that the descriptor is released after a failed write
    // too. Its own result counts, since a write error may show up only here.
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path.c_str()) == 0;
    // After a failure the old file stays as it was and the half-written temporary is taken away.
    if (!ok) std::remove(temporary.c_str());
  }
  if (!ok && !failedBefore) std::fprintf(stderr, "simulate: the progress file %s cannot be written\n", path.c_str());
  failedBefore = failedBefore || !ok;
}

// The run's files beside its report: those that are there.
std::string IfThere(const std::string& path) {
  // With an error code the test does not throw; a path that cannot be examined counts as not
  // there.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec) ? path : "";
}

}  // namespace

std::string RunningProgressJson(const ProgressTotals& totals) { return RunningObject(totals, "running").dump(); }

std::string EndProgressJson(const ProgressTotals& totals, int status, const std::string& message,
                            const std::string& report, const std::string& json, const std::string& csv) {
  // Starts from the running object, so the shared keys keep their places; eta is overwritten and
  // the closing keys follow.
  Json j = RunningObject(totals, EndStateOf(status));
  j["eta"] = nullptr;  // nothing is left to play
  j["status"] = status;
  j["message"] = message.empty() ? Json(nullptr) : Json(message);
  j["report"] = PathOrNull(report);
  j["json"] = PathOrNull(json);
  j["csv"] = PathOrNull(csv);
  // Paths and messages may hold bytes that are not UTF-8, on which dump would throw by default;
  // here they are replaced and the object is still written.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string StartProgressFile(const std::string& path) {
  std::error_code ec;
  // Made absolute first: a bare file name has an empty parent path, and the stored path must hold
  // even if the working directory changes.
  const fs::path absolute = fs::absolute(path, ec);
  const fs::path dir = absolute.parent_path();
  if (ec || !fs::is_directory(dir, ec)) return "the directory of --progress-file " + path + " does not exist";
  if (fs::is_directory(absolute, ec)) return "--progress-file " + path + " is a directory";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return "the directory of --progress-file " + path + " cannot be written";
  std::lock_guard<std::mutex> hold(state.lock);
  state.path = absolute.string();
  state.start = Clock::now();
  state.last = ProgressTotals{};
  state.message.clear();
  state.report.clear();
  state.writeFailed = false;
  // If this first write fails, that is said on stderr but the file stays active, so later writes
  // try again.
  ReplaceFile(state.path, RunningProgressJson(state.last), state.writeFailed);
  return "";
}

bool ProgressFileActive() {
  std::lock_guard<std::mutex> hold(state.lock);
  return !state.path.empty();
}

namespace {

// The figures of the whole run from its report's JSON twin, where there is one: they hold the
// shards a resumed run did not play again, which no progress file watched showed.
void TakeFiguresOfTwin(const std::string& jsonPath, ProgressTotals& t) {
  std::ifstream in(jsonPath);
  // Parsing without exceptions: a missing or broken twin gives a discarded value, and the watched
  // figures stay.
  const Json twin = Json::parse(in, nullptr, false);
  if (twin.is_discarded() || !twin.is_object() || !twin.contains("main") || !twin["main"].is_object()) return;
  const Json& main = twin["main"];
  // Overwrites a figure only when the twin has a number for it.
  auto number = [&main](const char* key, double& into) {
    if (main.contains(key) && main[key].is_number()) into = main[key].get<double>();
  };
  number("roundsPlayed", t.rounds);
  number("shoesPlayed", t.shoes);
  if (t.limited) t.share = std::fmin(t.shoes / t.maxShoes, 1.0);
  if (main.contains("initialBetAdvantage") && main["initialBetAdvantage"].is_number() && t.rounds > 0) {
    t.advantageKnown = true;
    number("initialBetAdvantage", t.advantage);
    number("initialBetAdvantageSe", t.se);
  }
}

}  // namespace

void FinishProgressFile(int status) {
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.path.empty()) return;
  state.last.seconds = SecondsSince(state.start);
  const std::string report = IfThere(state.report);
  // The twins' names are derived from the report's, so without a report there is nothing to look
  // for.
  const std::string json = report.empty() ? "" : IfThere(report + ".json");
  const std::string csv = report.empty() ? "" : IfThere(report + ".counts.csv");
  if (!json.empty()) TakeFiguresOfTwin(json, state.last);
  ReplaceFile(state.path, EndProgressJson(state.last, status, state.message, report, json, csv), state.writeFailed);
  // An empty path marks the file as finished: a second call returns early and a later watch no
  // longer writes over the last object.
  state.path.clear();
}

void NoteRunMessage(const std::string& message) {
  std::lock_guard<std::mutex> hold(state.lock);
  // The first message is kept; later ones do not replace it.
  if (state.message.empty()) state.message = message;
}

void NoteRunReport(const std::string& reportPath) {
  std::lock_guard<std::mutex> hold(state.lock);
  state.report = reportPath;
}

bool ProgressLineBesideEngine() {
  if (::isatty(STDERR_FILENO) == 0) return false;
  // Stdout is not a terminal here, so no full screen can be drawn over.
  if (::isatty(STDOUT_FILENO) == 0) return true;
  struct stat out {}, err {};
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  // Two different terminals have different device numbers; with the same one the line is left out.
  return out.st_rdev != err.st_rdev;
}

ProgressWatch::ProgressWatch(std::vector<std::string> sources, std::size_t count, bool showLine)
    : sources_(std::move(sources)), count_(count), showLine_(showLine) {
  // Started in the body, when the members that Run uses are ready.
  thread_ = std::thread([this] { Run(); });
}

ProgressWatch::~ProgressWatch() {
  {
    // Set under the lock, so that the thread cannot test stop_, miss the notification and then
    // sleep through its full wait.
    std::lock_guard<std::mutex> hold(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  // Waits for the thread's last pass, so once the watch is destroyed the shared figures are final.
  if (thread_.joinable()) thread_.join();
}

void ProgressWatch::Run() {
  // The user's signals go to the thread that waits for the engine, as without a watch.
  sigset_t signals;
  sigemptyset(&signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&signals, sig);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  const Clock::time_point start = Clock::now();
  Clock::time_point lastWrite = start;
  bool lineShown = false;
  // The stop is tested at the loop's head, so after it is seen the body still runs once more and
  // reads the sources a last time.
  for (bool stopping = false; !stopping;) {
    {
      std::unique_lock<std::mutex> hold(lock_);
      // Returns the value of stop_: false after a quarter of a second without a stop, true at once
      // when the watch ends.
      stopping = wake_.wait_for(hold, std::chrono::milliseconds(250), [this] { return stop_; });
    }
    std::vector<ShardProgress> shards;
    // The sources are read before state.lock is taken, so that slow reading does not hold up the
    // other functions.
    for (const std::string& source : sources_) shards.push_back(ReadProgress(source));
    const ProgressTotals totals = SumProgress(shards, count_, SecondsSince(start));
    {
      std::lock_guard<std::mutex> hold(state.lock);
      // A source gone at the end (the engine's directory removed) keeps the figures read before.
      if (!sources_.empty() && (totals.rounds >= state.last.rounds || !stopping)) state.last = totals;
      // Counted from the start of the progress file when there is one, so that the elapsed time
      // runs on across several watches.
      state.last.seconds = SecondsSince(state.path.empty() ? start : state.start);
      // The closing pass leaves the file alone; FinishProgressFile writes the final object.
      if (!state.path.empty() && !stopping && Clock::now() - lastWrite >= std::chrono::milliseconds(500)) {
        lastWrite = Clock::now();
        ReplaceFile(state.path, RunningProgressJson(state.last), state.writeFailed);
      }
    }
    bool known = false;
    for (const ShardProgress& p : shards) known = known || p.known;
    if (showLine_ && known) {
      // The carriage return goes back to the start of the line, and the escape sequence clears
      // what a longer earlier line left behind.
      std::fprintf(stderr, "\r%s\x1b[K", ProgressLine(shards, count_, SecondsSince(start)).c_str());
      std::fflush(stderr);
      lineShown = true;
    }
  }
  if (lineShown) {
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
}

const char* EndStateOf(int status) {
  switch (status) {
    case 0: return "finished";
    case 3: return "postponed";
    case 4: return "abandoned";
    case 5: return "stopped";
    default: return "failed";
  }
}
