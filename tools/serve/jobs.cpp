/*
 * Keeps the jobs in a map by id and their ids in queue order, both under one mutex, and takes each
 * job from queued through running to a final state. Only Tick starts and reaps children, so it has
 * to be called again and again; Queue and Stop just change a record or send a signal. A running
 * job that was asked to stop therefore still reads running until a later Tick reaps it. Jobs are
 * not taken out again, so an id in order_ is always found in the map.
 */
#include "jobs.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "simulate/launch.h"
#include "simulate/work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string NowText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  // strftime leaves the array undefined when the text and its ending null do not fit. The longest
  // format used in the queue, %Y-%m-%dT%H:%M:%S, gives 19 characters.
  char text[40];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

Json ReadJsonFile(const std::string& path) {
  bool ok = true;
  const std::string text = ReadWholeFile(path, ok);
  if (!ok) return nullptr;
  return Json::parse(text, nullptr, false);
}

JobQueue::JobQueue(std::string prefix, std::string root, int maxRunning, int maxWaiting)
    : root_(std::move(root)), prefix_(std::move(prefix)), maxRunning_(maxRunning), maxWaiting_(maxWaiting) {}

std::string JobQueue::DirRefusal(const std::string&, const std::string& why) const {
  return "cannot make the " + prefix_ + "'s directory in the reports directory: " + why;
}

bool JobQueue::NewJobDir(std::string& id, std::string& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(root_, ec);
  // create_directory is false for a directory that exists: that id is taken, the next serial is tried.
  for (int attempt = 0; attempt < 1000 && !ec; ++attempt) {
    {
      // The lock covers only the serial, which keeps two requests in the same second apart; the
      // directory is made without it, so the disk holds up no other caller.
      std::lock_guard<std::mutex> lock(mutex_);
      id = prefix_ + "-" + NowText("%Y%m%d-%H%M%S") + "-" + std::to_string(++serial_);
    }
    dir = JoinPath(root_, id);
    if (fs::create_directory(dir, ec) && !ec) return true;
  }
  error = DirRefusal(dir, ec ? ec.message() : "every name is taken");
  return false;
}

bool JobQueue::Queue(std::unique_ptr<Job> job) {
  std::lock_guard<std::mutex> lock(mutex_);
  const long waiting = std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second->state == "queued"; });
  // The parameter owns the job, so a refusal destroys it and leaves its directory for the caller
  // to remove.
  if (waiting >= maxWaiting_) return false;
  job->created = NowText("%Y-%m-%dT%H:%M:%S");
  job->state = "queued";
  order_.push_back(job->id);
  jobs_[job->id] = std::move(job);
  return true;
}

int JobQueue::Waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return int(std::count_if(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second->state == "queued"; }));
}

// Takes no lock: the mutex is not recursive, so a hook, which runs with it held, must use this or
// InOrder, never State or List.
Job* JobQueue::Find(const std::string& id) {
  auto it = jobs_.find(id);
  return it == jobs_.end() ? nullptr : it->second.get();
}

std::vector<const Job*> JobQueue::InOrder() const {
  std::vector<const Job*> jobs;
  for (const std::string& id : order_) jobs.push_back(jobs_.at(id).get());
  return jobs;
}

Json JobQueue::State(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const Job* job = Find(id)) return Describe(*job, true);
  return DescribeOnDisk(id);
}

Json JobQueue::List() {
  std::lock_guard<std::mutex> lock(mutex_);
  Json list = Json::array();
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) list.push_back(Describe(*jobs_.at(*it), false));
  ListOnDisk(list);
  return list;
}

void JobQueue::Tick() {
  std::lock_guard<std::mutex> lock(mutex_);
  int running = 0;
  for (const std::string& id : order_) {
    Job& job = *jobs_.at(id);
    if (job.state != "running") continue;
    // Looked at before the reaping, so that a child that ended since the last tick gets one more
    // look before Ended.
    Look(job);
    int raw = 0;
    const pid_t ended = ::waitpid(job.pid, &raw, WNOHANG);
    if (ended == 0) {
      ++running;
      continue;
    }
    // waitpid gives -1 when there is no such child to wait for; raw then says nothing, and status
    // 1 ends the job.
    job.status = ended == job.pid ? StatusOfWait(raw) : 1;
    // Ended must move the state off running: the next tick would otherwise wait for pid -1, which
    // means any child.
    job.pid = -1;
    Ended(job);
  }
  // Runs after the reaping, so a freed place is filled in the same tick: with maxRunning_ 2 and
  // one of two children ended, running is 1 here and the oldest queued job starts.
  for (const std::string& id : order_) {
    Job& job = *jobs_.at(id);
    if (job.state != "queued") continue;
    // Tested before the limit, so queued jobs are stopped even while every place is taken.
    if (stopping_) {
      job.state = "stopped";
      job.message = "stopped before it started";
      continue;
    }
    if (running >= maxRunning_) break;
    if (Launch(job)) {
      job.state = "running";
      ++running;
    } else {
      job.pid = -1;
      job.state = "failed";
    }
  }
}

bool JobQueue::Stop(const std::string& id, std::string& state) {
  std::lock_guard<std::mutex> lock(mutex_);
  Job* job = Find(id);
  if (job == nullptr) return false;
  if (job->state == "queued") {
    job->state = "stopped";
    job->message = "stopped before it started";
  } else if (job->state == "running" && !job->stopAsked) {
    // One SIGINT: the program ends with what it has done (a second one would abandon it). The pid
    // is still this child's: it is reaped only by Tick, under the same lock.
    job->stopAsked = true;
    ::kill(job->pid, SIGINT);
  }
  state = job->state;
  return true;
}

void JobQueue::StopEvery() {
  std::vector<std::string> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Copied because Stop takes the same mutex, which must be free by then.
    ids = order_;
  }
  std::string state;
  for (const std::string& id : ids) Stop(id, state);
}

bool JobQueue::Idle() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::none_of(jobs_.begin(), jobs_.end(), [](const auto& j) { return j.second->state == "running"; });
}
