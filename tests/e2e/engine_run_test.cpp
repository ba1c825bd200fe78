// Whole runs of the program: a new simulation, scripted keys, postponing and resuming.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/build.h"
#include "e2e/e2e_support.h"
#include "postpone/postpone_test_support.h"

namespace {

bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(EngineRun, NewSimulationWritesTheReportAndConsumesItsInputs) {
  EngineDirectory dir(BasicGameSettings());
  ProgramResult run = dir.RunNew();
  ASSERT_EQ(run.status, 0) << run.output;
  // The one-shot inputs and the compiled tables are gone; the tables source and counts stay.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"COUNTS.DAT", "TABLES.TBL", "post", "rep",
                                                   "settings.txt"}));
  EXPECT_EQ(dir.Names("rep"), std::vector<std::string>{"RUN.001"});
  std::vector<std::string> lines = FileLines(dir.path() + "/rep/RUN.001");
  ASSERT_GT(lines.size(), 40u);
  EXPECT_EQ(lines[2], "  *                       T A R V O L E N                       *");
  EXPECT_TRUE(HasLine(lines, "Random seed = 4711"));
  EXPECT_TRUE(HasLine(lines, "6 decks"));
  EXPECT_TRUE(HasLine(lines, "Number of shoes played:      20 "));
  EXPECT_NE(run.output.find("A SIMULATION IS RUNNING"), std::string::npos);

  // A second run numbers its report after the first.
  EngineDirectory again(BasicGameSettings());
  std::filesystem::copy_file(dir.path() + "/rep/RUN.001", again.path() + "/rep/RUN.001");
  ASSERT_EQ(again.RunNew().status, 0);
  EXPECT_EQ(again.Names("rep"), (std::vector<std::string>{"RUN.001", "RUN.002"}));
}

TEST(EngineRun, SameSeedSameResults) {
  EngineDirectory a(BasicGameSettings());
  EngineDirectory b(BasicGameSettings());
  ASSERT_EQ(a.RunNew().status, 0);
  ASSERT_EQ(b.RunNew().status, 0);
  std::vector<std::string> ra = a.ResultLines("rep/RUN.001");
  ASSERT_GT(ra.size(), 20u);
  EXPECT_EQ(ra, b.ResultLines("rep/RUN.001"));
}

TEST(EngineRun, ScriptedKeysShowTheViewsThenEndWithAReport) {
  EngineDirectory dir(BasicGameSettings(100));
  // One key per shoe: results, back, variables, back, rules, back, then interrupt with a report.
  ProgramResult run = dir.RunNew("R\x1bV\x1bL\x1b\x1bIY");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Are you sure you want to interrupt the simulation?"), std::string::npos);
  EXPECT_NE(run.output.find("Do you want to create the report file?"), std::string::npos);
  std::vector<std::string> lines = FileLines(dir.path() + "/rep/RUN.001");
  // Interrupted at the seventh shoe: six were played.
  EXPECT_TRUE(HasLine(lines, "Number of shoes played:      6 "));
}

TEST(EngineRun, InterruptWithoutReportEndsAtOnce) {
  EngineDirectory dir(BasicGameSettings(100));
  ProgramResult run = dir.RunNew("xx\x1bINA");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(dir.Names("rep").empty());
}

TEST(EngineRun, PostponedAndResumedRunGivesTheUninterruptedResults) {
  EngineDirectory whole(BasicGameSettings());
  ASSERT_EQ(whole.RunNew().status, 0);

  EngineDirectory parts(BasicGameSettings());
  // Three ignored keys, then P at the fourth shoe: confirm, number 7.
  ProgramResult first = parts.RunNew("xxxPY7\r");
  ASSERT_EQ(first.status, 0) << first.output;
  EXPECT_TRUE(parts.Names("rep").empty());
  EXPECT_EQ(parts.Names("post"), (std::vector<std::string>{"POSTPONE.007", "POSTPONE.007.sum", "START.007"}));

  ProgramResult second = parts.Run({"KVT_SC.INI", "rep", "post", "007", "LATER"});
  ASSERT_EQ(second.status, 0) << second.output;
  EXPECT_EQ(parts.Names("post"), std::vector<std::string>{"START.007"});
  EXPECT_EQ(parts.Names("rep"), std::vector<std::string>{"LATER.001"});
  EXPECT_EQ(parts.ResultLines("rep/LATER.001"), whole.ResultLines("rep/RUN.001"));
}

