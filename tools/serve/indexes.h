// The index generations of the server: each one analyze indexes, started as a child process in a
// directory of its own inside the reports directory (reportsDir/indexes/ID: its settings, the
// counting systems, then indexes.json and indexes.tbl), one at a time, the rest queued, stopped
// with SIGINT (analyze then writes what it has done).
#pragma once
#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// What a request asks analyze indexes for, checked.
struct IndexDraft {
  std::string settingsText, countsText;
  std::string plays;   // --plays LIST; empty: every cell
  std::string system;  // --system NAME; empty: the settings' systemName
  int jobs = 0;
};

class IndexBook {
 public:
  // analyze: the program started; reportsDir: absolute, made.
  IndexBook(std::string analyze, std::string reportsDir);

  // Writes the draft's inputs into a fresh directory and queues it; its id, or false with error.
  bool Queue(const IndexDraft& draft, std::string& id, std::string& error);
  int Waiting();

  // The generation's state as the API gives it (its indexes once done); null when there is none.
  nlohmann::ordered_json State(const std::string& id);
  // Every generation of this server, newest first, without their indexes.
  nlohmann::ordered_json List();
  // Asks a generation to stop (a queued one never starts); false when there is no such one.
  bool Stop(const std::string& id, std::string& state);
  // The path of the generation's tables file; empty when it has none (yet).
  std::string TablesOf(const std::string& id);

  // One look: an ended child reaped, the next queued generation started.
  void Tick();
  void StopAll();
  bool Idle();

  static constexpr const char* kJsonName = "indexes.json";
  static constexpr const char* kTablesName = "indexes.tbl";

 private:
  struct Job {
    std::string id, dir, created;
    std::string state = "queued";  // queued, running, finished, stopped, failed
    std::vector<std::string> args;
    std::string plays, system;
    pid_t pid = -1;
    int status = -1;
    bool stopAsked = false;
    std::string message;
  };
  void Start(Job& job);
  void Finish(Job& job, int status);
  nlohmann::ordered_json StateOf(const Job& job, bool withIndexes);

  std::string analyze_, root_, reportsDir_;
  int serial_ = 0;
  std::mutex mutex_;
  std::map<std::string, Job> jobs_;
  std::vector<std::string> order_;
};
