/*
 * Puts the sweep endpoints on the HTTP server. A POST body becomes a draft, which is staged in a
 * job directory and queued in the SweepBook as a job. The shared job routes get the same book and
 * names, and the two result files have a route here. The handlers hold the book and the
 * directories by reference, so both must outlive the server.
 */
#include "sweep_routes.h"

#include "api_answers.h"
#include "job_routes.h"
#include "sweep_inputs.h"

using Json = nlohmann::ordered_json;

namespace {

const JobNames kSweeps = {"/api/sweeps", "sweeps", "sweep", "sweeps", " of this server to stop"};

// POST /api/sweeps: checked, staged in the sweep's directory and queued; 201 with its id, or 400
// naming the fault.
void CreateSweep(const httplib::Request& req, httplib::Response& res, SweepBook& sweeps, const ServedDirs& dirs) {
  Json body;
  if (!ReadBody(req, res, body)) return;
  SweepDraft draft;
  InputFault fault;
  if (!ReadSweepDraft(body, {dirs.examples, dirs.reports}, dirs.maxJobs, draft, fault))
    return SendJson(res, 400, FaultsBody({fault}));
  // Null with refusal filled in means that no job came of it. The draft is captured by reference,
  // so the callback has to run before CreateSweep returns.
  CreateJob(res, sweeps, kSweeps, [&draft](const std::string& id, const std::string& dir, Json& answer,
                                           httplib::Response& refusal) -> std::unique_ptr<Job> {
    std::vector<std::string> args, warnings;
    std::vector<InputFault> faults;
    if (!StageSweepInputs(draft, dir, args, warnings, faults)) {
      SendJson(refusal, 400, FaultsBody(faults));
      return nullptr;
    }
    answer["points"] = draft.points;
    answer["warnings"] = warnings;
    return SweepBook::Make(id, dir, args, draft.varied, draft.points, warnings);
  });
}

}  // namespace

void SetUpSweepRoutes(httplib::Server& server, SweepBook& sweeps, const ServedDirs& dirs) {
  server.Post("/api/sweeps", [&sweeps, &dirs](const httplib::Request& req, httplib::Response& res) {
    CreateSweep(req, res, sweeps, dirs);
  });
  SetUpJobRoutes(server, sweeps, kSweeps);
  server.Get(R"(/api/sweeps/([A-Za-z0-9._-]+)/(csv|json))", [&sweeps](const httplib::Request& req,
                                                                     httplib::Response& res) {
    const std::string id = req.matches[1], kind = req.matches[2];
    SendJobFile(req, res, sweeps, kSweeps, id, sweeps.FileOf(id, kind), "sweep." + kind,
                "has no " + kind + " file (it has not finished)");
  });
}
