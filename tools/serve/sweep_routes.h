// The sweep endpoints of the API (docs/api.md): POST /api/sweeps, GET /api/sweeps, GET
// /api/sweeps/ID, POST /api/sweeps/ID/stop, GET /api/sweeps/ID/csv and /json.
#pragma once
#include <httplib.h>

#include "api_routes.h"
#include "sweeps.h"

// The most sweeps that wait for their turn; one more is refused with 429.
inline constexpr int kMaxWaitingSweeps = 8;

void SetUpSweepRoutes(httplib::Server& server, SweepBook& sweeps, const ServedDirs& dirs);
