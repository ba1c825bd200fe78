// The API of index generation: POST /api/indexes, GET /api/indexes[/ID], POST /api/indexes/ID/stop,
// GET /api/indexes/ID/tables.
#pragma once
#include <httplib.h>

#include "api_routes.h"
#include "indexes.h"

void SetUpIndexRoutes(httplib::Server& server, IndexBook& indexes, const ServedDirs& dirs);
