// simulate postponing a sharded run (SIGUSR1, --postpone-after) and resuming it with
// --resume-shards: the report of the uninterrupted run, a second postponement, a damaged or
// mismatched directory refused by the name of its file and kept, a second resume of one directory
// refused while the first runs, the progress of a resume, and the options' checks. SIGUSR1
// postpones a plain run too, into the engine's postponed file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/build.h"
#include "shard/state_file.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

// Four shards of 50000 shoes, sessions without limit (each ends when its bank is lost or doubled,
// so that sessions go on across a postponement): about a second of play on one core, so that a
// postponement after a fifth of a second finds the run part-way.
constexpr long long kShoes = 200000;

std::string GameText() {
  return "decks = 6\nshufflePoint = 234\n"
         "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n"
         "tableName = BASIC\nsystemName = BASIC\nmaxSessions = 0\nmaxShoes = " +
         std::to_string(kShoes) + "\nstartBank = 10000\naimBank = 20000\nrandomSeed = 4711\nreportName = RUN\n";
}

class PostponedGame {
 public:
  PostponedGame() {
    dir_.Write("game.txt", GameText());
    fs::copy_file(SIM_SOURCE_DIR "/tests/fixtures/tables/basic_multideck.tbl", dir_.path() + "/game.tbl");
    fs::copy_file(SIM_SOURCE_DIR "/examples/COUNTS.DAT", dir_.path() + "/COUNTS.DAT");
  }
  std::string Inputs() const {
    return std::string(" --build ") + kProgramName +
           " --set DAS=TRUE --set H17=FALSE --set SURRENDER=FALSE game.txt game.tbl COUNTS.DAT";
  }
  // simulate with these options and the game's inputs; a plain run when resuming is false.
  ProgramResult Simulate(const std::string& options, bool inputs = true) const {
    return Shell(kSimulate + " " + options + (inputs ? Inputs() : ""));
  }
  ProgramResult Shell(const std::string& script) const {
    return RunProgram("/bin/sh", {"-c", script}, dir_.path(), ProgramInput{"", {"PATH=/usr/bin:/bin"}, true});
  }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  std::vector<std::string> Report(const std::string& name) const { return WithoutTimes(FileLines(Path(name))); }
  nlohmann::json Manifest(const std::string& dir) const {
    std::ifstream in(Path(dir + "/manifest.json"));
    return nlohmann::json::parse(in, nullptr, false);
  }

 private:
  TempDir dir_;
};

// Every file under dir with its bytes, to tell that a refused resume changed nothing.
std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      files[fs::relative(e.path(), dir).string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  return files;
}

void FlipByte(const std::string& path, std::size_t at) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(std::streamoff(at));
  const char ch = char(f.get() ^ 0x01);
  f.seekp(std::streamoff(at));
  f.put(ch);
}

// Changes the manifest of the postponed run in dir and makes its checksum good again by the rule
// of the manifest's description.
void ChangeManifest(const std::string& dir, const std::function<void(nlohmann::ordered_json&)>& change) {
  std::ifstream in(dir + "/manifest.json");
  nlohmann::ordered_json m = nlohmann::ordered_json::parse(in);
  in.close();
  change(m);
  m.erase("checksum");
  const std::string text = m.dump();
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(Fnv1a(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
  m["checksum"] = hex;
  std::ofstream(dir + "/manifest.json") << m.dump(2);
}

}  // namespace

// Postponed by SIGUSR1, resumed, postponed again by --postpone-after, resumed to the end: the
// report of the uninterrupted run with the same seed and shards, line for line but the times.
TEST(SimulatePostponeShards, PostponedTwiceAndResumedGivesTheUninterruptedReport) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  PostponedGame game;
  ProgramResult whole = game.Simulate("--jobs 1 --shards 4");
  ASSERT_EQ(whole.status, 0) << whole.errors;

  ProgramResult first = game.Shell(kSimulate + " --jobs 1 --shards 4 --postpone-dir pp" + game.Inputs() +
                                   " & pid=$!; sleep 0.2; kill -USR1 $pid; wait $pid");
  ASSERT_EQ(first.status, 3) << first.errors;
  EXPECT_NE(first.errors.find("resume it with: simulate --resume-shards pp"), std::string::npos) << first.errors;
  EXPECT_FALSE(fs::exists(game.Path("reports/RUN.002")));
  const nlohmann::json left = game.Manifest("pp")["shardsLeft"];
  ASSERT_EQ(left.size(), 4u);
  EXPECT_NE(left.back(), "finished") << "the run was not postponed part-way";

  ProgramResult second = game.Simulate("--resume-shards pp --postpone-after 0.2", false);
  ASSERT_EQ(second.status, 3) << second.errors;
  EXPECT_FALSE(fs::exists(game.Path("reports/RUN.002")));

  ProgramResult last = game.Simulate("--resume-shards pp --jobs 2", false);
  ASSERT_EQ(last.status, 0) << last.errors;
  EXPECT_NE(last.output.find("report written to reports/RUN.002"), std::string::npos) << last.output;
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.002"), "Number of shoes played:"), kShoes);
  EXPECT_EQ(game.Report("reports/RUN.002"), game.Report("reports/RUN.001"));
  // The postponed run is spent once its report is written.
  EXPECT_FALSE(fs::exists(game.Path("pp")));
}

