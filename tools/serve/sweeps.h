// The sweeps of the server: each one simulate sweep, started as a child process in a directory of
// its own inside the reports directory (its inputs, then the points and sweep.csv/sweep.json in
// its out directory), watched through its log (the point it is at) and its progress file, stopped
// with SIGINT, and one at a time, the rest queued.
#pragma once
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class SweepBook {
 public:
  // simulate: the program started; reportsDir: absolute, made.
  SweepBook(std::string simulate, std::string reportsDir);

  // A fresh directory for a new sweep (reportsDir/sweeps/ID); its id and path.
  bool NewSweepDir(std::string& id, std::string& dir, std::string& error);
  // Queues the sweep whose inputs are staged in dir; args follow "simulate sweep"; varied names
  // the varied fields, total the points.
  void Queue(const std::string& id, const std::string& dir, std::vector<std::string> args,
             std::vector<std::string> varied, int total, std::vector<std::string> warnings);
  // The number of sweeps waiting for their turn.
  int Waiting();

  // The sweep's state as the API gives it (its rows once it has finished); null when there is none.
  nlohmann::ordered_json State(const std::string& id);
  // Every sweep, newest first, without their rows; then the finished sweeps an earlier server left
  // in the reports directory.
  nlohmann::ordered_json List();
  // Asks a sweep to stop (a queued one never starts); false when there is no such sweep.
  bool Stop(const std::string& id, std::string& state);
  // The path of the sweep's "csv" or "json" file; empty when it has none.
  std::string FileOf(const std::string& id, const std::string& kind);

  // One look: logs read, an ended child reaped, the next queued sweep started.
  void Tick();
  // Stops every sweep and waits for them to end.
  void StopAll();
  bool Idle();

  // The out directory of a sweep's points and tables, inside its directory.
  static constexpr const char* kOutName = "sweep";

 private:
  struct Sweep {
    std::string id, dir, created;
    std::string state = "queued";  // queued, running, finished, stopped, failed
    std::vector<std::string> args, varied, warnings;
    int total = 0, done = 0, current = 0;
    std::string currentLabel;
    nlohmann::ordered_json currentProgress;  // the progress of the point being run, or null
    pid_t pid = -1;
    int status = -1;
    bool stopAsked = false;
    std::string message;
  };
  void Start(Sweep& sweep);
  void ReadLog(Sweep& sweep);
  void Finish(Sweep& sweep, int status);
  nlohmann::ordered_json StateOf(const Sweep& sweep, bool withRows);
  // The finished sweeps of the directory that this server did not start (an earlier server's).
  std::vector<Sweep> SweepsOnDisk();

  std::string simulate_, reportsDir_, root_;
  int serial_ = 0;
  std::mutex mutex_;
  std::map<std::string, Sweep> sweeps_;
  std::vector<std::string> order_;
};
