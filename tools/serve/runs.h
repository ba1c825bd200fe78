// The runs of the server: each one simulate's own run, started as a child process in a working
// area of its own inside the reports directory, watched through its progress file, stopped with
// SIGINT (simulate then writes the report of what was played), and at most a few at once, the
// rest queued. The reports written before (twins in the reports directory) are listed as runs too.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jobs.h"

// The most runs that wait for their turn; one more is refused with 429.
inline constexpr int kMaxWaitingRuns = 64;

class RunBook : public JobQueue {
 public:
  struct Run : Job {
    std::string name;  // the report's name
    std::vector<std::string> args, warnings;
    nlohmann::ordered_json progress;  // the last progress object read, or null
    std::string report, json, csv;    // the files the run wrote (absolute), empty when none
  };

  // simulate: the program started for each run; reportsDir: absolute, made; maxRunning: runs at once.
  RunBook(std::string simulate, std::string reportsDir, int maxRunning);

  // A run whose inputs are staged in dir (from NewJobDir), to be queued; args are simulate's arguments.
  static std::unique_ptr<Job> Make(const std::string& id, const std::string& dir, const std::string& name,
                                   std::vector<std::string> args, std::vector<std::string> warnings);
  // The path of a run's file ("report", "json" or "csv"); empty when it has none.
  std::string FileOf(const std::string& id, const std::string& kind);

 private:
  bool Launch(Job& job) override;
  void Look(Job& job) override;
  void Ended(Job& job) override;
  nlohmann::ordered_json Describe(const Job& job, bool full) override;
  nlohmann::ordered_json DescribeOnDisk(const std::string& id) override;
  void ListOnDisk(nlohmann::ordered_json& list) override;
  std::string DirRefusal(const std::string& dir, const std::string& why) const override;

  std::vector<std::string> ReportsOnDisk();
  nlohmann::ordered_json ReportState(const std::string& report, bool withResults);
  std::string OwnPath(const Run& run, const nlohmann::ordered_json& value);

  std::string simulate_, reportsDir_;
};