// SIGUSR1 postpones a plain run into the engine's postponed file, the first free number of the
// postpone directory; resumed and postponed again, it keeps its number; resumed to its end, it
// writes the report of the uninterrupted run, line for line but the times.
TEST(SimulatePostponeShards, SigusrPostponesAPlainRunIntoTheEnginesPostponedFile) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  PostponedGame game;
  ProgramResult whole = game.Simulate("");
  ASSERT_EQ(whole.status, 0) << whole.errors;
  ASSERT_TRUE(fs::exists(game.Path("reports/RUN.001")));

  const std::string signalled = " & pid=$!; sleep 0.2; kill -USR1 $pid; wait $pid";
  ProgramResult first = game.Shell(kSimulate + game.Inputs() + signalled);
  ASSERT_EQ(first.status, 3) << first.errors;
  EXPECT_NE(first.output.find("simulation postponed as reports/POSTPONE.001; resume it with: simulate --resume 001 NAME"),
            std::string::npos)
      << first.output;
  EXPECT_FALSE(fs::exists(game.Path("reports/RUN.002")));

  // A SIGUSR1 sent to the whole process group (the engine of a plain run is in simulate's) postpones
  // a run too (here into a postpone directory of its own): the engine ignores the signal.
  ProgramResult group =
      game.Shell("setsid " + kSimulate + " --postpone grp" + game.Inputs() + " & pid=$!; sleep 0.2; kill -USR1 -$pid; wait $pid");
  ASSERT_EQ(group.status, 3) << group.errors;
  EXPECT_NE(group.output.find("simulation postponed as grp/POSTPONE.001"), std::string::npos) << group.output;

  ProgramResult second = game.Shell(kSimulate + " --resume 001 RUN" + signalled);
  ASSERT_EQ(second.status, 3) << second.errors;
  EXPECT_NE(second.output.find("simulation postponed as reports/POSTPONE.001"), std::string::npos) << second.output;
  EXPECT_FALSE(fs::exists(game.Path("reports/POSTPONE.002")));

  ProgramResult last = game.Simulate("--resume 001 RUN", false);
  ASSERT_EQ(last.status, 0) << last.errors;
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.002"), "Number of shoes played:"), kShoes);
  EXPECT_EQ(game.Report("reports/RUN.002"), game.Report("reports/RUN.001"));
  EXPECT_FALSE(fs::exists(game.Path("reports/POSTPONE.001")));

  // With every number taken the save cannot be made: simulate says why, and the run plays on to
  // its report.
  fs::create_directory(game.Path("full"));
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "START.%03d", n);
    std::ofstream(game.Path("full/") + name) << "";
  }
  ProgramResult full = game.Shell(kSimulate + " --postpone full" + game.Inputs() + signalled);
  EXPECT_EQ(full.status, 0) << full.errors;
  EXPECT_NE(full.errors.find("the run could not be postponed as SIGUSR1 asked: the postpone directory"), std::string::npos)
      << full.errors;
  EXPECT_NE(full.errors.find("has no free number from 001 to 999; it played on"), std::string::npos) << full.errors;
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.003"), "Number of shoes played:"), kShoes);
}


