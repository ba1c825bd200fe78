// The runs of the server: each one simulate's own run, started as a child process in a working
// area of its own inside the reports directory, watched through its progress file, stopped with
// SIGINT (simulate then writes the report of what was played), and at most a few at once, the
// rest queued. The reports written before (twins in the reports directory) are listed as runs too.
#pragma once
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class RunBook {
 public:
  // simulate: the program started for each run; reportsDir: absolute, made; maxRunning: runs at once.
  RunBook(std::string simulate, std::string reportsDir, int maxRunning);

  // A fresh working area for a new run (inside the reports directory); its id and path.
  bool NewWorkArea(std::string& id, std::string& dir, std::string& error);
  // Queues the run whose inputs are staged in its working area; args are simulate's arguments.
  void Queue(const std::string& id, const std::string& dir, const std::string& name, std::vector<std::string> args,
             std::vector<std::string> warnings);

  // The state of a run as the API gives it, with the results twin when it has one; null when
  // there is no such run.
  nlohmann::ordered_json State(const std::string& id);
  // Every run, newest first, without the twins (their main figures only).
  nlohmann::ordered_json List();
  // Asks a run to stop: a queued one never starts, a running one gets SIGINT. False when there is
  // no such run; state is set to its state then.
  bool Stop(const std::string& id, std::string& state);
  // The path of a run's file ("report", "json" or "csv"); empty when it has none.
  std::string FileOf(const std::string& id, const std::string& kind);

  // One look at the runs: progress files read, ended children reaped, queued runs started.
  void Tick();
  // Stops every run (the running ones with their reports) and waits for them to end.
  void StopAll();
  // Whether no run is running.
  bool Idle();
  // The runs waiting for their turn.
  int Waiting();

 private:
  struct Run {
    std::string id, dir, name, created;
    std::string state = "queued";  // queued, running, finished, stopped, postponed, abandoned, failed
    std::vector<std::string> args, warnings;
    pid_t pid = -1;
    int status = -1;
    bool stopAsked = false;
    nlohmann::ordered_json progress;  // the last progress object read, or null
    std::string report, json, csv;    // the files the run wrote (absolute), empty when none
    std::string message;
  };
  void Start(Run& run);
  void ReadProgress(Run& run);
  void Finish(Run& run, int status);
  nlohmann::ordered_json StateOf(const Run& run, bool withResults);
  std::vector<std::string> ReportsOnDisk();
  nlohmann::ordered_json ReportState(const std::string& report, bool withResults);
  std::string OwnPath(const Run& run, const nlohmann::ordered_json& value);

  std::string simulate_, reportsDir_, workRoot_;
  int maxRunning_;
  int serial_ = 0;
  std::mutex mutex_;
  std::map<std::string, Run> runs_;
  std::vector<std::string> order_;  // ids in the order queued
};
