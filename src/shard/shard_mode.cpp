#include "shard/shard_mode.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "core/extensions.h"
#include "core/sim_state.h"
#include "engine/philox.h"
#include "engine/shoe.h"
#include "engine/shuffle.h"
#include "platform/end_request.h"
#include "platform/files.h"
#include "platform/process.h"
#include "postpone/postpone_file.h"
#include "postpone/resume.h"
#include "report/results.h"
#include "shard/shard_resume.h"
#include "shard/state_file.h"
#include "tables/ini_file.h"

bool shardMode = false;

namespace {

ShardSpec spec;
ShardInputs inputs;
bool philoxWanted = false;
std::string stateFile, progressFile;
// The file whose existence asks the shard to postpone itself at the next check; a save that failed
// is not tried again (the shard plays on to its end and writes its state).
std::string postponeRequest;
RequestFileWatch postponeWatch;
bool postponeFailed = false;
// The requests and the progress file are looked at every kShoesBetweenChecks shoes, the first shoe
// included.
constexpr unsigned kShoesBetweenChecks = 32;
unsigned shoesSinceCheck = kShoesBetweenChecks - 1;
std::chrono::steady_clock::time_point lastProgress;
// A resumed shard keeps the start of the run it continues, for its state and a later postponement.
bool resumedStart = false;
ClockTime startTime{};
ClockDate startDate{};

bool ParseNumber(const std::string& text, std::uint64_t& value) {
  // Nine digits at most keep the value at or below 999999999, so ParseShardSpec can narrow it to
  // 32 bits without loss.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + std::uint64_t(ch - '0');
  }
  return true;
}