// Each damage of a copy of a postponed run is refused with status 1 by the name of the file, and
// the copy is left as it was; an undamaged copy ended by Ctrl-C reports what was played, and the
// run itself then resumes to its end.
TEST(SimulatePostponeShards, ADamagedOrMismatchedDirectoryIsRefusedNamingTheFile) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  PostponedGame game;
  ProgramResult postponed = game.Simulate("--jobs 1 --shards 4 --postpone-after 0.05");
  ASSERT_EQ(postponed.status, 3) << postponed.errors;
  const std::string dir = "reports/SHARDS.001";
  ASSERT_TRUE(fs::exists(game.Path(dir + "/manifest.json"))) << postponed.errors;
  const nlohmann::json left = game.Manifest(dir)["shardsLeft"];
  std::string shard;  // the directory of the first postponed shard
  for (std::size_t i = 0; i < left.size() && shard.empty(); ++i)
    if (left[i] == "postponed") shard = "shard-00" + std::to_string(i);
  ASSERT_FALSE(shard.empty()) << left.dump();

  struct Case {
    const char* what;
    std::string file;  // the file named in the message
    std::function<void(const std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"a missing postponed file", shard + "/POSTPONE.000", [&](const std::string& d) { fs::remove(d + "/" + shard + "/POSTPONE.000"); }},
      {"a flipped byte of a postponed file", shard + "/POSTPONE.000",
       [&](const std::string& d) { FlipByte(d + "/" + shard + "/POSTPONE.000", 100); }},
      {"a flipped byte of the sidecar", shard + "/POSTPONE.000.shard",
       [&](const std::string& d) { FlipByte(d + "/" + shard + "/POSTPONE.000.shard", 20); }},
      {"other settings", "inputs/Settings.$$$", [](const std::string& d) { FlipByte(d + "/inputs/Settings.$$$", 40); }},
      {"a changed manifest", "manifest.json",
       [](const std::string& d) {
         std::ifstream in(d + "/manifest.json");
         std::string text((std::istreambuf_iterator<char>(in)), {});
         in.close();
         text.replace(text.find("\"jobs\": 1"), 9, "\"jobs\": 3");
         std::ofstream(d + "/manifest.json") << text;
       }},
      {"a missing manifest", "manifest.json", [](const std::string& d) { fs::remove(d + "/manifest.json"); }},
      {"a manifest of another version", "manifest.json: it is of version 2",
       [](const std::string& d) { ChangeManifest(d, [](nlohmann::ordered_json& m) { m["version"] = 2; }); }},
      {"figures of a shard the run does not have", "manifest.json: its finishedProgress names 4",
       [](const std::string& d) {
         ChangeManifest(d, [](nlohmann::ordered_json& m) { m["finishedProgress"]["4"] = m["finishedProgress"]; });
       }},
  };
  for (const Case& c : cases) {
    const std::string copy = game.Path("copy");
    fs::remove_all(copy);
    fs::copy(game.Path(dir), copy, fs::copy_options::recursive);
    c.damage(copy);
    const auto before = Contents(copy);
    ProgramResult r = game.Simulate("--resume-shards copy", false);
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.errors;
    EXPECT_NE(r.errors.find("copy/" + c.file), std::string::npos) << c.what << ": " << r.errors;
    EXPECT_NE(r.errors.find("the postponed run is kept as it was"), std::string::npos) << c.what << ": " << r.errors;
    EXPECT_EQ(Contents(copy), before) << c.what;
  }
  // Another engine than the one that postponed it.
  const std::string other = std::string(kProgramName) == "simstd" ? "simcov" : "simstd";
  ProgramResult wrongBuild = game.Simulate("--resume-shards " + dir + " --build " + other, false);
  EXPECT_EQ(wrongBuild.status, 1) << wrongBuild.errors;
  EXPECT_NE(wrongBuild.errors.find("postponed by " + std::string(kProgramName)), std::string::npos) << wrongBuild.errors;
  EXPECT_FALSE(fs::exists(game.Path("reports/RUN.001")));

  // Ctrl-C keeps its meaning in a resumed run: the end at the next shoe with the report of what was
  // played (status 5), which spends the postponed run.
  fs::remove_all(game.Path("copy"));
  fs::copy(game.Path(dir), game.Path("copy"), fs::copy_options::recursive);
  ProgramResult stopped =
      game.Shell(kSimulate + " --resume-shards copy & pid=$!; sleep 0.3; kill -INT $pid; wait $pid");
  EXPECT_EQ(stopped.status, 5) << stopped.errors;
  EXPECT_LT(NumberAfter(game.Report("reports/RUN.001"), "Number of shoes played:"), kShoes);
  EXPECT_FALSE(fs::exists(game.Path("copy")));

  ProgramResult resumed = game.Simulate("--resume-shards " + dir, false);
  ASSERT_EQ(resumed.status, 0) << resumed.errors;
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.002"), "Number of shoes played:"), kShoes);
}

// Two resumes of one postponed run at once: the second is refused at once, naming the directory
// and the resume that holds it, and leaves the directory as it was; the first goes on to the
// report of the whole run.
TEST(SimulatePostponeShards, ASecondResumeOfTheSameDirectoryIsRefusedWhileTheFirstRuns) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  PostponedGame game;
  ProgramResult postponed = game.Simulate("--jobs 1 --shards 4 --postpone-after 0.05 --postpone-dir pp");
  ASSERT_EQ(postponed.status, 3) << postponed.errors;
  const auto before = Contents(game.Path("pp"));
  // The first resume is held still (SIGSTOP) once it has started an engine, so that the second
  // comes while it runs whatever the machine's load; a copy of the directory is taken meanwhile.
  ProgramResult both = game.Shell(
      kSimulate + " --resume-shards pp & pid=$!; i=0; until pgrep -P $pid >/dev/null || [ $i -ge 1000 ]; do "
      "sleep 0.01; i=$((i+1)); done; kill -STOP $pid; " + kSimulate +
      " --resume-shards pp; echo \"second: $?\"; cp -r pp seen; kill -CONT $pid; wait $pid");
  EXPECT_EQ(both.status, 0) << both.errors;
  EXPECT_NE(both.output.find("second: 1"), std::string::npos) << both.output;
  EXPECT_NE(both.errors.find("pp: another simulate --resume-shards is resuming this postponed run"), std::string::npos)
      << both.errors;
  EXPECT_EQ(Contents(game.Path("seen")), before);
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.001"), "Number of shoes played:"), kShoes);
  EXPECT_FALSE(fs::exists(game.Path("reports/RUN.002")));
}

