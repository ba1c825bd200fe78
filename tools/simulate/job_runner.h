// Starting engine processes without a shell and running the shards of a plan, at most N at a
// time, with the progress line and the signals of the user.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_shards.h"

// Starts path with args in dir; stdin from /dev/null, stdout (and stderr unless keepStderr) to
// logPath (empty: inherited). A process of its own group, so that a Ctrl-C of the terminal reaches
// only simulate, which decides what the shards are told. Returns the pid, or -1 with error set.
pid_t SpawnProcess(const std::string& path, const std::vector<std::string>& args, const std::string& dir,
                   const std::string& logPath, bool keepStderr, bool ownGroup, std::string& error);
// Waits for the process; its exit status, or 128 + the signal that ended it.
int WaitProcess(pid_t pid);

// Waits for the process while StopSignals are installed, passing each signal of the user on to it
// as SIGTERM; its status as WaitProcess gives it.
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
};

// Runs the shards of the plan with these indices (all when empty), at most jobs at a time, showing
// the progress line on stderr when asked.
JobsResult RunJobs(const ShardPlan& plan, int jobs, bool showProgress, const std::vector<std::uint32_t>& indices = {});

// Signals of the user while shards run: the first asks for the end with a report, the second for
// abandoning the run. Installed for the life of the object.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  static int Count();
};
