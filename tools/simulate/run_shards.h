// A simulation run as K shards: the plan (checked inputs, the run directory with the staged
// inputs), each shard's working directory, and the runs of simulate --jobs and --shard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"
#include "settings_input.h"

struct ShardPlan {
  Options opt;
  std::vector<std::string> args;  // simulate's own arguments, for the rerun message
  std::string binDir, build, engine, mksettings;
  std::string reportsAbs;
  std::string runDir;   // holds inputs/, shard-I/ and shard-I.state
  std::string stateDir;  // absolute --state-dir: the finished shards' states go there, and stay
  std::uint32_t count = 1;
  int jobs = 1;  // shards run at a time
  std::vector<IniVariable> variables;
  SettingsInput settings;               // the settings text, changed by the command line and checked
  std::vector<std::string> extensions;  // extension lines every shard gets (a payoff the record cannot hold)
  // Postponement (resume_shards.cpp): whether SIGUSR1 or --postpone-after postpones the run, where
  // the postponed run goes (empty: a new SHARDS.nnn in postponeHome), and for a resumed run the
  // directory it came from and the shards that go on from their postponed files there.
  bool postponable = false;
  double postponeAfter = 0;
  std::string postponeTarget, postponeHome, postponeHomeArg;
  std::string resumeSource;
  std::vector<char> resumed;  // by shard index
};

// The plan's fields that follow from the command line alone: the options, the number of shards,
// the engine's directory (empty when it cannot be found), name and path.
void SetUpShardPlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                    std::uint32_t count, ShardPlan& plan);
// The directory of the shards' states: the state directory, or the run directory.
std::string StatesDir(const ShardPlan& plan);
// Makes the state directory of --state-dir and sets plan.stateDir; with mustHoldNoStates it must
// hold no shard states yet (those of another run would be taken for this run's, or overwritten).
// An empty text or what is wrong.
std::string PrepareStateDir(const Options& opt, ShardPlan& plan, bool mustHoldNoStates);
// Checks the inputs and programs, makes the run directory and stages the four inputs in it (the
// settings record made once by mksettings). Empty text when done, otherwise what is wrong.
std::string PrepareShardPlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                             std::uint32_t count, ShardPlan& plan);
std::string ShardDir(const ShardPlan& plan, std::uint32_t index);
// Where the state of shard index is once the shard has finished: in the state directory, or the
// run directory.
std::string StatePath(const ShardPlan& plan, std::uint32_t index);
// Where the shard's engine writes it: the run directory, so that a shard ended when its parent was
// killed leaves nothing in the state directory.
std::string EngineStatePath(const ShardPlan& plan, std::uint32_t index);
// Where the state of shard index is after its run: StatePath when it was kept there, otherwise
// EngineStatePath.
std::string CurrentStatePath(const ShardPlan& plan, std::uint32_t index);
// The state of a shard that played its whole share moved to StatePath (a shard ended early stays
// where its engine wrote it); an empty text or what is wrong.
std::string KeepFinishedState(const ShardPlan& plan, std::uint32_t index);
std::string ProgressPath(const ShardPlan& plan, std::uint32_t index);
// The file whose existence asks every shard of the plan to postpone itself at its next shoe.
std::string PostponeRequestPath(const ShardPlan& plan);
// The engine's parameters for shard index: those of a new simulation, or of the resume of its
// postponed file.
std::vector<std::string> EngineArgs(const ShardPlan& plan, std::uint32_t index);
std::string LogPath(const ShardPlan& plan, std::uint32_t index);
// Makes the shard's working directory: the inputs and the extensions of shard index, and for a
// resumed shard its postponed files. With endAtStart the shard ends at its first shoe (a run
// stopped before the shard began).
std::string PrepareShardDir(const ShardPlan& plan, std::uint32_t index, const std::string& statePath, bool endAtStart);
// The command that reruns shard index alone: simulate's own arguments without --jobs, --shards and
// --state-dir, then --shard and --state.
std::string RerunCommand(const ShardPlan& plan, std::uint32_t index);
struct ShardOutcome;
// Why a shard that ran did not leave its state, or an empty text when it did.
std::string WhyShardFailed(const ShardPlan& plan, const ShardOutcome& outcome, std::uint32_t index);
// The number of jobs that --jobs N means (0: the cores of this machine).
int JobCount(int jobs);

// Removes the plan's run directory and everything in it.
void RemoveRunDir(const ShardPlan& plan);
struct JobsResult;
// After the shards of the plan have run: the report merged from their states, or the run
// postponed, abandoned or failed, each said on stderr; the exit status.
int FinishShardedRun(const Options& opt, ShardPlan& plan, const JobsResult& jobsResult);

// simulate --jobs N [--shards K], simulate --shard I/K --state FILE and simulate --resume-shards
// DIR; the exit status.
int RunShardedSimulation(const Options& opt, const std::vector<std::string>& args, const char* argv0);
