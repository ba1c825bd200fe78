/*
 * Wires the HTTP server together: limits and hooks that apply to every request, then the routes
 * for runs, sweeps, indexes and the page. A run request passes from ReadBody to ReadRunDraft and
 * on to StageRunInputs, after which it is either only reported on (a check) or handed to the
 * RunBook as a job. Later requests look that job up by its id. The handlers capture the books, the
 * guard and dirs by reference, so these must live as long as the server does.
 */
#include "api_routes.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/version.h"
#include "api_answers.h"
#include "examples.h"
#include "run_inputs.h"
#include "run_summary.h"
#include "served_files.h"
#include "index_routes.h"
#include "job_routes.h"
#include "sweep_routes.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// POST /api/check: the request's inputs checked in a scratch area, nothing started.
void CheckInputs(const httplib::Request& req, httplib::Response& res, const ServedDirs& dirs) {
  Json body;
  if (!ReadBody(req, res, body)) return;
  RunDraft draft;
  InputFault fault;
  // A draft that cannot be read is still a successful check, so the answer is 200 with "ok" false;
  // CreateRun answers 400 for the same fault.
  if (!ReadRunDraft(body, {dirs.examples, dirs.reports}, dirs.maxJobs, draft, fault))
    return SendJson(res, 200, {{"ok", false}, {"faults", Json::array({fault.ToJson()})}, {"warnings", Json::array()}});
  // mkdtemp needs the six X at the end and overwrites them in place with a unique suffix, so two
  // checks at once get separate directories.
  std::string scratch = JoinPath(dirs.reports, ".serve/check-XXXXXX");
  std::error_code ec;
  // The parent must exist before mkdtemp runs. The error code goes unread because mkdtemp fails in
  // turn when the directory is missing.
  fs::create_directories(JoinPath(dirs.reports, ".serve"), ec);
  if (::mkdtemp(scratch.data()) == nullptr) return SendError(res, 500, "cannot make a scratch area in the reports directory");
  std::vector<std::string> args, warnings;
  std::vector<InputFault> faults;
  const bool ok = StageRunInputs(draft, scratch, args, warnings, faults);
  // Staging was done only for its faults and warnings, which are held in memory by now, so the
  // files can go before the answer is built.
  fs::remove_all(scratch, ec);
  Json list = Json::array();
  for (const InputFault& f : faults) list.push_back(f.ToJson());
  SendJson(res, 200, {{"ok", ok}, {"faults", list}, {"warnings", warnings}});
}

// One set of names is shared by CreateJob, SetUpJobRoutes and SendJobFile, which keeps the route
// prefix and the wording of answers the same among them.
const JobNames kRuns = {"/api/runs", "runs", "run", "runs", " of this server to stop"};

// POST /api/runs: checked, staged and queued; 201 with its id, or 400 naming the fault.
void CreateRun(const httplib::Request& req, httplib::Response& res, RunBook& runs, const ServedDirs& dirs) {
  Json body;
  if (!ReadBody(req, res, body)) return;
  RunDraft draft;
  InputFault fault;
  if (!ReadRunDraft(body, {dirs.examples, dirs.reports}, dirs.maxJobs, draft, fault))
    return SendJson(res, 400, FaultsBody({fault}));
  // The callback stages the inputs in the job's own directory. A null return means the refusal has
  // already been written, while the warnings of an accepted run go both into the answer and into
  // the job. It holds draft by reference, so it has to run before CreateRun returns.
  CreateJob(res, runs, kRuns, [&draft](const std::string& id, const std::string& dir, Json& answer,
                                       httplib::Response& refusal) -> std::unique_ptr<Job> {
    std::vector<std::string> args, warnings;
    std::vector<InputFault> faults;
    if (!StageRunInputs(draft, dir, args, warnings, faults)) {
      SendJson(refusal, 400, FaultsBody(faults));
      return nullptr;
    }
    answer["warnings"] = warnings;
    return RunBook::Make(id, dir, ReportNameOf(draft.settingsText), args, warnings);
  });
}

// The final states, after which a run's events end.
bool IsFinalState(const Json& state) {
  // A state object without a "state" key counts as final, which ends a stream rather than keeping
  // it open. The caller tests for null first, because value() throws on anything but an object.
  const std::string s = state.value("state", "");
  return s != "queued" && s != "running";
}

