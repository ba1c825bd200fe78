// How a run goes, for a front end and for the user: the file of --progress-file and the progress
// line of a plain run.
//
// The file holds one JSON object, replaced atomically (a temporary file in the same directory,
// then a rename) at least once a second while the run goes:
//   {"version": 1, "state": "running", "rounds": R, "shoes": S, "maxShoes": M or null,
//    "rate": rounds a second, "eta": seconds left or null, "advantage": A or null, "se": SE or null,
//    "seconds": elapsed}
// (advantage and se: the counter's advantage on initial bets so far and its standard error, in
// percent, as the JSON twin's main.initialBetAdvantage and initialBetAdvantageSe). The
// last write, when simulate ends, has "state" finished (status 0), stopped (5), postponed (3),
// abandoned (4) or failed (any other), with "status", "message" (simulate's error message or null)
// and "report", "json", "csv": the absolute paths of the files this run wrote, or null.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "progress.h"

// Starts the progress file at path with a first "running" write; an empty text, or what is wrong
// (its directory missing or not writable). Without a call, the other functions write no file.
std::string StartProgressFile(const std::string& path);
// Whether a progress file was started and not yet finished.
bool ProgressFileActive();
// The last write, with simulate's exit status; the file stays.
void FinishProgressFile(int status);

// The first message simulate ends with, and the files of the report this run wrote (absolute
// paths; empty where none), for the last write.
void NoteRunMessage(const std::string& message);
void NoteRunReport(const std::string& reportPath);

// The "state" of the last write for simulate's exit status: finished (0), postponed (3), abandoned
// (4), stopped (5) or failed (any other).
const char* EndStateOf(int status);

// The one-object texts of the file (tests read them).
std::string RunningProgressJson(const ProgressTotals& totals);
std::string EndProgressJson(const ProgressTotals& totals, int status, const std::string& message,
                            const std::string& report, const std::string& json, const std::string& csv);

// Whether a plain run shows the progress line: stderr is a terminal, and not the one on which the
// engine draws its full screen (stdout), where the line would be drawn over the running screen.
bool ProgressLineBesideEngine();

// Watches the engine's progress files (sources; count shards in all) while a run goes, in a thread
// of its own: the progress file every half second and, with showLine, the progress line on stderr
// four times a second. The last figures are read once more when the watch ends. A watch without
// sources keeps the file going with the figures it has (while the inputs are checked and the
// states merged).
class ProgressWatch {
 public:
  ProgressWatch(std::vector<std::string> sources, std::size_t count, bool showLine);
  ~ProgressWatch();
  ProgressWatch(const ProgressWatch&) = delete;
  ProgressWatch& operator=(const ProgressWatch&) = delete;

 private:
  void Run();
  std::vector<std::string> sources_;
  std::size_t count_;
  bool showLine_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};
