#include "resume_shards.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "command_line.h"
#include "platform/files.h"
#include "progress.h"
#include "results/twin_figures.h"
#include "run_inputs_file.h"
#include "run_steps.h"
#include "shard/shard_resume.h"
#include "shard/state_file.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

constexpr int kStatusPostponed = 3;
constexpr const char* kFormat = "postponed sharded run";
// The staged inputs a postponed run keeps: the engine's four and the run's inputs for the twins.
constexpr const char* kRunInputFiles[] = {kSettingsName, kIniName, kTablesName, kCountsName, kRunInputsName};
// A manifest lists a few files a shard; far below this even for the most shards a run may have.
constexpr long long kMaxManifestBytes = 64ll << 20;

// What a postponement left of each shard.
constexpr const char* kFinished = "finished";    // its state, shard-III.state
constexpr const char* kPostponed = "postponed";  // its postponed files, shard-III/
constexpr const char* kToRun = "to run";         // nothing: it runs from its start at the resume

struct PostponedRun {
  std::string program;
  std::uint32_t shards = 0;
  int jobs = 1;
  std::vector<std::string> extensions;
  std::vector<std::string> left;  // by shard index: kFinished, kPostponed or kToRun
  std::vector<char> savedNow;     // by shard index: postponed by this run (not kept in the manifest)
  // By shard index: the last figures of a finished shard's progress file (known false when there
  // are none), for the progress of the resume, which does not play that shard again.
  std::vector<ShardProgress> figures;
};

std::string Padded(std::uint32_t index) {
  char text[16];
  std::snprintf(text, sizeof text, "%03u", index);
  return text;
}

std::string StateName(std::uint32_t index) { return "shard-" + Padded(index) + ".state"; }