// The progress of a resume counts the shards that had finished before it. The resume is postponed
// again 0.05 s after its start, long before it can have played the shards left (three quarters of
// the shoes), so that its last progress shows what the finished shards played (a quarter of the
// shoes each) and less than a share of the shard it had begun: the finished shards' shares are
// there only when they are counted. (Holding the resume's engine still with SIGSTOP, found by
// pgrep, raced with the engine under a loaded machine.)
TEST(SimulatePostponeShards, TheProgressOfAResumeCountsTheShardsThatHadFinished) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  PostponedGame game;
  const std::string waitFor = "i=0; until %s || [ $i -ge 1000 ]; do sleep 0.01; i=$((i+1)); done; ";
  auto until = [&](const std::string& condition) {
    std::string text = waitFor;
    return text.replace(text.find("%s"), 2, condition);
  };
  // Postponed once shard 0 has finished.
  ProgramResult postponed = game.Shell(kSimulate + " --jobs 1 --shards 4 --state-dir st --postpone-dir pp" +
                                       game.Inputs() + " & pid=$!; " + until("[ -e st/shard-000.state ]") +
                                       "kill -USR1 $pid; wait $pid");
  ASSERT_EQ(postponed.status, 3) << postponed.errors;
  long long finished = 0;
  const nlohmann::json manifest = game.Manifest("pp");
  for (const auto& left : manifest["shardsLeft"]) finished += left == "finished";
  ASSERT_GE(finished, 1) << manifest.dump();
  ASSERT_LT(finished, 4);

  ProgramResult again =
      game.Simulate("--resume-shards pp --progress-file p.json --postpone-after 0.05 --postpone-dir pp2", false);
  ASSERT_EQ(again.status, 3) << again.errors;
  std::ifstream in(game.Path("p.json"));
  const nlohmann::json seen = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(seen.is_object());
  EXPECT_EQ(seen["state"], "postponed") << seen.dump();
  EXPECT_GE(seen["shoes"].get<long long>(), finished * kShoes / 4) << seen.dump();
  // At most one more shard's share: the shard postponed while running may have played all of it.
  EXPECT_LE(seen["shoes"].get<long long>(), (finished + 1) * kShoes / 4) << seen.dump();
  ProgramResult resumed = game.Simulate("--resume-shards pp2", false);
  ASSERT_EQ(resumed.status, 0) << resumed.errors;
  EXPECT_EQ(NumberAfter(game.Report("reports/RUN.001"), "Number of shoes played:"), kShoes);
}


TEST(SimulatePostponeShards, BadPostponementOptionsAreRefusedBeforeAnythingRuns) {
  PostponedGame game;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--jobs 2 --postpone-after 0", "--postpone-after"},
      {"--jobs 2 --postpone-after soon", "--postpone-after"},
      {"--postpone-after 5", "--postpone-after"},
      {"--postpone-dir d", "--postpone-dir"},
      {"--shard 0/2 --state s --postpone-after 5", "--postpone-after"},
  };
  for (const auto& [options, named] : cases) {
    ProgramResult r = game.Simulate(options);
    EXPECT_EQ(r.status, 2) << options << ": " << r.errors;
    EXPECT_NE(r.errors.find(named), std::string::npos) << options << ": " << r.errors;
  }
  const std::vector<std::pair<std::string, std::string>> resumeCases = {
      {"--resume-shards d --shards 4", "--shards"},
      {"--resume-shards d --seed 5", "--seed"},
      {"--resume-shards d game.txt game.tbl COUNTS.DAT", "takes no settings text"},
      {"--resume-shards d --resume 1 RUN", "--resume-shards"},
  };
  for (const auto& [options, named] : resumeCases) {
    ProgramResult r = game.Simulate(options, false);
    EXPECT_EQ(r.status, 2) << options << ": " << r.errors;
    EXPECT_NE(r.errors.find(named), std::string::npos) << options << ": " << r.errors;
  }
  ProgramResult none = game.Simulate("--resume-shards nowhere", false);
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.errors.find("nowhere: no such directory"), std::string::npos) << none.errors;
  EXPECT_FALSE(fs::exists(game.Path("reports")));
}
