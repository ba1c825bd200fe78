// Running the shards of a plan, at most N at a time, with the progress line and the signals of
// the user.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_shards.h"

// The number of shards of a run when --shards is not given: fixed, so that a seed gives one report
// whatever machine or --jobs runs it, and a multiple of the usual numbers of cores (1 to 6, 8, 10, 12,
// 15, 20, 24, 30, 40, 60), so that the shards' waves fill them. A run of fewer shoes has a shard a shoe.
inline constexpr std::uint32_t kDefaultShards = 120;

// Waits for the process while StopSignals are installed, passing each signal of the user on to it
// as SIGTERM; its status as StatusOfWait gives it.
int WaitPassingSignals(pid_t pid);

struct ShardOutcome {
  bool started = false;
  int status = -1;     // exit status, or 128 + signal
  std::string error;   // when it could not be started
};

struct JobsResult {
  std::vector<ShardOutcome> outcomes;  // by shard index
  bool stopped = false;                // a signal asked for the end with a report
  bool abandoned = false;              // a second signal: no report
  bool postponed = false;              // SIGUSR1 or --postpone-after asked for the postponement
};

// Runs the shards of the plan with these indices (all when empty), at most jobs at a time, showing
// the progress line on stderr when asked. When the plan is postponable, SIGUSR1 or the end of its
// postponeAfter seconds asks every running shard to postpone itself, and no shard begins after.
JobsResult RunJobs(const ShardPlan& plan, int jobs, bool showProgress, const std::vector<std::uint32_t>& indices = {});

// Signals of the user while shards run: the first asks for the end with a report, the second for
// abandoning the run. Installed for the life of the object.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  static int Count();
};

// SIGUSR1 while a sharded run may be postponed: the request to postpone it. Installed for the life
// of the object.
class PostponeSignal {
 public:
  PostponeSignal();
  ~PostponeSignal();
  static bool Requested();
};