// GET /api/runs/ID/events: the run's state as server-sent events, one each time it changes (at
// least every 15 s a comment keeps the connection), until it has ended. A browser that goes away
// ends the stream at its next write.
void StreamEvents(const std::string& id, httplib::Response& res, RunBook& runs) {
  // An unknown id is refused here, while a plain 404 can still be sent; once the stream has begun,
  // its status is fixed.
  if (runs.State(id).is_null()) return SendError(res, 404, "there is no run " + id);
  res.set_header("Cache-Control", "no-cache");
  // The provider runs after this function has returned, so it copies id; runs is only referenced.
  res.set_chunked_content_provider("text/event-stream", [id, &runs](size_t, httplib::DataSink& sink) {
    std::string last;
    auto lastWrite = std::chrono::steady_clock::now();
    for (;;) {
      if (!sink.is_writable()) return false;
      const Json state = runs.State(id);
      std::string text = state.dump();
      // The whole serialized state is compared, so a change in any field sends an event. last
      // starts empty, hence the first pass sends the current state at once. Polling every 250 ms
      // means that a change is noticed about a quarter of a second late at most, and several
      // changes within one pause merge into one event.
      if (text != last) {
        const std::string event = "data: " + text + "\n\n";
        if (!sink.write(event.data(), event.size())) return false;
        last = std::move(text);
        lastWrite = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - lastWrite > std::chrono::seconds(15)) {
        if (!sink.write(": alive\n\n", 10)) return false;
        lastWrite = std::chrono::steady_clock::now();
      }
      // This test follows the write, so the browser receives the final state before the stream
      // closes. A run that disappears meanwhile is sent as null and also ends the stream.
      if (state.is_null() || IsFinalState(state)) {
        sink.done();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
  });
}

void SetUpRunRoutes(httplib::Server& server, RunBook& runs, const ServedDirs& dirs) {
  server.Post("/api/check", [&dirs](const httplib::Request& req, httplib::Response& res) { CheckInputs(req, res, dirs); });
  server.Post("/api/runs", [&runs, &dirs](const httplib::Request& req, httplib::Response& res) {
    CreateRun(req, res, runs, dirs);
  });
  SetUpJobRoutes(server, runs, kRuns);
  server.Get(R"(/api/runs/([A-Za-z0-9._-]+)/events)", [&runs](const httplib::Request& req, httplib::Response& res) {
    StreamEvents(req.matches[1], res, runs);
  });
  // GET /api/runs/ID/summary: simulate summary's figures and ramps of the run's twin.
  server.Get(R"(/api/runs/([A-Za-z0-9._-]+)/summary)", [&runs, &dirs](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const std::string twin = runs.FileOf(id, "json");
    // An empty path covers two cases, an unknown run and a run without a twin; asking for the
    // state tells them apart.
    if (twin.empty()) {
      if (runs.State(id).is_null()) return SendError(res, 404, "there is no run " + id);
      return SendError(res, 404, "the run " + id + " has no results twin (yet)");
    }
    Json summary;
    std::string error;
    if (!SummaryOfTwin(dirs.simulate, twin, JoinPath(dirs.reports, ".serve"), summary, error))
      return SendError(res, 422, "the run's twin has no summary: " + error);
    SendJson(res, 200, summary);
  });
  server.Get(R"(/api/runs/([A-Za-z0-9._-]+)/(report|json|csv))", [&runs](const httplib::Request& req,
                                                                         httplib::Response& res) {
    const std::string id = req.matches[1], kind = req.matches[2];
    // The path may be empty here; it is passed on to SendJobFile together with the words for that
    // case.
    const std::string path = runs.FileOf(id, kind);
    SendJobFile(req, res, runs, kRuns, id, path, fs::path(path).filename().string(), "has no " + kind + " file");
  });
}

void SetUpPageRoutes(httplib::Server& server, const ServedDirs& dirs) {
  server.Get("/api", [](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, {{"api", kApiVersion}, {"version", kProjectVersion}});
  });
  server.Get("/api/examples", [&dirs](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, ListExamples(dirs.examples, dirs.reports));
  });
  server.Get(R"(/api/examples/([^/]+))", [&dirs](const httplib::Request& req, httplib::Response& res) {
    bool ok = true;
    const std::string name = req.matches[1];
    std::string text = ExampleText(dirs.examples, dirs.reports, name, ok);
    if (!ok) return SendError(res, 404, "there is no example " + name);
    res.set_content(std::move(text), "text/plain; charset=utf-8");
  });
  server.Get("/vendor/chart.js", [&dirs](const httplib::Request&, httplib::Response& res) {
    if (dirs.chartJs.empty())
      return SendError(res, 404, "Chart.js is not installed (apt-get install libjs-chart.js): the page draws no charts");
    SendFile(res, dirs.chartJs, "chart.js", false);
  });
  server.Get("/", [&dirs](const httplib::Request&, httplib::Response& res) {
    SendFile(res, JoinPath(dirs.web, "index.html"), "index.html", false);
  });
  // Handlers are tried in the order they were registered, and this pattern also matches "/api", so
  // it must stay after that route. The pattern admits no slash, so only files directly in the web
  // directory can be asked for.
  server.Get(R"(/([A-Za-z0-9._-]+))", [&dirs](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    const std::string path = ResolveInside(dirs.web, name);
    if (path.empty()) return SendError(res, 404, "there is no page file " + name);
    SendFile(res, path, name, false);
  });
}

}  // namespace

void SetUpRoutes(httplib::Server& server, const RequestGuard& guard, RunBook& runs, SweepBook& sweeps,
                 IndexBook& indexes, const ServedDirs& dirs) {
  server.set_payload_max_length(kMaxBodyBytes);
  // The page loads only the server's own scripts and styles, and no other site may frame it.
  server.set_default_headers({{"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"},
                              {"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"}});
  // This runs ahead of the routes: Unhandled lets the request continue to them, Handled ends it
  // with the 403 already filled in. A missing header reaches the guard as an empty string.
  server.set_pre_routing_handler([&guard](const httplib::Request& req, httplib::Response& res) {
    const std::string refusal = guard.Refusal(req.get_header_value("Host"), req.get_header_value("Origin"));
    if (refusal.empty()) return httplib::Server::HandlerResponse::Unhandled;
    SendError(res, 403, refusal);
    return httplib::Server::HandlerResponse::Handled;
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    // The hook also runs for errors that a route has answered itself; leaving a filled body alone
    // keeps that route's own message. Only bare statuses, such as an unmatched path or an
    // oversized body, get a text here.
    if (!res.body.empty()) return;
    if (res.status == 413) return SendError(res, 413, "the request's body is larger than 1 MB");
    SendError(res, res.status, res.status == 404 ? "there is no such page or API endpoint" : "the request was refused");
  });
  // An exception thrown by a handler ends as this fixed text, without the exception's own message.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    SendError(res, 500, "the server failed to answer this request");
  });
  SetUpRunRoutes(server, runs, dirs);
  SetUpSweepRoutes(server, sweeps, dirs);
  SetUpIndexRoutes(server, indexes, dirs);
  SetUpPageRoutes(server, dirs);
}