std::vector<std::uint8_t> BytesOf(const std::string& name) {
  auto bytes = ReadFileBytes(ResolvePath(name));
  // A file that cannot be read gives the same empty bytes as an empty file; no error is raised
  // here.
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

[[noreturn]] void Refuse(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
  EndProgram(1);
}

// What the run had played when this engine took it up (a resumed run's earlier sessions), so that
// the front end's rate and time left count this session alone.
long long roundsAtStart = 0, shoesAtStart = 0;

// Rewrites the progress file: what the run has played so far, for the front end's progress line.
void WriteProgress() {
  ComputeResults();
  const Counter rounds = RoundsPlayed();
  const Real stake = rounds > 0 ? sim.averageBet * Real(rounds) : 0;
  const Real net = sim.initialBetAdvantage * stake;
  const Real spread = sim.initialBetAdvantageSe * stake;
  char text[320];
  std::snprintf(text, sizeof text,
                "rounds %lld\nshoes %lld\nmaxShoes %lld\nstake %.10Le\nnet %.10Le\nvariance %.10Le\n"
                "startRounds %lld\nstartShoes %lld\n",
                static_cast<long long>(rounds), static_cast<long long>(sim.shoesPlayed),
                static_cast<long long>(sim.maxShoes), stake, net, spread * spread, roundsAtStart, shoesAtStart);
  const std::string temporary = progressFile + ".new";
  const std::string body = text;
  if (WriteFileBytes(temporary, std::vector<std::uint8_t>(body.begin(), body.end())))
    std::rename(temporary.c_str(), progressFile.c_str());
}

// The progress file rewritten when asked for and 0.2 s have passed since the last write.
void WriteProgressIfDue() {
  const auto now = std::chrono::steady_clock::now();
  if (progressFile.empty() || now - lastProgress < std::chrono::milliseconds(200)) return;
  lastProgress = now;
  WriteProgress();
}

// The postponed file of a shard: number 000 in its postpone directory (one shard a directory).
std::string ShardPostponedPath() { return sim.postponeDir + "POSTPONE.000"; }

// The start of the run this shard plays: the one it was resumed with, or this run's (the moment
// now when the first shoe is postponed before the round loop has set it).
void RunStart(ClockTime& time, ClockDate& date) {
  if (resumedStart) {
    time = startTime;
    date = startDate;
  } else if (sim.startDate.year == 0) {
    time = GetTime();
    date = GetDate();
  } else {
    time = sim.startTime;
    date = sim.startDate;
  }
}

// The sidecar of the postponed file just saved, written whole under a temporary name and renamed;
// empty text when done, otherwise what failed.
std::string WriteShardResumeFile(const std::string& postponedPath) {
  const auto postponed = ReadFileBytes(postponedPath);
  if (!postponed) return "the postponed file " + postponedPath + " cannot be read back";
  ShardResume r;
  r.spec = spec;
  r.philox = philox;
  r.dealLimit = dealLimit;
  RunStart(r.startTime, r.startDate);
  r.tablesName = inputs.tablesName;
  r.postponedDigest = Fnv1a(postponed->data(), postponed->size());
  r.postponedSize = postponed->size();
  const std::string text = EncodeShardResume(r);
  const std::string path = ShardResumePathOf(postponedPath), temporary = path + ".new";
  if (!WriteFileBytesSynced(temporary, std::vector<std::uint8_t>(text.begin(), text.end())) ||
      !RenameFile(temporary, path)) {
    DeleteFile(temporary);
    return "the file " + path + " could not be written";
  }
  return "";
}

// The front end asked the shard to postpone itself: the engine's postponed file and its sidecar,
// then the end of the program with the status of a postponement. When the save fails the shard
// says why in its log and plays on.
void PostponeShard() {
  const std::string path = ShardPostponedPath();
  const SaveResult saved = SavePostponed(path);
  std::string problem;
  if (!saved)
    for (const std::string& line : saved.reason) problem += line;
  else
    problem = WriteShardResumeFile(path);
  if (problem.empty()) EndProgram(EndStatusWithoutReport(kExitPostponed));
  postponeFailed = true;
  std::fprintf(stderr, "%s: shard %u/%u could not be postponed:%s%s; it plays on to its end\n", kProgramName,
               spec.index, spec.count, saved ? " " : "", problem.c_str());
}

// A shard resumed from its postponed file: the sidecar saved with it gives the shard's number, its
// Philox stream, the run's start and the tables' name. Its share of the shoes is in the file.
void ResumeShard() {
  const std::string postponed = ResumedFile();
  const std::string path = ShardResumePathOf(postponed);
  if (postponed.empty() || !FileExists(path))
    Refuse("a resumed simulation runs as a shard only with the file " + path + " saved beside its postponed file");
  const auto bytes = ReadFileBytes(path);
  ShardResume r;
  std::string problem = bytes ? DecodeShardResume(std::string(bytes->begin(), bytes->end()), r) : "it cannot be read";
  if (problem.empty()) {
    const auto file = ReadFileBytes(postponed);
    problem = file ? CheckPostponedPartner(r, *file) : "the postponed file cannot be read";
  }
  if (problem.empty() && (r.spec.index != spec.index || r.spec.count != spec.count))
    problem = "it belongs to shard " + std::to_string(r.spec.index) + "/" + std::to_string(r.spec.count) + ", not to " +
              std::to_string(spec.index) + "/" + std::to_string(spec.count);
  if (problem.empty() && !philoxWanted) problem = "a postponed shard goes on only with generator = philox";
  if (problem.empty() && r.dealLimit > sim.cardsInShoe)
    problem = "its shoe line names card " + std::to_string(r.dealLimit) + " of a shoe of " +
              std::to_string(sim.cardsInShoe) + " cards";
  if (!problem.empty()) Refuse(path + ": " + problem + "; the postponed shard is kept");
  philox = r.philox;
  // The shuffle taken up where it was: the unsettled cards are the postponed shoe's, in its order.
  ResumePhiloxShuffle(sim.shoe.data, sim.cardsInShoe, int(r.dealLimit));  // data[k] is shoe[k + 1]
  dealLimit = Word(r.dealLimit);
  inputs.tablesName = r.tablesName;
  resumedStart = true;
  startTime = r.startTime;
  startDate = r.startDate;
}

}  // namespace

bool ParseShardSpec(const std::string& text, ShardSpec& out) {
  const auto slash = text.find('/');
  if (slash == std::string::npos) return false;
  std::uint64_t index = 0, count = 0;
  if (!ParseNumber(text.substr(0, slash), index) || !ParseNumber(text.substr(slash + 1), count)) return false;
  if (count < 1 || index >= count) return false;
  out.index = std::uint32_t(index);
  out.count = std::uint32_t(count);
  return true;
}

std::int64_t ShardShare(std::int64_t maxShoes, std::uint32_t index, std::uint32_t count) {
  // With 10 shoes and 4 shards the quotient is 2 and the remainder 2, so shards 0 and 1 play 3
  // shoes and shards 2 and 3 play 2, again 10 in all.
  return maxShoes / count + (std::int64_t(index) < maxShoes % count ? 1 : 0);
}

const ShardSpec& CurrentShard() { return spec; }
const ShardInputs& CapturedInputs() { return inputs; }
std::string GeneratorName() { return philoxWanted ? kPhiloxGenerator : "lcg"; }

