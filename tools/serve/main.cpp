// simulate-serve: the local web front end of simulate (simulate serve execs it). Serves the page
// of web/ and the JSON API of docs/api.md; each run is a child process of simulate.
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "api_routes.h"
#include "request_guard.h"
#include "runs.h"
#include "serve_options.h"
#include "indexes.h"
#include "sweeps.h"
#include "served_files.h"
#include "simulate/command_line.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;

namespace {

std::atomic<int> gStopSignals{0};

void CountStop(int) { gStopSignals.fetch_add(1); }

// dir when given, else share/blackjack_engine/NAME beside the programs' directory, as installed
// (and as the build tree lays it out).
std::string InstalledDir(const std::string& given, const std::string& binDir, const std::string& name) {
  if (!given.empty()) return given;
  return (fs::path(binDir).parent_path() / "share" / "blackjack_engine" / name).string();
}

std::string Absolute(const std::string& dir) {
  std::error_code ec;
  const fs::path path = fs::canonical(dir, ec);
  return ec ? "" : path.string();
}

// Looks at the jobs until Ctrl-C or SIGTERM, then stops every one (the runs with their reports),
// each kind at once, then the server. The jobs are started from this thread, which lives as long
// as the server: the signal a child gets when its parent ends follows the thread that started it.
void WatchJobs(httplib::Server& server, const std::vector<JobQueue*>& books) {
  while (gStopSignals.load() == 0) {
    for (JobQueue* book : books) book->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::fprintf(stderr, "simulate serve: stopping the runs (each writes the report of what was played)\n");
  for (JobQueue* book : books) book->StopEvery();
  const auto idle = [&books] {
    return std::all_of(books.begin(), books.end(), [](JobQueue* book) { return book->Idle(); });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!idle() && std::chrono::steady_clock::now() < deadline) {
    for (JobQueue* book : books) book->Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  server.stop();
}

}  // namespace

int main(int argc, char** argv) {
  ServeOptions opt;
  const int parsed = ParseServeOptions(std::vector<std::string>(argv + 1, argv + argc), opt);
  if (parsed >= 0) return parsed;

  const std::string binDir = opt.binDir.empty() ? OwnDirectory(argv[0]) : opt.binDir;
  const std::string simulate = JoinPath(binDir, "simulate");
  if (const std::string problem = CheckProgram(simulate); !problem.empty())
    return Fail(problem + "; name the programs' directory with --bin DIR");
  ServedDirs dirs;
  dirs.web = Absolute(InstalledDir(opt.webDir, binDir, "web"));
  dirs.examples = Absolute(InstalledDir(opt.examplesDir, binDir, "examples"));
  if (dirs.web.empty() || ResolveInside(dirs.web, "index.html").empty())
    return Fail("the page's files are not installed beside the programs; name them with --web DIR");
  if (dirs.examples.empty()) return Fail("the examples are not installed beside the programs; name them with --examples DIR");
  std::string error;
  if (!PrepareDirectory(opt.reportsDir, "the reports directory", dirs.reports, error)) return Fail(error);
  dirs.chartJs = FindChartJs();
  dirs.maxJobs = opt.jobs;
  dirs.simulate = simulate;
  if (dirs.chartJs.empty())
    std::fprintf(stderr, "simulate serve: warning: Chart.js is not installed (apt-get install libjs-chart.js): "
                         "the page draws no charts\n");

  struct sigaction stop {};
  stop.sa_handler = CountStop;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGINT, &stop, nullptr);
  ::sigaction(SIGTERM, &stop, nullptr);
  ::signal(SIGPIPE, SIG_IGN);  // a browser closed mid-stream is a failed write, not the end

  httplib::Server server;
  int port = opt.port;
  if (port == 0) port = server.bind_to_any_port(opt.host);
  else if (!server.bind_to_port(opt.host, port)) port = -1;
  if (port <= 0) return Fail("cannot listen on " + opt.host + " port " + std::to_string(opt.port));
  if (!IsLoopbackHost(opt.host))
    std::fprintf(stderr, "simulate serve: warning: listening on %s, not on loopback only: other machines can reach "
                         "this server and start runs on it (there is no login)\n", opt.host.c_str());

  RequestGuard guard(opt.host, port);
  RunBook runs(simulate, dirs.reports, opt.runs);
  SweepBook sweeps(simulate, dirs.reports);
  IndexBook indexes(JoinPath(binDir, "analyze"), dirs.reports);
  SetUpRoutes(server, guard, runs, sweeps, indexes, dirs);
  std::printf("simulate serve: open %s  (reports in %s; Ctrl-C stops the server and its runs)\n",
              guard.Address().c_str(), dirs.reports.c_str());
  std::fflush(stdout);

  std::thread watcher(WatchJobs, std::ref(server), std::vector<JobQueue*>{&runs, &sweeps, &indexes});
  const bool listened = server.listen_after_bind();
  gStopSignals.fetch_add(listened ? 0 : 1);
  watcher.join();
  return listened ? 0 : Fail("the server stopped listening");
}
