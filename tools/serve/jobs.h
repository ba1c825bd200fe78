// The child jobs of the server, of whatever kind (runs, sweeps, index generations): each one a
// program started as a child process in a directory of its own inside the reports directory,
// queued until its turn, looked at on each tick, stopped with one SIGINT (the programs then write
// what they have done) and reaped when it ends. A kind derives from JobQueue and supplies what
// differs: how its program starts, what it looks at while it runs, what its end means and how its
// state reads in the API.
//
// The queue is used from the HTTP server's worker threads and from the one thread that ticks it
// (which starts every child, so that their end-of-parent signal follows a thread that lives as long
// as the server): every member takes the one mutex, the hooks run with it held.
#pragma once
#include <sys/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct Job {
  virtual ~Job() = default;
  std::string id, dir, created;
  std::string state = "queued";  // queued, running, then the kind's final states
  pid_t pid = -1;                // while running
  int status = -1;               // the exit status once ended
  bool stopAsked = false;
  std::string message;
};

class JobQueue {
 public:
  // prefix: the first word of the ids ("run"); root: where the jobs' directories are made;
  // maxRunning: the jobs that run at once; maxWaiting: the most that wait for their turn.
  JobQueue(std::string prefix, std::string root, int maxRunning, int maxWaiting);
  virtual ~JobQueue() = default;
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  // A fresh directory for a new job, never one that exists already (an earlier server's); its id
  // and path, or false with error.
  bool NewJobDir(std::string& id, std::string& dir, std::string& error);
  // Queues the job (id and dir from NewJobDir). False, and the job not taken, when maxWaiting jobs
  // wait already: the check and the insertion are one step, so requests at once cannot pass it.
  bool Queue(std::unique_ptr<Job> job);
  int Waiting();
  int MaxWaiting() const { return maxWaiting_; }

  // The job's state as the API gives it (with its results); null when there is none.
  nlohmann::ordered_json State(const std::string& id);
  // Every job of this server, newest first, without their results; then what the kind finds on disk.
  nlohmann::ordered_json List();
  // Asks a job to stop: a queued one never starts, a running one gets SIGINT once. False when
  // there is no such job of this server; state is set to its state then.
  bool Stop(const std::string& id, std::string& state);

  // One look: running jobs looked at, ended children reaped, queued jobs started in their turn.
  void Tick();
  // Asks every job to stop; from then on no queued job starts (one queued later is stopped at the
  // next tick), so that a request that comes while the server stops starts nothing. The caller
  // ticks until Idle.
  void StopEvery();
  // Whether no job is running.
  bool Idle();

 protected:
  // Starts the job's program in job.dir: true with job.pid set, or false with job.message.
  virtual bool Launch(Job& job) = 0;
  // A look at a running job on each tick (its progress read); nothing by default.
  virtual void Look(Job&) {}
  // The job has ended (job.status set, job.pid -1): its final state and message.
  virtual void Ended(Job& job) = 0;
  // The job's state as the API gives it; full: with its results.
  virtual nlohmann::ordered_json Describe(const Job& job, bool full) = 0;
  // A job that this server did not start, found on disk (an earlier server's); null by default.
  virtual nlohmann::ordered_json DescribeOnDisk(const std::string&) { return nullptr; }
  // Appends the jobs found on disk to List's; nothing by default.
  virtual void ListOnDisk(nlohmann::ordered_json&) {}
  // The answer when a job's directory cannot be made.
  virtual std::string DirRefusal(const std::string& dir, const std::string& why) const;

  // With the lock held: the job of this server, or null; and every job, oldest first.
  Job* Find(const std::string& id);
  std::vector<const Job*> InOrder() const;
  std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

  const std::string root_;

 private:
  const std::string prefix_;
  const int maxRunning_, maxWaiting_;
  int serial_ = 0;
  bool stopping_ = false;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<Job>> jobs_;
  std::vector<std::string> order_;  // ids in the order queued
};

// The local time now in strftime's format.
std::string NowText(const char* format);
// A file's JSON, or a discarded value when it is not JSON, or null when it cannot be read.
nlohmann::ordered_json ReadJsonFile(const std::string& path);