std::string PrepareShardMode() {
  shardMode = false;
  philoxWanted = false;
  spec = ShardSpec{};
  const auto generator = ExtensionValue("generator");
  if (generator && *generator != "lcg" && *generator != "philox")
    return std::string(kExtensionsFile) + ": generator must be lcg or philox, not " + *generator;
  philoxWanted = generator && *generator == "philox";
  // Any run may write the progress file, a shard or not.
  progressFile = ExtensionValue("progressFile").value_or("");
  const auto shard = ExtensionValue("shard");
  if (!shard) return "";
  if (!ParseShardSpec(*shard, spec))
    return std::string(kExtensionsFile) + ": shard must be I/K with 0 <= I < K, not " + *shard;
  if (spec.count > 1 && !philoxWanted)
    return std::string(kExtensionsFile) + ": a run of more than one shard needs generator = philox";
  const auto state = ExtensionValue("stateFile");
  if (!state || state->empty()) return std::string(kExtensionsFile) + ": a shard needs stateFile = PATH";
  stateFile = *state;
  postponeRequest = ExtensionValue("postponeRequest").value_or("");
  postponeFailed = false;
  resumedStart = false;
  shardMode = true;
  // The end signals are taken at once: a stop that comes while the shard still sets itself up then
  // ends it at its first shoe with its state, instead of killing it and losing the run's report.
  TakeEndSignals();
  // The settings record and the ini file are deleted once read; their bytes go into the state.
  inputs = ShardInputs{};
  inputs.settings = BytesOf("Settings.$$$");
  inputs.ini = BytesOf(ParamStr(1));
  return "";
}

void StartShardRun() {
  if (philoxWanted) {
    philoxActive = true;
    SeedPhilox(std::uint32_t(sim.randomSeed), spec.index);
  }
  // A shard's postponed file goes on only as that shard: resumed as a plain run it would play
  // another generator's cards for the shard's share alone.
  if (!shardMode && ParamCount() >= 4 && FileExists(ShardResumePathOf(ResumedFile())))
    Refuse("the postponed simulation " + ResumedFile() + " is a shard's (beside it is " +
           ShardResumePathOf(ResumedFile()) + "): it goes on only as that shard, with simulate --resume-shards; "
           "the file is kept");
  if (!shardMode) {
    StartProgress();
    return;
  }
  if (ParamCount() >= 4) {
    ResumeShard();
  } else {
    inputs.tablesName = scrFile;
    const std::int64_t share = ShardShare(sim.maxShoes, spec.index, spec.count);
    if (share < 1)
      Refuse("shard " + std::to_string(spec.index) + "/" + std::to_string(spec.count) +
             " has no shoe to play: maxShoes " + std::to_string(sim.maxShoes) + " is less than the number of shards");
    sim.maxShoes = LongInt(share);
  }
  inputs.tables = BytesOf(inputs.tablesName);
  inputs.counts = BytesOf("COUNTS.DAT");
  TakeEndSignals();
  // A run stopped before this shard began: it ends at its first shoe with an empty state.
  if (ExtensionValue("endAtStart") == std::optional<std::string>("1")) RequestEnd();
  StartProgress();
}

void StartProgress() {
  shoesSinceCheck = kShoesBetweenChecks - 1;
  lastProgress = std::chrono::steady_clock::now();
  postponeWatch = RequestFileWatch(postponeRequest);
  if (progressFile.empty()) return;
  ComputeResults();  // the rounds played come from the results
  roundsAtStart = static_cast<long long>(RoundsPlayed());
  shoesAtStart = static_cast<long long>(sim.shoesPlayed);
  WriteProgress();
}

void PollProgress() {
  if (progressFile.empty() || ++shoesSinceCheck < kShoesBetweenChecks) return;
  shoesSinceCheck = 0;
  WriteProgressIfDue();
}

void FinishProgress() {
  if (!progressFile.empty()) WriteProgress();
}

bool ShardEndsAtThisShoe() {
  if (++shoesSinceCheck >= kShoesBetweenChecks) {
    shoesSinceCheck = 0;
    // The path is the front end's own, taken as it is: no search for another letter case.
    if (!postponeFailed && postponeWatch.Present()) PostponeShard();
    WriteProgressIfDue();
  }
  return EndRequested();
}

void FinishShardRun() {
  FinishProgress();
  if (resumedStart) {
    sim.startTime = startTime;
    sim.startDate = startDate;
  }
  const std::string problem = WriteStateFile(stateFile, BuildShardState(EndRequested()));
  if (!problem.empty()) Refuse(problem);
  EndProgram(0);
}
