// The index generations of the server: each one analyze indexes, started as a child process in a
// directory of its own inside the reports directory (reportsDir/indexes/ID: its settings, the
// counting systems, then indexes.json and indexes.tbl), one at a time, the rest queued, stopped
// with SIGINT (analyze then writes what it has done).
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jobs.h"

// What a request asks analyze indexes for, checked.
struct IndexDraft {
  std::string settingsText, countsText;
  std::string plays;   // --plays LIST; empty: every cell
  std::string system;  // --system NAME; empty: the settings' systemName
  int jobs = 0;
};

// The most generations that wait for their turn; one more is refused with 429.
inline constexpr int kMaxWaitingIndexes = 16;

class IndexBook : public JobQueue {
 public:
  struct Generation : Job {
    std::vector<std::string> args;
    std::string plays, system;
  };

  // analyze: the program started; reportsDir: absolute, made.
  IndexBook(std::string analyze, std::string reportsDir);

  // Writes the draft's inputs into dir (from NewJobDir): the generation to be queued, or null with error.
  static std::unique_ptr<Job> Make(const IndexDraft& draft, const std::string& id, const std::string& dir,
                                   std::string& error);
  // The path of the generation's tables file; empty when it has none (yet).
  std::string TablesOf(const std::string& id);

  static constexpr const char* kJsonName = "indexes.json";
  static constexpr const char* kTablesName = "indexes.tbl";

 private:
  bool Launch(Job& job) override;
  void Ended(Job& job) override;
  nlohmann::ordered_json Describe(const Job& job, bool withIndexes) override;
  std::string DirRefusal(const std::string& dir, const std::string& why) const override;

  std::string analyze_, reportsDir_;
};
