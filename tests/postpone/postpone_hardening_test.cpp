// A postponed file that is damaged or patched is refused and kept; a save cut off at any step leaves
// the earlier file or the complete new one; a write that fails keeps the earlier file.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "console/console.h"
#include "core/extensions.h"
#include "core/sim_state.h"
#include "platform/process.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_sections.h"
#include "postpone/postpone_test_support.h"
#include "postpone/resume.h"
#include "results/results_twin.h"
#include "support/test_support.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool AnyTemporaryFile() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") return true;
  }
  return false;
}

constexpr long kVariableBytes = 128;  // the eight predefined playing variables

// Offsets in the file of fields that the engine indexes by, from the section table and the order of
// the fields in their sections.
long WordOffset(int index) { return SectionStart(kWordSection, kVariableBytes) + 2 * index; }
long ByteOffset(int index) { return SectionStart(kByteSection, kVariableBytes) + index; }
constexpr int kDealerSoftStandByte = 10 + 7;  // after composition[2..11] and seven bytes
long FirstShoeCardOffset() { return ByteOffset(10 + 14 + (kCoverBetting ? 543 + 181 : 362) + 2); }
long BooleanOffset(int index) { return SectionStart(kBooleanSection, kVariableBytes) + index; }

class PostponeDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshEngine();
    SetResumableState();
    ASSERT_TRUE(SavePostponed("POSTPONE.004"));
    good = BytesOf("POSTPONE.004");
    ASSERT_EQ(long(good.size()), PostponedFileSize(kVariableBytes));
    FreshEngine();
    ConsoleInitCapture();
    SetCommandLine({"KVT_SC.INI", "", "", "004", "Run"});
  }
  // Resumes the file with these bytes; a refusal must keep the file as it was.
  int Resume(const std::vector<std::uint8_t>& bytes) {
    WriteBytes("POSTPONE.004", bytes);
    const int status = EndStatusOf(ResumePostponed);
    if (status == 1) {
      EXPECT_EQ(BytesOf("POSTPONE.004"), bytes);
    }
    return status;
  }
  TempDir dir;
  std::vector<std::uint8_t> good;
};

struct PatchCase {
  const char* what;
  long offset;  // -1: the first shoe card
  std::vector<std::uint8_t> bytes;
  const char* message;
};

TEST_F(PostponeDamage, PatchedFieldsAreRefusedNamingTheField) {
  const PatchCase cases[] = {
      {"dealer total 12", ByteOffset(kDealerSoftStandByte), {12}, "dealerSoftStand is 12"},
      {"a card of 50", -1, {50}, "shoe[1] is 50"},
      {"cardsInShoe 25088", WordOffset(3), {0x00, 0x62}, "cardsInShoe is 25088"},
      {"a flag of 2", BooleanOffset(7), {2}, "holeCardGame is 2"},
      {"players 0", ByteOffset(13), {0}, "players is 0"},
      {"an aim of 0, which no session can play under", WordOffset(2), {0, 0}, "aimBank is 0"},
      {"handsByCount 10", ByteOffset(24 + (kCoverBetting ? 543 : 1)), {10}, "handsByCount[-90] is 10"},
      {"acMult 0", ByteOffset(24 + (kCoverBetting ? 724 : 362)), {0}, "acMult is 0"},
  };
  for (const PatchCase& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    const long at = c.offset < 0 ? FirstShoeCardOffset() : c.offset;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) bytes[std::size_t(at) + i] = c.bytes[i];
    ClrScr();
    EXPECT_EQ(Resume(bytes), 1) << c.what;
    EXPECT_NE(ScreenText().find("The file is damaged: " + std::string(c.message)), std::string::npos)
        << c.what << "\n" << ScreenText();
    // Without its digest the range check alone refuses it.
    std::filesystem::rename("POSTPONE.004.sum", "saved.sum");
    EXPECT_EQ(Resume(bytes), 1) << c.what;
    std::filesystem::rename("saved.sum", "POSTPONE.004.sum");
  }
}

