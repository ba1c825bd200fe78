#include "shard/shard_mode.h"

#include <chrono>
#include <cstdio>
#include <limits>

#include "core/extensions.h"
#include "core/sim_state.h"
#include "engine/philox.h"
#include "platform/end_request.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/results.h"
#include "shard/state_file.h"
#include "tables/ini_file.h"

bool shardMode = false;

namespace {

ShardSpec spec;
ShardInputs inputs;
bool philoxWanted = false;
std::string stateFile, progressFile;
unsigned shoesSinceCheck = 0;
std::chrono::steady_clock::time_point lastProgress;

bool ParseNumber(const std::string& text, std::uint64_t& value) {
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
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

[[noreturn]] void Refuse(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgramName, message.c_str());
  EndProgram(1);
}

// Rewrites the progress file: what the shard has played so far, for the front end's progress line.
void WriteProgress() {
  ComputeResults();
  const Counter rounds = RoundsPlayed();
  const Real stake = rounds > 0 ? sim.averageBet * Real(rounds) : 0;
  const Real net = sim.initialBetAdvantage * stake;
  const Real spread = sim.initialBetAdvantageSe * stake;
  char text[256];
  std::snprintf(text, sizeof text, "rounds %lld\nshoes %lld\nmaxShoes %lld\nstake %.10Le\nnet %.10Le\nvariance %.10Le\n",
                static_cast<long long>(rounds), static_cast<long long>(sim.shoesPlayed),
                static_cast<long long>(sim.maxShoes), stake, net, spread * spread);
  const std::string temporary = progressFile + ".new";
  const std::string body = text;
  if (WriteFileBytes(temporary, std::vector<std::uint8_t>(body.begin(), body.end())))
    std::rename(temporary.c_str(), progressFile.c_str());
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
  const auto shard = ExtensionValue("shard");
  if (!shard) return "";
  if (!ParseShardSpec(*shard, spec))
    return std::string(kExtensionsFile) + ": shard must be I/K with 0 <= I < K, not " + *shard;
  if (spec.count > 1 && !philoxWanted)
    return std::string(kExtensionsFile) + ": a run of more than one shard needs generator = philox";
  const auto state = ExtensionValue("stateFile");
  if (!state || state->empty()) return std::string(kExtensionsFile) + ": a shard needs stateFile = PATH";
  stateFile = *state;
  progressFile = ExtensionValue("progressFile").value_or("");
  shardMode = true;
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
  if (!shardMode) return;
  if (ParamCount() >= 4) Refuse("a resumed simulation cannot run as a shard");
  inputs.tablesName = scrFile;
  inputs.tables = BytesOf(scrFile);
  inputs.counts = BytesOf("COUNTS.DAT");
  const std::int64_t share = ShardShare(sim.maxShoes, spec.index, spec.count);
  if (share < 1)
    Refuse("shard " + std::to_string(spec.index) + "/" + std::to_string(spec.count) + " has no shoe to play: maxShoes " +
           std::to_string(sim.maxShoes) + " is less than the number of shards");
  sim.maxShoes = LongInt(share);
  TakeEndSignals();
  // A run stopped before this shard began: it ends at its first shoe with an empty state.
  if (ExtensionValue("endAtStart") == std::optional<std::string>("1")) RequestEnd();
  lastProgress = std::chrono::steady_clock::now();
  if (!progressFile.empty()) WriteProgress();
}

bool ShardEndsAtThisShoe() {
  if (!progressFile.empty() && ++shoesSinceCheck >= 32) {
    shoesSinceCheck = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastProgress >= std::chrono::milliseconds(200)) {
      lastProgress = now;
      WriteProgress();
    }
  }
  return EndRequested();
}

void FinishShardRun() {
  if (!progressFile.empty()) WriteProgress();
  const std::string problem = WriteStateFile(stateFile, BuildShardState(EndRequested()));
  if (!problem.empty()) Refuse(problem);
  EndProgram(0);
}
