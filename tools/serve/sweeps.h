// The sweeps of the server: each one simulate sweep, started as a child process in a directory of
// its own inside the reports directory (its inputs, then the points and sweep.csv/sweep.json in
// its out directory), watched through its log (the point it is at) and its progress file, stopped
// with SIGINT, and one at a time, the rest queued.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jobs.h"

// The most sweeps that wait for their turn; one more is refused with 429.
inline constexpr int kMaxWaitingSweeps = 8;

class SweepBook : public JobQueue {
 public:
  struct Sweep : Job {
    std::vector<std::string> args, varied, warnings;
    int total = 0, done = 0, current = 0;
    std::string currentLabel;
    nlohmann::ordered_json currentProgress;  // the progress of the point being run, or null
  };

  // simulate: the program started; reportsDir: absolute, made.
  SweepBook(std::string simulate, std::string reportsDir);

  // A sweep whose inputs are staged in dir (from NewJobDir), to be queued; args follow "simulate
  // sweep"; varied names the varied fields, total the points.
  static std::unique_ptr<Job> Make(const std::string& id, const std::string& dir, std::vector<std::string> args,
                                   std::vector<std::string> varied, int total, std::vector<std::string> warnings);
  // The path of the sweep's "csv" or "json" file; empty when it has none.
  std::string FileOf(const std::string& id, const std::string& kind);

  // The out directory of a sweep's points and tables, inside its directory.
  static constexpr const char* kOutName = "sweep";

 private:
  bool Launch(Job& job) override;
  void Look(Job& job) override;
  void Ended(Job& job) override;
  nlohmann::ordered_json Describe(const Job& job, bool withRows) override;
  nlohmann::ordered_json DescribeOnDisk(const std::string& id) override;
  void ListOnDisk(nlohmann::ordered_json& list) override;
  // The finished sweeps of the directory that this server did not start (an earlier server's).
  std::vector<Sweep> SweepsOnDisk();

  std::string simulate_, reportsDir_;
};
