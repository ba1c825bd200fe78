// The HTTP side of the server: the checks every request passes (its Host and Origin, its size),
// the JSON API of docs/api.md and the page's files.
#pragma once
#include <httplib.h>

#include <string>

#include "request_guard.h"
#include "indexes.h"
#include "runs.h"
#include "sweeps.h"

// The most a request's body may hold; a larger one is refused with 413.
inline constexpr std::size_t kMaxBodyBytes = 1 << 20;
// The version of the API, in GET /api and docs/api.md.
inline constexpr int kApiVersion = 1;

struct ServedDirs {
  std::string web, examples, reports;  // absolute
  std::string chartJs;                 // the installed Chart.js, or empty
  int maxJobs = 0;                     // the most shards one run may use (0: no cap)
  std::string simulate;                // the program simulate (summary of a twin)
};

// Sets up every route of the server on server. guard, runs, sweeps and indexes outlive the server.
void SetUpRoutes(httplib::Server& server, const RequestGuard& guard, RunBook& runs, SweepBook& sweeps,
                 IndexBook& indexes, const ServedDirs& dirs);