TEST_F(PostponeDamage, EveryOneByteFlipIsRefusedByTheDigest) {
  // A flip of the lowest bit keeps many fields in range (a counter 0 becomes 1); the digest sees it.
  for (long at = 0; at < long(good.size()); at += 509) {
    std::vector<std::uint8_t> bytes = good;
    bytes[std::size_t(at)] ^= 1;
    EXPECT_EQ(Resume(bytes), 1) << "byte " << at;
  }
  EXPECT_NE(ScreenText().find("match the digest saved with them (POSTPONE.004.sum)"), std::string::npos)
      << ScreenText();
}

// Without its digest a flip that keeps every field in range cannot be told from the saved state:
// such a file is refused, naming the missing digest, unless the user accepts it unverified.
TEST_F(PostponeDamage, AFileWithoutDigestIsRefusedUnlessAcceptedUnverified) {
  std::filesystem::remove("POSTPONE.004.sum");
  for (long at = 0; at < long(good.size()); at += 509) {
    std::vector<std::uint8_t> bytes = good;
    bytes[std::size_t(at)] ^= 1;
    ClrScr();
    EXPECT_EQ(Resume(bytes), 1) << "byte " << at;
    EXPECT_NE(ScreenText().find("Its digest file POSTPONE.004.sum is missing"), std::string::npos) << ScreenText();
  }
  ClrScr();
  EXPECT_EQ(Resume(good), 1);
  EXPECT_NE(ScreenText().find("cannot be resumed."), std::string::npos) << ScreenText();

  SetExtensions({{"unverified", "1", 1}});
  EXPECT_EQ(Resume(good), -1);
  EXPECT_EQ(sim.cardsInShoe, 52);
  EXPECT_FALSE(Exists("POSTPONE.004.sum"));
  SetExtensions({});
}

// Postponed again, a simulation resumed unverified stays marked so: its results came from an
// unchecked file, though the new file has a digest of its own.
TEST_F(PostponeDamage, AnUnverifiedResumePostponedAgainStaysUnverified) {
  std::filesystem::remove("POSTPONE.004.sum");
  SetExtensions({{"unverified", "1", 1}});
  EXPECT_EQ(Resume(good), -1);
  SetExtensions({});
  EXPECT_TRUE(ResumedUnverified());
  SetResumableState();  // the state as the run goes on to its next postponement
  ASSERT_TRUE(SavePostponed("POSTPONE.004"));
  ASSERT_TRUE(Exists("POSTPONE.004.sum"));
  FreshEngine();
  SetResumedUnverified(false);
  EXPECT_EQ(Resume(BytesOf("POSTPONE.004")), -1) << ScreenText();
  EXPECT_TRUE(ResumedUnverified());

  // A simulation never resumed unverified is not marked.
  FreshEngine();
  SetResumableState();
  SetResumedUnverified(false);
  ASSERT_TRUE(SavePostponed("POSTPONE.004"));
  FreshEngine();
  EXPECT_EQ(Resume(BytesOf("POSTPONE.004")), -1) << ScreenText();
  EXPECT_FALSE(ResumedUnverified());
}