std::string Hex(std::uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

std::uint64_t DigestOf(const std::string& bytes) {
  return Fnv1a(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// The checksum of a manifest: the digest of its compact text without the checksum itself.
std::string ChecksumOf(Json manifest) {
  manifest.erase("checksum");
  return Hex(DigestOf(manifest.dump()));
}

// The files a postponed run holds, by their names relative to its directory: required ones, and
// the run's inputs for the twins, which a run may lack.
std::vector<std::string> ExpectedFiles(const PostponedRun& run) {
  std::vector<std::string> names;
  for (const char* name : kRunInputFiles) names.push_back(std::string("inputs/") + name);
  for (std::uint32_t i = 0; i < run.shards; ++i) {
    if (run.left[i] == kFinished) names.push_back(StateName(i));
    if (run.left[i] == kPostponed)
      for (const char* name : kPostponedShardFiles) names.push_back("shard-" + Padded(i) + "/" + name);
  }
  return names;
}

bool Optional(const std::string& name) { return name == std::string("inputs/") + kRunInputsName; }

// The postponed run must reach the disk before the run directory it came from is removed: every
// file is written synced, and each directory is synced once its entries are made.
bool WriteSynced(const std::string& path, const std::string& bytes, std::string& error) {
  if (WriteFileBytesSynced(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) return true;
  error = "cannot write " + path;
  return false;
}

bool CopySynced(const std::string& from, const std::string& to, std::string& error) {
  bool ok = true;
  const std::string bytes = ReadWholeFile(from, ok);
  if (ok) return WriteSynced(to, bytes, error);
  error = "cannot read " + from;
  return false;
}

void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// --- Writing --------------------------------------------------------------------------------------

Json ManifestOf(const std::string& dir, const PostponedRun& run, std::string& error) {
  Json manifest;
  manifest["format"] = kFormat;
  manifest["version"] = kManifestVersion;
  manifest["program"] = run.program;
  manifest["shards"] = run.shards;
  manifest["jobs"] = run.jobs;
  manifest["extensions"] = run.extensions;
  manifest["shardsLeft"] = run.left;
  Json figures = Json::object();
  for (std::uint32_t i = 0; i < run.shards && i < run.figures.size(); ++i) {
    const ShardProgress& p = run.figures[i];
    if (run.left[i] != kFinished || !p.known) continue;
    figures[std::to_string(i)] = {{"rounds", p.rounds}, {"shoes", p.shoes},   {"maxShoes", p.maxShoes},
                                  {"stake", p.stake},   {"net", p.net},       {"variance", p.variance}};
  }
  manifest["finishedProgress"] = figures;
  Json files = Json::object();
  for (const std::string& name : ExpectedFiles(run)) {
    const std::string path = JoinPath(dir, name);
    if (Optional(name) && !fs::exists(path)) continue;
    bool ok = true;
    const std::string bytes = ReadWholeFile(path, ok);
    if (!ok) {
      error = "cannot read back " + path;
      return Json();
    }
    files[name] = {{"bytes", bytes.size()}, {"fnv1a64", Hex(DigestOf(bytes))}};
  }
  manifest["files"] = files;
  manifest["checksum"] = ChecksumOf(manifest);
  return manifest;
}

// What each shard left: its state, its postponed files (new, or those it was resumed from when it
// ended some other way), or nothing. A shard that ran and left neither is said on stderr.
void ShardsLeft(const ShardPlan& plan, const JobsResult& jobs, PostponedRun& run) {
  std::vector<std::string>& left = run.left;
  left.assign(plan.count, kToRun);
  run.savedNow.assign(plan.count, 0);
  run.figures.assign(plan.count, ShardProgress{});
  for (std::uint32_t i = 0; i < plan.count; ++i) {
    // A shard finished in this session or an earlier one: its progress file holds its last figures.
    if (fs::exists(StatePath(plan, i))) run.figures[i] = ReadProgress(ProgressPath(plan, i));
    const ShardOutcome& o = jobs.outcomes[i];
    bool saved = o.started && o.status == kStatusPostponed;
    for (const char* name : kPostponedShardFiles) saved = saved && fs::exists(JoinPath(ShardDir(plan, i), name));
    run.savedNow[i] = saved;
    if (fs::exists(StatePath(plan, i)))
      left[i] = kFinished;
    else if (saved || (i < plan.resumed.size() && plan.resumed[i]))
      left[i] = kPostponed;
    if (o.started && !saved && left[i] != kFinished)
      std::fprintf(stderr, "simulate: shard %u/%u %s; its console log is %s; it goes on from %s at the resume\n", i,
                   plan.count, WhyShardFailed(plan, o, i).c_str(), LogPath(plan, i).c_str(),
                   left[i] == kPostponed ? "where it was resumed" : "its start");
  }
}

// Copies what the shards left and the inputs into dir, then the manifest.
std::string FillPostponedDir(const ShardPlan& plan, const PostponedRun& run, const std::string& dir) {
  std::string error;
  const std::string inputs = JoinPath(dir, "inputs");
  fs::create_directory(inputs);
  for (const char* name : kRunInputFiles) {
    const std::string from = JoinPath(JoinPath(plan.runDir, "inputs"), name);
    if (fs::exists(from) && !CopySynced(from, JoinPath(inputs, name), error)) return error;
  }
  SyncDirectory(inputs);
  for (std::uint32_t i = 0; i < plan.count; ++i) {
    if (run.left[i] == kFinished && !CopySynced(StatePath(plan, i), JoinPath(dir, StateName(i)), error)) return error;
    if (run.left[i] != kPostponed) continue;
    // The shard's new postponed files, or, when it ended without them, those it was resumed from.
    const std::string from = run.savedNow[i] ? ShardDir(plan, i) : PostponedShardDir(plan.resumeSource, i);
    const std::string to = PostponedShardDir(dir, i);
    fs::create_directory(to);
    for (const char* name : kPostponedShardFiles)
      if (!CopySynced(JoinPath(from, name), JoinPath(to, name), error)) return error;
    SyncDirectory(to);
  }
  const Json manifest = ManifestOf(dir, run, error);
  if (!error.empty()) return error;
  const std::string temporary = JoinPath(dir, std::string(kManifestName) + ".new");
  if (!WriteSynced(temporary, manifest.dump(2) + "\n", error)) return error;
  std::error_code ec;
  fs::rename(temporary, JoinPath(dir, kManifestName), ec);
  if (ec) return "cannot write " + JoinPath(dir, kManifestName) + ": " + ec.message();
  SyncDirectory(dir);
  return "";
}

}  // namespace

namespace {

// A fresh directory beside target (hidden, same file system) for a directory to be renamed onto it.
bool MakeDirBeside(const std::string& target, const std::string& tag, std::string& made, std::string& error) {
  const fs::path path(target);
  std::string pattern = (path.parent_path() / ("." + path.filename().string() + "." + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a directory beside " + target;
    return false;
  }
  made = pattern;
  return true;
}

// The absolute, normal path of a directory without a trailing separator ("run/" is "run"), so that
// its name and parent are those of the directory itself.
std::string AbsoluteDir(const std::string& dir) {
  std::string path = fs::absolute(dir).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool EmptyOrMissing(const std::string& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

// The first SHARDS.nnn not taken in dir; empty when all 999 are.
std::string NumberedTarget(const std::string& dir, std::string& shown, const std::string& shownDir) {
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "SHARDS.%03d", n);
    std::error_code ec;
    if (fs::exists(JoinPath(dir, name), ec)) continue;
    shown = JoinPath(shownDir, name);
    return JoinPath(dir, name);
  }
  return "";
}

// Puts the filled directory made in place of target: renamed onto it when target is missing or
// empty; a resumed run's own directory is set aside first and removed only once the new one is in.
std::string MoveIntoPlace(const std::string& made, const std::string& target, bool replacing) {
  std::error_code ec;
  std::string aside;
  if (replacing) {
    std::string error;
    if (!MakeDirBeside(target, "old", aside, error)) return error;
    fs::rename(target, aside, ec);
    if (ec) {
      fs::remove(aside);
      return "cannot set " + target + " aside: " + ec.message();
    }
  }
  fs::rename(made, target, ec);
  if (ec) {
    if (replacing) fs::rename(aside, target);
    return "cannot rename it to " + target + ": " + ec.message();
  }
  SyncDirectory(fs::path(target).parent_path().string());
  if (replacing) fs::remove_all(aside, ec);
  return "";
}

}  // namespace

std::string PostponedShardDir(const std::string& dir, std::uint32_t index) { return JoinPath(dir, "shard-" + Padded(index)); }

std::string PreparePostponement(const Options& opt, ShardPlan& plan) {
  plan.postponable = true;
  plan.postponeAfter = opt.postponeAfter;
  std::string error;
  const std::string home = opt.postponeDir.empty() ? opt.reportsDir : opt.postponeDir;
  if (!PrepareDirectory(home, "postpone directory", plan.postponeHome, error)) return error;
  plan.postponeHomeArg = home;
  if (opt.postponeShardsDir.empty()) {
    plan.postponeTarget = plan.resumeSource;
    return "";
  }
  plan.postponeTarget = AbsoluteDir(opt.postponeShardsDir);
  if (plan.postponeTarget != plan.resumeSource && !EmptyOrMissing(plan.postponeTarget))
    return "--postpone-dir " + opt.postponeShardsDir + " is not an empty directory: a postponed run goes into a new one";
  if (!fs::is_directory(fs::path(plan.postponeTarget).parent_path()))
    return "--postpone-dir " + opt.postponeShardsDir + ": its parent directory does not exist";
  return "";
}

int PostponeShardedRun(const Options& opt, const ShardPlan& plan, const JobsResult& jobs) {
  PostponedRun run;
  run.program = plan.build;
  run.shards = plan.count;
  run.jobs = plan.jobs;
  run.extensions = plan.extensions;
  ShardsLeft(plan, jobs, run);
  std::string target = plan.postponeTarget, shown = opt.postponeShardsDir;
  if (target == plan.resumeSource && !target.empty()) shown = opt.resumeShards;
  if (target.empty()) target = NumberedTarget(plan.postponeHome, shown, plan.postponeHomeArg);
  std::string made, problem;
  if (target.empty()) problem = "the postpone directory " + plan.postponeHomeArg + " holds SHARDS.001 to SHARDS.999";
  if (problem.empty() && !MakeDirBeside(target, "new", made, problem)) made.clear();
  if (problem.empty()) problem = FillPostponedDir(plan, run, made);
  if (problem.empty()) {
    // A whole directory that cannot take its name is kept under the one it has.
    const std::string unmoved = MoveIntoPlace(made, target, target == plan.resumeSource);
    if (!unmoved.empty()) {
      std::fprintf(stderr, "simulate: the postponed run was saved, but %s; it is kept whole in %s: resume it with: simulate "
                   "--resume-shards %s\n", unmoved.c_str(), made.c_str(), made.c_str());
      return kStatusPostponed;
    }
  }
  if (!problem.empty()) {
    std::error_code ec;
    if (!made.empty()) fs::remove_all(made, ec);
    std::fprintf(stderr, "simulate: the postponed run could not be saved: %s; the shards' files are kept in %s\n",
                 problem.c_str(), plan.runDir.c_str());
    return 1;
  }
  int finished = 0, postponed = 0;
  for (const std::string& left : run.left) {
    finished += left == kFinished;
    postponed += left == kPostponed;
  }
  std::fprintf(stderr,
               "simulate: the run was postponed into %s (%d of %u shards finished, %d postponed, %d to begin); "
               "resume it with: simulate --resume-shards %s\n",
               shown.c_str(), finished, plan.count, postponed, int(plan.count) - finished - postponed, shown.c_str());
  return kStatusPostponed;
}

void RetirePostponedRun(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

namespace {

// --- Reading --------------------------------------------------------------------------------------

bool IsProgram(const std::string& name) {
  return name == "simstd" || name == "simstdr" || name == "simcov" || name == "simcovr";
}

// A whole number from lo to hi under key; false when it is not there or out of range.
template <class T>
bool WholeNumber(const Json& manifest, const char* key, std::uint64_t lo, std::uint64_t hi, T& value) {
  const Json& j = Member(manifest, key);
  if (!j.is_number_unsigned() || j.get<std::uint64_t>() < lo || j.get<std::uint64_t>() > hi) return false;
  value = T(j.get<std::uint64_t>());
  return true;
}

// The run's fields of the manifest; what is wrong, or empty.
std::string ReadRunFields(const Json& m, PostponedRun& run) {
  if (Member(m, "format") != kFormat) return "it is not the manifest of a postponed sharded run";
  int version = 0;
  if (!WholeNumber(m, "version", 0, 1000000, version)) return "its version is missing";
  if (version != kManifestVersion)
    return "it is of version " + std::to_string(version) + "; this simulate reads version " +
           std::to_string(kManifestVersion);
  const Json& program = Member(m, "program");
  if (!program.is_string() || !IsProgram(program.get<std::string>())) return "its program is not one of the four engines";
  run.program = program.get<std::string>();
  if (!WholeNumber(m, "shards", 1, 100000, run.shards)) return "its number of shards is not from 1 to 100000";
  if (!WholeNumber(m, "jobs", 1, 100000, run.jobs)) return "its number of jobs is not from 1 to 100000";
  const Json& extensions = Member(m, "extensions");
  if (!extensions.is_array()) return "its extensions are not a list";
  for (const Json& line : extensions) {
    if (!line.is_string() || line.get<std::string>().find_first_of("\r\n") != std::string::npos)
      return "its extensions are not lines of text";
    run.extensions.push_back(line.get<std::string>());
  }
  const Json& left = Member(m, "shardsLeft");
  if (!left.is_array() || left.size() != run.shards) return "its shardsLeft does not list every shard";
  for (const Json& l : left) {
    if (l != kFinished && l != kPostponed && l != kToRun) return "its shardsLeft holds other than finished, postponed and to run";
    run.left.push_back(l.get<std::string>());
  }
  // The finished shards' last figures, when the run that postponed kept them.
  run.figures.assign(run.shards, ShardProgress{});
  const Json& figures = Member(m, "finishedProgress");
  if (figures.is_null()) return "";
  if (!figures.is_object()) return "its finishedProgress is not an object";
  for (const auto& [key, entry] : figures.items()) {
    std::uint32_t index = 0;
    const bool named = !key.empty() && key.size() <= 6 && key.find_first_not_of("0123456789") == std::string::npos &&
                       (index = std::uint32_t(std::stoul(key))) < run.shards && run.left[index] == kFinished;
    if (!named) return "its finishedProgress names " + key + ", which is not a finished shard";
    ShardProgress& p = run.figures[index];
    for (auto [name, value] : {std::pair<const char*, double*>{"rounds", &p.rounds}, {"shoes", &p.shoes},
                               {"maxShoes", &p.maxShoes}, {"stake", &p.stake}, {"net", &p.net},
                               {"variance", &p.variance}}) {
      const Json& number = Member(entry, name);
      if (!number.is_number()) return "its finishedProgress of shard " + key + " lacks the number " + name;
      *value = number.get<double>();
    }
    p.known = true;
  }
  return "";
}

// The progress file of a finished shard that the resume does not play again, from its last
// figures: all of it counts as played before this session, so that the rate and the time left
// count only what the resume plays.
std::string WriteFinishedProgress(const ShardPlan& plan, std::uint32_t index, const ShardProgress& p) {
  char text[512];
  std::snprintf(text, sizeof text,
                "rounds %.17g\nshoes %.17g\nmaxShoes %.17g\nstake %.17g\nnet %.17g\nvariance %.17g\n"
                "startRounds %.17g\nstartShoes %.17g\n",
                p.rounds, p.shoes, p.maxShoes, p.stake, p.net, p.variance, p.rounds, p.shoes);
  std::error_code ec;
  fs::create_directories(ShardDir(plan, index), ec);
  std::string error;
  return WriteWholeFile(ProgressPath(plan, index), text, error) ? "" : error;
}

// Every file the manifest lists is one a postponed run holds, and every one the run needs is
// listed; then each file against its size and digest. What is wrong, naming the file, or empty.
std::string CheckListedFiles(const std::string& shownDir, const std::string& dir, const Json& m, const PostponedRun& run) {
  const std::string manifestName = JoinPath(shownDir, kManifestName);
  const Json& files = Member(m, "files");
  if (!files.is_object()) return manifestName + ": its files are not listed";
  const std::vector<std::string> expected = ExpectedFiles(run);
  for (const auto& [name, entry] : files.items())
    if (std::find(expected.begin(), expected.end(), name) == expected.end())
      return manifestName + ": it lists " + name + ", which a postponed run of these shards does not hold";
  for (const std::string& name : expected) {
    const std::string shown = JoinPath(shownDir, name), path = JoinPath(dir, name);
    if (!files.contains(name)) {
      if (Optional(name)) continue;
      return manifestName + ": it does not list " + name;
    }
    const Json& entry = files[name];
    const Json& digest = Member(entry, "fnv1a64");
    std::uint64_t size = 0;
    if (!WholeNumber(entry, "bytes", 0, UINT64_MAX, size) || !digest.is_string())
      return manifestName + ": its entry of " + name + " is damaged";
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return shown + ": missing (the manifest lists it)";
    if (fs::file_size(path, ec) != size)
      return shown + ": " + std::to_string(fs::file_size(path, ec)) + " bytes, the manifest says " + std::to_string(size);
    bool ok = true;
    const std::string bytes = ReadWholeFile(path, ok);
    if (!ok) return shown + ": cannot be read";
    if (Hex(DigestOf(bytes)) != digest.get<std::string>()) return shown + ": damaged (its digest differs from the manifest's)";
  }
  return "";
}

// The shards' own files: each finished state belongs to its shard of this run and holds the
// settings record of inputs/, and each sidecar names its shard.
std::string CheckShardFiles(const std::string& shownDir, const std::string& dir, const PostponedRun& run) {
  bool ok = true;
  const std::string record = ReadWholeFile(JoinPath(JoinPath(dir, "inputs"), kSettingsName), ok);
  const std::vector<std::uint8_t> settings(record.begin(), record.end());
  for (std::uint32_t i = 0; i < run.shards; ++i) {
    if (run.left[i] == kFinished) {
      ShardState state;
      const std::string shown = JoinPath(shownDir, StateName(i));
      std::string problem = ReadStateFile(JoinPath(dir, StateName(i)), state);
      if (problem.empty() && (state.shardIndex != i || state.shardCount != run.shards || state.program != run.program))
        problem = "the state of shard " + std::to_string(state.shardIndex) + "/" + std::to_string(state.shardCount) +
                  " of " + state.program + ", not of " + std::to_string(i) + "/" + std::to_string(run.shards) + " of " +
                  run.program;
      if (problem.empty() && state.settings != settings)
        problem = "the state of a run of other settings than " + JoinPath(shownDir, "inputs/") + kSettingsName;
      if (!problem.empty()) return shown + ": " + problem;
    }
    if (run.left[i] != kPostponed) continue;
    const std::string name = JoinPath("shard-" + Padded(i), kPostponedShardFiles[3]);
    const std::string text = ReadWholeFile(JoinPath(dir, name), ok);
    ShardResume resume;
    std::string problem = ok ? DecodeShardResume(text, resume) : "cannot be read";
    if (problem.empty() && (resume.spec.index != i || resume.spec.count != run.shards))
      problem = "it belongs to shard " + std::to_string(resume.spec.index) + "/" + std::to_string(resume.spec.count);
    if (!problem.empty()) return JoinPath(shownDir, name) + ": " + problem;
  }
  return "";
}

// Reads and checks the postponed run in dir (shown as the user named it); what is wrong, or empty.
std::string ReadPostponedRun(const std::string& shownDir, const std::string& dir, PostponedRun& run) {
  const std::string manifestName = JoinPath(shownDir, kManifestName), path = JoinPath(dir, kManifestName);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return shownDir + ": no such directory";
  if (!fs::is_regular_file(path, ec)) return manifestName + ": missing: " + shownDir + " holds no postponed sharded run";
  if (fs::file_size(path, ec) > std::uintmax_t(kMaxManifestBytes))
    return manifestName + ": larger than any manifest (" + std::to_string(kMaxManifestBytes) + " bytes)";
  bool ok = true;
  const std::string text = ReadWholeFile(path, ok);
  if (!ok) return manifestName + ": cannot be read";
  Json manifest;
  std::string problem = ParseTwinJson(text, manifest);
  if (problem.empty() && !manifest.is_object()) problem = "it is not a JSON object";
  if (problem.empty() && Member(manifest, "checksum") != ChecksumOf(manifest))
    problem = "damaged (its checksum does not match its contents)";
  if (problem.empty()) problem = ReadRunFields(manifest, run);
  if (!problem.empty()) return manifestName + ": " + problem;
  problem = CheckListedFiles(shownDir, dir, manifest, run);
  if (problem.empty()) problem = CheckShardFiles(shownDir, dir, run);
  return problem;
}

// The plan of the resumed run: the engine of the postponed run, its inputs staged again in a fresh
// run directory, the finished shards' states in place. Empty text or what is wrong.
std::string PrepareResumePlan(const Options& opt, const std::vector<std::string>& args, const char* argv0,
                              const PostponedRun& run, ShardPlan& plan) {
  if (opt.buildGiven && opt.build != run.program)
    return "--build " + opt.build + ": the run in " + opt.resumeShards + " was postponed by " + run.program;
  Options runOpt = opt;
  runOpt.build = run.program;
  SetUpShardPlan(runOpt, args, argv0, run.shards, plan);
  plan.jobs = opt.jobs >= 0 ? JobCount(opt.jobs) : run.jobs;
  plan.extensions = run.extensions;
  plan.resumeSource = AbsoluteDir(opt.resumeShards);
  plan.resumed.assign(run.shards, 0);
  for (std::uint32_t i = 0; i < run.shards; ++i) plan.resumed[i] = run.left[i] == kPostponed;
  if (plan.binDir.empty()) return "cannot find the directory of the engine programs; name it with --bin DIR";
  std::string error = CheckProgram(plan.engine);
  if (!error.empty()) return error;
  if (!PrepareDirectory(opt.reportsDir, "report directory", plan.reportsAbs, error)) return error;
  if (error = PrepareStateDir(opt, plan, true); !error.empty()) return error;
  if (error = PreparePostponement(opt, plan); !error.empty()) return error;
  if (!MakeWorkDir(plan.runDir, error)) return error;
  const std::string inputs = JoinPath(plan.runDir, "inputs");
  fs::create_directory(inputs);
  for (const char* name : kRunInputFiles) {
    const std::string from = JoinPath(JoinPath(plan.resumeSource, "inputs"), name);
    if (fs::exists(from) && !CopyFileTo(from, JoinPath(inputs, name), error)) return error;
  }
  for (std::uint32_t i = 0; i < run.shards; ++i) {
    if (run.left[i] != kFinished) continue;
    if (!CopyFileTo(JoinPath(plan.resumeSource, StateName(i)), StatePath(plan, i), error)) return error;
    if (run.figures[i].known && !(error = WriteFinishedProgress(plan, i, run.figures[i])).empty()) return error;
  }
  return "";
}

// Locks the postponed run's directory for the whole resume: two resumes of one run would play the
// same shards and write two reports of it. The lock is on the directory itself, so that nothing is
// written into it, and goes with the process however it ends (the descriptor is not inherited by
// the engines). What is wrong when another resume holds it, or empty; a directory that cannot be
// opened is left to the checks that follow, and a file system without locks to an unguarded resume.
std::string LockPostponedRun(const std::string& shownDir, const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "";
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return "";  // held to the end of the process
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK)
    return shownDir + ": another simulate --resume-shards is resuming this postponed run (it holds the directory's lock)";
  std::fprintf(stderr, "simulate: %s cannot be locked (%s); nothing stops another resume of it meanwhile\n",
               shownDir.c_str(), std::strerror(error));
  return "";
}

}  // namespace

int ResumeShardedSimulation(const Options& opt, const std::vector<std::string>& args, const char* argv0) {
  // From the start, so that a Ctrl-C during the checks ends the run as one during its play does.
  StopSignals signals;
  const std::string dir = AbsoluteDir(opt.resumeShards);
  if (const std::string problem = LockPostponedRun(opt.resumeShards, dir); !problem.empty())
    return Fail(problem + "; nothing was started and the postponed run is kept as it was");
  PostponedRun run;
  if (const std::string problem = ReadPostponedRun(opt.resumeShards, dir, run); !problem.empty())
    return Fail(problem + "; nothing was started and the postponed run is kept as it was");
  ShardPlan plan;
  if (const std::string problem = PrepareResumePlan(opt, args, argv0, run, plan); !problem.empty()) {
    RemoveRunDir(plan);
    return Fail(problem + "; nothing was started and the postponed run is kept as it was");
  }
  std::vector<std::uint32_t> indices;
  for (std::uint32_t i = 0; i < run.shards; ++i)
    if (run.left[i] != kFinished) indices.push_back(i);
  JobsResult jobsResult;
  jobsResult.outcomes.resize(run.shards);
  if (!indices.empty()) jobsResult = RunJobs(plan, plan.jobs, true, indices);
  return FinishShardedRun(opt, plan, jobsResult);
}
