// The options of sharded runs: --jobs, --shards, --shard and --state, registered with the run's
// options; their values land in Options (jobs, shards, shard, stateFile).
#pragma once
#include "options.h"