// The note of an unverified resume is on the screen before the run goes on.
TEST_F(PostponeDamage, AnUnverifiedResumeSaysSo) {
  std::filesystem::remove("POSTPONE.004.sum");
  SetExtensions({{"unverified", "1", 1}});
  EXPECT_EQ(Resume(good), -1);
  SetExtensions({});
  const std::string shown = ScreenText();
  EXPECT_NE(shown.find("Note: the postponed simulation POSTPONE.004 is resumed unverified:"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("its digest file POSTPONE.004.sum is missing"), std::string::npos) << shown;
}

TEST_F(PostponeDamage, TheCountersHandsByPostDealCountComeBackFromTheDigestFile) {
  FreshEngine();
  SetResumableState();
  sim.postDealFreq[3] = 10;
  sim.handsByPostDeal[3] = 17;
  ASSERT_TRUE(SavePostponed("POSTPONE.004"));
  good = BytesOf("POSTPONE.004");
  FreshEngine();
  EXPECT_EQ(Resume(good), -1);
  EXPECT_TRUE(sim.handsByPostDealKnown);
  EXPECT_EQ(sim.handsByPostDeal[3], 17);
  EXPECT_EQ(sim.handsByPostDeal[2], 0);

  // Without the digest file (resumed unverified) they are unknown, and the report falls back.
  std::filesystem::remove("POSTPONE.004.sum");
  FreshEngine();
  SetExtensions({{"unverified", "1", 1}});
  EXPECT_EQ(Resume(good), -1);
  SetExtensions({});
  EXPECT_FALSE(sim.handsByPostDealKnown);
}

// The parts of results between half-bet steps (a 6:5 blackjack) have no room in the postponed
// file either; the digest file's third line brings them back, and a damaged line is refused.
TEST_F(PostponeDamage, ThePartsOfResultsBetweenHalfBetsComeBackFromTheDigestFile) {
  FreshEngine();
  SetResumableState();
  sim.resultFractionSum[2] = 8;
  sim.resultFractionSum[-1] = -3;
  sim.resultFractionSquareSum[2] = 176;
  ASSERT_TRUE(SavePostponed("POSTPONE.004"));
  good = BytesOf("POSTPONE.004");
  const std::vector<std::uint8_t> digest = BytesOf("POSTPONE.004.sum");
  FreshEngine();
  EXPECT_EQ(Resume(good), -1);
  EXPECT_EQ(sim.resultFractionSum[2], 8);
  EXPECT_EQ(sim.resultFractionSum[-1], -3);
  EXPECT_EQ(sim.resultFractionSquareSum[2], 176);
  EXPECT_EQ(sim.resultFractionSquareSum[-1], 0);

  std::string text(digest.begin(), digest.end());
  const std::vector<std::pair<std::string, std::string>> damages = {
      {" -3 ", " -x "}, {" 176 ", " 1-76 "}, {" 176 ", " 99999999999999999999 "}, {" -3 ", " - "}};
  for (const auto& [from, to] : damages) {
    std::string bad = text;
    bad.replace(bad.find(from, bad.find("RESULTFRACTIONS")), from.size(), to);
    WriteBytes("POSTPONE.004.sum", std::vector<std::uint8_t>(bad.begin(), bad.end()));
    FreshEngine();
    EXPECT_EQ(Resume(good), 1) << to;
    EXPECT_NE(ScreenText().find("The digest saved with the file (POSTPONE.004.sum) is damaged."), std::string::npos)
        << to;
  }
  // A digest file of an earlier version, without the line: nothing fell between the steps.
  text.erase(text.find("RESULTFRACTIONS"));
  WriteBytes("POSTPONE.004.sum", std::vector<std::uint8_t>(text.begin(), text.end()));
  FreshEngine();
  EXPECT_EQ(Resume(good), -1);
  EXPECT_EQ(sim.resultFractionSum[2], 0);
  EXPECT_TRUE(sim.handsByPostDealKnown);
}

TEST_F(PostponeDamage, ADamagedDigestFileIsRefused) {
  WriteBytes("POSTPONE.004.sum", {'x', 'y'});
  EXPECT_EQ(Resume(good), 1);
  EXPECT_NE(ScreenText().find("The digest saved with the file (POSTPONE.004.sum) is damaged."), std::string::npos);
}

TEST_F(PostponeDamage, AResumeKeepsTheFileUntilTheReportIsWritten) {
  EXPECT_EQ(Resume(good), -1);
  EXPECT_TRUE(Exists("POSTPONE.004"));
  // Postponed again under another number, the earlier file is superseded.
  EXPECT_TRUE(SavePostponed("POSTPONE.005"));
  EXPECT_FALSE(Exists("POSTPONE.004"));
  EXPECT_FALSE(Exists("POSTPONE.004.sum"));
  EXPECT_TRUE(Exists("POSTPONE.005"));
}

TEST_F(PostponeDamage, AResumePostponedAgainUnderItsOwnNumberKeepsTheNewFile) {
  EXPECT_EQ(Resume(good), -1);
  EXPECT_TRUE(SavePostponed("POSTPONE.004"));
  EXPECT_TRUE(Exists("POSTPONE.004"));
  EXPECT_TRUE(Exists("POSTPONE.004.sum"));
  EXPECT_EQ(ResumedFile(), "");
}

// The warning for a postpone directory in which the file cannot be deleted after the run. Root may
// delete in any directory, so as root the resume runs in a child process that has given root up.
TEST_F(PostponeDamage, ADirectoryThatCannotBeWrittenIsWarnedAbout) {
  namespace fs = std::filesystem;
  fs::create_directory("ro");
  fs::rename("POSTPONE.004", "ro/POSTPONE.004");
  fs::rename("POSTPONE.004.sum", "ro/POSTPONE.004.sum");
  fs::rename("START.004", "ro/START.004");
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  SetCommandLine({"KVT_SC.INI", "", "ro", "004", "Run"});
  const std::string warning = "could then be resumed a second time";
  if (::geteuid() != 0) {
    EXPECT_EQ(EndStatusOf(ResumePostponed), -1);
    fs::permissions("ro", fs::perms::owner_all);
    EXPECT_NE(ScreenText().find(warning), std::string::npos) << ScreenText();
    return;
  }
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(10);
    if (EndStatusOf(ResumePostponed) != -1) ::_exit(11);
    ::_exit(ScreenText().find(warning) != std::string::npos ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  fs::permissions("ro", fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  // 10: the child could not give root up; 11: the resume stopped; 12: no warning.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists("ro/POSTPONE.004"));
}

// A save cut off after a step, as a kill would cut it.
struct SaveCut {};
int cutAfter = 0;
void CutSave(int step) {
  if (step == cutAfter) throw SaveCut{};
}

class PostponeSaveCut : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    FreshEngine();
    ConsoleInitSilent();
  }
  void TearDown() override { SetSaveStepHook(nullptr); }
  TempDir dir;
};

TEST_P(PostponeSaveCut, LeavesTheEarlierFileOrTheWholeNewOne) {
  SetResumableState();
  sim.shoesPlayed = 11;
  ASSERT_TRUE(SavePostponed("POSTPONE.006"));
  sim.shoesPlayed = 22;
  cutAfter = GetParam();
  SetSaveStepHook(CutSave);
  EXPECT_THROW(SavePostponed("POSTPONE.006"), SaveCut);
  SetSaveStepHook(nullptr);

  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "", "", "006", "Run"});
  ASSERT_EQ(EndStatusOf(ResumePostponed), -1) << "cut after step " << GetParam();
  // One less than saved: the next shoe counts the current one again.
  if (GetParam() >= kSavePostponedRenamed)
    EXPECT_EQ(sim.shoesPlayed, 21);
  else
    EXPECT_EQ(sim.shoesPlayed, 10);

  // The next save removes what the cut-off save left.
  RetireResumedFile("POSTPONE.006");
  ASSERT_TRUE(SavePostponed("POSTPONE.006"));
  EXPECT_FALSE(AnyTemporaryFile());
}

INSTANTIATE_TEST_SUITE_P(EveryStep, PostponeSaveCut, ::testing::Range(1, int(kSaveDigestRenamed) + 1));

TEST(PostponeFileSizeLimit, AWriteBeyondTheLimitKeepsTheEarlierFile) {
  TempDir dir;
  FreshEngine();
  SetResumableState();
  dir.Write("POSTPONE.001", "earlier simulation");
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = 10000;  // the long-integer section alone is larger
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const SaveResult result = SavePostponed("POSTPONE.001");
  ::setrlimit(RLIMIT_FSIZE, &before);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(dir.Read("POSTPONE.001"), "earlier simulation");
  EXPECT_FALSE(AnyTemporaryFile());
  ASSERT_FALSE(result.reason.empty());
  EXPECT_EQ(result.reason[0], " The file PFLnInt.tmp could not be written");
}

}  // namespace
