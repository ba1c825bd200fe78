#include "sweep_routes.h"

#include <filesystem>

#include "api_answers.h"
#include "sweep_inputs.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

Json FaultsBody(const std::vector<InputFault>& faults) {
  Json body = faults.front().ToJson();
  body["faults"] = Json::array();
  for (const InputFault& f : faults) body["faults"].push_back(f.ToJson());
  return body;
}

// POST /api/sweeps: checked, staged in the sweep's directory and queued; 201 with its id, or 400
// naming the fault.
void CreateSweep(const httplib::Request& req, httplib::Response& res, SweepBook& sweeps, const ServedDirs& dirs) {
  Json body;
  if (!ReadBody(req, res, body)) return;
  SweepDraft draft;
  InputFault fault;
  if (!ReadSweepDraft(body, {dirs.examples, dirs.reports}, dirs.maxJobs, draft, fault))
    return SendJson(res, 400, FaultsBody({fault}));
  if (sweeps.Waiting() >= kMaxWaitingSweeps)
    return SendError(res, 429, "too many sweeps are waiting (" + std::to_string(kMaxWaitingSweeps) + "): stop some first");
  std::string id, dir, error;
  if (!sweeps.NewSweepDir(id, dir, error)) return SendError(res, 500, error);
  std::vector<std::string> args, warnings;
  std::vector<InputFault> faults;
  if (!StageSweepInputs(draft, dir, args, warnings, faults)) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    return SendJson(res, 400, FaultsBody(faults));
  }
  sweeps.Queue(id, dir, args, draft.varied, draft.points, warnings);
  res.set_header("Location", "/api/sweeps/" + id);
  SendJson(res, 201, {{"id", id}, {"points", draft.points}, {"warnings", warnings}});
}

}  // namespace

void SetUpSweepRoutes(httplib::Server& server, SweepBook& sweeps, const ServedDirs& dirs) {
  server.Post("/api/sweeps", [&sweeps, &dirs](const httplib::Request& req, httplib::Response& res) {
    CreateSweep(req, res, sweeps, dirs);
  });
  server.Get("/api/sweeps", [&sweeps](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, {{"sweeps", sweeps.List()}});
  });
  server.Get(R"(/api/sweeps/([A-Za-z0-9._-]+))", [&sweeps](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const Json state = sweeps.State(id);
    if (state.is_null()) return SendError(res, 404, "there is no sweep " + id);
    SendJson(res, 200, state);
  });
  server.Post(R"(/api/sweeps/([A-Za-z0-9._-]+)/stop)", [&sweeps](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    std::string state;
    if (!sweeps.Stop(id, state)) return SendError(res, 404, "there is no sweep " + id + " of this server to stop");
    SendJson(res, 202, {{"id", id}, {"state", state}});
  });
  server.Get(R"(/api/sweeps/([A-Za-z0-9._-]+)/(csv|json))", [&sweeps](const httplib::Request& req,
                                                                     httplib::Response& res) {
    const std::string id = req.matches[1], kind = req.matches[2];
    const std::string path = sweeps.FileOf(id, kind);
    if (path.empty()) {
      if (sweeps.State(id).is_null()) return SendError(res, 404, "there is no sweep " + id);
      return SendError(res, 404, "the sweep " + id + " has no " + kind + " file (it has not finished)");
    }
    SendFile(res, path, "sweep." + kind, req.has_param("download"));
  });
}
