/*
 * Answers HTTP requests from a JobQueue, with the paths and wording taken from a JobNames, so that
 * one set of handlers fits several kinds of job. The handlers hold a reference to the queue and a
 * copy of the names: the queue must outlive the server's routes, the names need not. Creating a
 * job goes through NewJobDir, the kind's stager and Queue, in that order.
 */
#include "job_routes.h"

#include <filesystem>

#include "api_answers.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The list must not be empty, as front() of an empty vector is undefined. The first fault appears
// twice: at the top level and as faults[0].
Json FaultsBody(const std::vector<InputFault>& faults) {
  Json body = faults.front().ToJson();
  body["faults"] = Json::array();
  for (const InputFault& f : faults) body["faults"].push_back(f.ToJson());
  return body;
}

void SetUpJobRoutes(httplib::Server& server, JobQueue& book, const JobNames& names) {
  server.Get(names.path, [&book, names](const httplib::Request&, httplib::Response& res) {
    SendJson(res, 200, {{names.listKey, book.List()}});
  });
  server.Get(names.path + "/" + kJobId, [&book, names](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const Json state = book.State(id);
    if (state.is_null()) return SendError(res, 404, "there is no " + names.one + " " + id);
    SendJson(res, 200, state);
  });
  server.Post(names.path + "/" + kJobId + "/stop", [&book, names](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    std::string state;
    if (!book.Stop(id, state)) return SendError(res, 404, "there is no " + names.one + " " + id + names.stopMissing);
    SendJson(res, 202, {{"id", id}, {"state", state}});
  });
}

void CreateJob(httplib::Response& res, JobQueue& book, const JobNames& names, const JobStager& stage) {
  const std::string full = "too many " + names.many + " are waiting (" + std::to_string(book.MaxWaiting()) +
                           "): stop some first";
  // Refused before anything is staged; Queue checks again, in one step with the queueing.
  if (book.Waiting() >= book.MaxWaiting()) return SendError(res, 429, full);
  std::string id, dir, error;
  if (!book.NewJobDir(id, dir, error)) return SendError(res, 500, error);
  Json answer = Json::object();
  std::unique_ptr<Job> job = stage(id, dir, answer, res);
  // Noted before job is moved from. A null job means that stage has already answered in res, so
  // only a full queue gets its 429 below.
  const bool staged = job != nullptr;
  if (!staged || !book.Queue(std::move(job))) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (staged) SendError(res, 429, full);
    return;
  }
  res.set_header("Location", names.path + "/" + id);
  Json body = {{"id", id}};
  // A key "id" among stage's would replace the one set above.
  for (const auto& [key, value] : answer.items()) body[key] = value;
  SendJson(res, 201, body);
}

void SendJobFile(const httplib::Request& req, httplib::Response& res, JobQueue& book, const JobNames& names,
                 const std::string& id, const std::string& path, const std::string& name, const std::string& missing) {
  if (path.empty()) {
    // State also asks DescribeOnDisk, so a job that the kind finds on disk counts as there.
    if (book.State(id).is_null()) return SendError(res, 404, "there is no " + names.one + " " + id);
    return SendError(res, 404, "the " + names.one + " " + id + " " + missing);
  }
  SendFile(res, path, name, req.has_param("download"));
}
