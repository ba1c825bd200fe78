// The sweep endpoints of the API (docs/api.md): POST /api/sweeps, GET /api/sweeps, GET
// /api/sweeps/ID, POST /api/sweeps/ID/stop, GET /api/sweeps/ID/csv and /json.
#pragma once
#include <httplib.h>

#include "api_routes.h"
#include "sweeps.h"

void SetUpSweepRoutes(httplib::Server& server, SweepBook& sweeps, const ServedDirs& dirs);
