// The route handling the three kinds of job share: their list, a job's state, stopping one, a
// job's file, and the end of the POST that makes one (the waiting limit, its directory, queued).
#pragma once
#include <httplib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jobs.h"
#include "run_inputs.h"

// How the routes of a kind name it.
struct JobNames {
  std::string path;         // "/api/runs"
  std::string listKey;      // "runs", the key of GET path's list
  std::string one;          // "run", in "there is no run ID"
  std::string many;         // "runs", in "too many runs are waiting"
  std::string stopMissing;  // the end of "there is no run ID" when there is none to stop
};

// The id pattern of the routes.
inline const std::string kJobId = "([A-Za-z0-9._-]+)";

// GET path (the list), GET path/ID (its state, 404 naming it) and POST path/ID/stop (202).
void SetUpJobRoutes(httplib::Server& server, JobQueue& book, const JobNames& names);

// A 400 body: the first fault's fields, and every fault under "faults".
nlohmann::ordered_json FaultsBody(const std::vector<InputFault>& faults);

// Fills the new job's directory and makes the job, with the keys of the 201 answer after the id;
// null when it refuses, with res answered.
using JobStager = std::function<std::unique_ptr<Job>(const std::string& id, const std::string& dir,
                                                     nlohmann::ordered_json& answer, httplib::Response& res)>;

// The end of a POST that makes a job of the kind: 429 when as many as may wait do, a fresh
// directory (removed again when the job is not queued), stage's job queued, then 201 with its
// Location and its id.
void CreateJob(httplib::Response& res, JobQueue& book, const JobNames& names, const JobStager& stage);

// A job's file (path, empty when it has none) as the answer under name: 404 naming the job when
// there is no such job, or saying missing ("has no csv file") when it has not that file.
void SendJobFile(const httplib::Request& req, httplib::Response& res, JobQueue& book, const JobNames& names,
                 const std::string& id, const std::string& path, const std::string& name, const std::string& missing);
