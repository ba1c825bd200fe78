// A shard of this build's program postponed on the front end's request and resumed from its
// postponed file and sidecar; the refusals of a resume without its sidecar, with another shard's,
// and of a shard's postponed file resumed as a plain run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/e2e_support.h"
#include "shard/state_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kResume = {"KVT_SC.INI", "rep", "post", "000", "SHARD"};

std::string Extensions(int index, const std::string& state, const std::string& request) {
  return "exitStatuses = 1\ngenerator = philox\nshard = " + std::to_string(index) + "/2\nstateFile = " + state +
         "\npostponeRequest = " + request + "\n";
}

// Shard 1 of 2 of a game of 60 shoes in sessions of a small bank, postponed at its first shoe: the
// request is there before it begins.
class PostponedShard : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(request()) << "postpone\n";
    Write(Extensions(1, state(), request()));
    ProgramResult first = dir.RunNew();
    ASSERT_EQ(first.status, 3) << first.output;
    ASSERT_EQ(dir.Names("post"),
              (std::vector<std::string>{"POSTPONE.000", "POSTPONE.000.shard", "POSTPONE.000.sum", "START.000"}));
    ASSERT_FALSE(fs::exists(state()));
    fs::remove(request());
  }
  void Write(const std::string& extensions) const { std::ofstream(dir.path() + "/Extensions.$$$") << extensions; }
  std::string state() const { return dir.path() + "/shard.state"; }
  std::string request() const { return dir.path() + "/request"; }

  const std::string settings = BasicGameSettings(60, "maxSessions = 0\nstartBank = 20\naimBank = 40\n");
  EngineDirectory dir{settings};
};

}  // namespace

TEST_F(PostponedShard, ResumedItPlaysTheStatisticsOfTheUninterruptedShard) {
  EngineDirectory whole(settings);
  const std::string wholeState = whole.path() + "/shard.state";
  std::ofstream(whole.path() + "/Extensions.$$$") << Extensions(1, wholeState, whole.path() + "/none");
  ASSERT_EQ(whole.RunNew().status, 0);

  // The engine takes its extensions file away once read; the front end writes one for every run.
  Write(Extensions(1, state(), request()));
  ProgramResult resumed = dir.Run(kResume);
  ASSERT_EQ(resumed.status, 0) << resumed.output;
  ShardState a, b;
  ASSERT_EQ(ReadStateFile(wholeState, a), "");
  ASSERT_EQ(ReadStateFile(state(), b), "");
  EXPECT_EQ(b.shardIndex, 1u);
  EXPECT_EQ(b.shardCount, 2u);
  EXPECT_FALSE(b.endedEarly);
  EXPECT_EQ(b.statistics, a.statistics);
  EXPECT_EQ(b.tablesName, a.tablesName);
}

TEST_F(PostponedShard, AResumeWithoutItsSidecarOrWithAnothersOrAsAPlainRunIsRefusedAndKept) {
  const auto kept = dir.Names("post");
  fs::rename(dir.path() + "/post/POSTPONE.000.shard", dir.path() + "/aside");
  Write(Extensions(1, state(), request()));
  ProgramResult without = dir.Run(kResume);
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.output.find("POSTPONE.000.shard saved beside its postponed file"), std::string::npos)
      << without.output;
  fs::rename(dir.path() + "/aside", dir.path() + "/post/POSTPONE.000.shard");
  EXPECT_EQ(dir.Names("post"), kept);

  Write(Extensions(0, state(), request()));
  ProgramResult another = dir.Run(kResume);
  EXPECT_EQ(another.status, 1);
  EXPECT_NE(another.output.find("it belongs to shard 1/2, not to 0/2"), std::string::npos) << another.output;
  EXPECT_EQ(dir.Names("post"), kept);

  Write("exitStatuses = 1\n");
  ProgramResult plain = dir.Run(kResume);
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.output.find("is a shard's"), std::string::npos) << plain.output;
  EXPECT_EQ(dir.Names("post"), kept);
  EXPECT_TRUE(dir.Names("rep").empty());
  EXPECT_FALSE(fs::exists(state()));
}