TEST(EngineRun, AResumedRunEndedWithoutReportKeepsItsPostponedFile) {
  EngineDirectory whole(BasicGameSettings());
  ASSERT_EQ(whole.RunNew().status, 0);

  EngineDirectory parts(BasicGameSettings());
  ASSERT_EQ(parts.RunNew("xxxPY7\r").status, 0);
  // Resumed, then abandoned without a report: the file can be resumed again.
  ProgramResult abandoned = parts.Run({"KVT_SC.INI", "rep", "post", "007", "LATER"}, "\x1bINA");
  ASSERT_EQ(abandoned.status, 0) << abandoned.output;
  EXPECT_TRUE(parts.Names("rep").empty());
  EXPECT_EQ(parts.Names("post"), (std::vector<std::string>{"POSTPONE.007", "POSTPONE.007.sum", "START.007"}));

  ProgramResult again = parts.Run({"KVT_SC.INI", "rep", "post", "007", "LATER"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(parts.Names("post"), std::vector<std::string>{"START.007"});
  EXPECT_EQ(parts.ResultLines("rep/LATER.001"), whole.ResultLines("rep/RUN.001"));
}

TEST(EngineRun, PostponedAtTheFirstShoeTwiceStillGivesTheUninterruptedResults) {
  // Sessions of a small bank, so that the run holds several; every postponement comes at the first
  // shoe of its run, before the round loop has begun a session.
  const std::string settings = BasicGameSettings(60, "maxSessions = 0\nstartBank = 20\naimBank = 40\n");
  EngineDirectory whole(settings);
  ASSERT_EQ(whole.RunNew().status, 0);

  EngineDirectory parts(settings);
  ASSERT_EQ(parts.RunNew("PY7\r").status, 0);
  ASSERT_EQ(parts.Run({"KVT_SC.INI", "rep", "post", "007", "LATER"}, "PY8\r").status, 0);
  ASSERT_EQ(parts.Run({"KVT_SC.INI", "rep", "post", "008", "LATER"}).status, 0);
  EXPECT_EQ(parts.ResultLines("rep/LATER.001"), whole.ResultLines("rep/RUN.001"));
}

TEST(EngineRun, BadInputStopsWithStatusOne) {
  EngineDirectory dir(BasicGameSettings(20, "players = 0\n"));
  ProgramResult run = dir.RunNew();
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_TRUE(dir.Names("rep").empty());

  // What the engine itself made (the compiled tables) is gone; the user's inputs stay.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"COUNTS.DAT", "TABLES.TBL", "post", "rep", "settings.txt"}));

  EngineDirectory wrongStart(BasicGameSettings());
  ProgramResult front = wrongStart.Run({"kvt_sc.ini", "rep", "post"});
  EXPECT_EQ(front.status, 1);
  EXPECT_NE(front.output.find("To run KVT, type \"KVT\" at the DOS prompt"), std::string::npos);
}

// A Hi-Lo counter who watches the count and plays only from +1: the report's TC PERCEN column is
// the share of every round dealt, watched rounds included, so it adds up to 100 % and the watched
// counts have their shares.
TEST(EngineRun, BackCountingSharesAddUpToAllRoundsDealt) {
  EngineDirectory dir(BasicGameSettings(300, "systemName = HILO\ndeckResolution = 2\nminObs = -3\nmaxObs = 3\n"
                                             "handsByCount = -90..0: 0, 1..90: 1\n"));
  ProgramResult run = dir.RunNew();
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> lines = FileLines(dir.path() + "/rep/RUN.001");
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "COUNT STATISTICS:") ++at;
  ASSERT_LT(at + 5, lines.size());
  double sum = 0;
  int rows = 0;
  for (std::size_t i = at + 5; i < lines.size() && rows < 7; ++i, ++rows) {
    const std::string& row = lines[i];
    ASSERT_GE(row.size(), 11u) << row;
    const double share = std::stod(row.substr(3, 8));
    sum += share;
    const int count = std::stoi(row.substr(0, 3));
    if (count <= 0) {
      EXPECT_GT(share, 1.0) << row;  // watched, yet dealt
    }
  }
  EXPECT_EQ(rows, 7);
  EXPECT_NEAR(sum, 100.0, 7 * 0.00005 + 1e-9);
}

namespace {

// The program of the same cover kind that makes true counts integers the other way.
std::string ProgramOfTheOtherRounding() {
  if (kCoverBetting) return kRoundTrueCount ? "simcov" : "simcovr";
  return kRoundTrueCount ? "simstd" : "simstdr";
}

}  // namespace

// A simulation postponed by this program is refused by the program of the other rounding, with the
// file kept; this program then resumes it to the uninterrupted results.
TEST(EngineRun, AResumeByTheProgramOfTheOtherRoundingIsRefusedAndKeepsTheFile) {
  EngineDirectory whole(BasicGameSettings());
  ASSERT_EQ(whole.RunNew().status, 0);
  EngineDirectory parts(BasicGameSettings());
  ASSERT_EQ(parts.RunNew("xxxPY7\r").status, 0);
  const std::vector<std::string> postponed = parts.Names("post");
  ASSERT_EQ(postponed, (std::vector<std::string>{"POSTPONE.007", "POSTPONE.007.sum", "START.007"}));
  const std::vector<std::uint8_t> bytes = BytesOf(parts.path() + "/post/POSTPONE.007");

  const std::string other = ProgramOfTheOtherRounding();
  // A build of only some test binaries (the sanitizer stage) may lack the other program.
  if (!std::filesystem::exists(std::string(SIM_BIN_DIR) + "/" + other)) GTEST_SKIP() << other << " was not built";
  ProgramResult refused = parts.RunProgramNamed(other, {"KVT_SC.INI", "rep", "post", "007", "LATER"});
  EXPECT_EQ(refused.status, 1) << refused.output;
  EXPECT_NE(refused.output.find(std::string("It was postponed by ") + kProgramName + ", which " +
                                (kRoundTrueCount ? "rounds" : "truncates") + " the true count"),
            std::string::npos)
      << refused.output;
  EXPECT_NE(refused.output.find(std::string("Resume it with ") + kProgramName + "."), std::string::npos);
  EXPECT_EQ(parts.Names("post"), postponed);
  EXPECT_EQ(BytesOf(parts.path() + "/post/POSTPONE.007"), bytes);
  EXPECT_TRUE(parts.Names("rep").empty());

  ASSERT_EQ(parts.Run({"KVT_SC.INI", "rep", "post", "007", "LATER"}).status, 0);
  EXPECT_EQ(parts.ResultLines("rep/LATER.001"), whole.ResultLines("rep/RUN.001"));
}

// Under a file-size limit smaller than a postponed file, a save over an earlier postponed simulation
// fails with a message, not with SIGXFSZ: the earlier file stays whole, no temporary file is left, and
// the simulation goes on until the user ends it.
TEST(EngineRun, ASaveBeyondTheFileSizeLimitKeepsTheEarlierPostponedFile) {
  EngineDirectory earlier(BasicGameSettings(100));
  ASSERT_EQ(earlier.RunNew("xxxPY7\r").status, 0);
  EngineDirectory dir(BasicGameSettings(100));
  for (const std::string& name : earlier.Names("post"))
    std::filesystem::copy_file(earlier.path() + "/post/" + name, dir.path() + "/post/" + name);
  const std::vector<std::string> postponed = dir.Names("post");
  const std::vector<std::uint8_t> bytes = BytesOf(dir.path() + "/post/POSTPONE.007");
  ASSERT_GT(bytes.size(), 40u * 1024);

  // 40 blocks of the shell's ulimit are at most 40 KiB; P at the second shoe, number 7, replace it,
  // any key after the message, then ESC, interrupt and no report at a later shoe.
  ProgramResult run = RunProgram("/bin/sh", {"-c", "ulimit -f 40 && exec \"$0\" \"$@\"", SIM_PROGRAM, "KVT_SC.INI",
                                             "rep", "post"},
                                 dir.path(), "xPY7\rYk\x1bINA");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("The simulation could not be postponed."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("one saved earlier under this number is"), std::string::npos) << run.output;
  EXPECT_EQ(dir.Names("post"), postponed);
  EXPECT_EQ(BytesOf(dir.path() + "/post/POSTPONE.007"), bytes);
  for (const std::string& name : dir.Names()) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// Under a file-size limit smaller than the report, the report cannot be written whole: what was
// written becomes RUN.001.partial (or is removed when that name is taken), the message says which,
// no RUN.001 is left to pass for a report, and the program ends with status 1.
TEST(EngineRun, AReportCutShortIsNeverLeftUnderTheReportsName) {
  EngineDirectory whole(BasicGameSettings());
  ASSERT_EQ(whole.RunNew().status, 0);
  const std::vector<std::uint8_t> report = BytesOf(whole.path() + "/rep/RUN.001");
  // 4 blocks of the shell's ulimit are at most 4 KiB.
  ASSERT_GT(report.size(), 4u * 1024);

  struct Case {
    bool partialTaken;  // a RUN.001.partial of an earlier run is there
    std::string message;
  };
  for (const Case& c : {Case{false, "What was written of it is kept as rep/RUN.001.partial."},
                        Case{true, "What was written of it was removed."}}) {
    EngineDirectory dir(BasicGameSettings());
    if (c.partialTaken) std::ofstream(dir.path() + "/rep/RUN.001.partial") << "earlier";
    // The limit is the engine's alone: its screen goes through a pipe to cat, which writes the output
    // file unlimited, and the shell then says how the engine ended.
    ProgramResult run = RunProgram(
        "/bin/sh",
        {"-c", "{ (ulimit -f 4 && exec \"$0\" \"$@\"); echo \"engine status $?\"; } | cat", SIM_PROGRAM, "KVT_SC.INI",
         "rep", "post"},
        dir.path());
    EXPECT_NE(run.output.find("engine status 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("The report file rep/RUN.001 could not be written completely."), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_EQ(dir.Names("rep"), std::vector<std::string>{"RUN.001.partial"});
    const std::vector<std::uint8_t> partial = BytesOf(dir.path() + "/rep/RUN.001.partial");
    if (c.partialTaken) {
      EXPECT_EQ(std::string(partial.begin(), partial.end()), "earlier");
    } else {
      // What was written is the start of the report, up to the limit.
      EXPECT_GT(partial.size(), 0u);
      EXPECT_LE(partial.size(), 4u * 1024);
    }
  }
}
