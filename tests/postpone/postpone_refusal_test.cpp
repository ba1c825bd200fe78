// Saves that fail or are refused leave the simulation running and no stray files; resumes of missing,
// damaged or foreign files stop with status 1 and keep the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "console/console.h"
#include "core/sim_state.h"
#include "platform/process.h"
#include "postpone/postpone_digest.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_test_support.h"
#include "postpone/resume.h"
#include "support/test_support.h"

namespace {

// Sorted because directory iteration has no defined order. Subdirectories are listed too, which
// the tests that block a file name with a directory rely on.
std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Truncates first, so a shorter version leaves no tail of the earlier file behind.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class PostponeSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override { FreshEngine(); }
  TempDir dir;
};

// The reason lines of a file that could not be written.
std::vector<std::string> FileFailure(const std::string& name) {
  // The leading blank belongs to each line: the tests compare the whole reason, not a part of it.
  return {" The file " + name + " could not be written",
          " (the directory may be missing, write-protected or the disk full)."};
}

TEST_F(PostponeSaveFailure, MissingDirectoryLeavesNothingAndGoesOn) {
  const SaveResult result = SavePostponed("missing/POSTPONE.001");
  EXPECT_FALSE(result.saved);
  EXPECT_TRUE(DirectoryNames(".").empty());
  // The temporary files go beside the postponed file, so the first of them is already the one that
  // fails, and the reason names it instead of POSTPONE.001.
  EXPECT_EQ(result.reason, FileFailure("missing/PFString.tmp"));
}

TEST_F(PostponeSaveFailure, PostponedFileThatCannotBeCreatedRemovesTheTemporaryFiles) {
  // A directory of that name makes creating the file fail even for root, which removing write
  // permission would not.
  std::filesystem::create_directory("POSTPONE.001");  // a directory where the file should go
  const SaveResult result = SavePostponed("POSTPONE.001");
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"POSTPONE.001"});
  EXPECT_EQ(result.reason, FileFailure("POSTPONE.001"));
}

TEST_F(PostponeSaveFailure, MarkerThatCannotBeCreatedRemovesThePostponedFile) {
  std::filesystem::create_directory("START.001");
  const SaveResult result = SavePostponed("POSTPONE.001");
  EXPECT_FALSE(result.saved);
  // By this step the postponed file has its final name. It has to be removed as well, or a file
  // would remain from a save that was reported as failed.
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"START.001"});
  EXPECT_EQ(result.reason, FileFailure("START.001"));
}

TEST_F(PostponeSaveFailure, NothingIsDrawn) {
  ClrScr();
  EXPECT_FALSE(SavePostponed("missing/POSTPONE.001").saved);
  EXPECT_TRUE(SavePostponed("POSTPONE.001").saved);
  // Both the failed and the successful save must leave every row blank; the reason reaches the
  // caller only through SaveResult.
  for (int y = 1; y <= kScreenRows; ++y) EXPECT_EQ(ScreenRow(y), std::string(kScreenCols, ' ')) << "row " << y;
}

TEST_F(PostponeSaveFailure, EarlierPostponedFileSurvivesAFailureBeforeTheJoin) {
  dir.Write("POSTPONE.001", "earlier simulation");
  std::filesystem::create_directory("PFLnInt.tmp");  // the fourth temporary file cannot be written
  EXPECT_FALSE(SavePostponed("POSTPONE.001"));
  EXPECT_EQ(dir.Read("POSTPONE.001"), "earlier simulation");
  // The blocking directory stays, the three temporary files written before it are gone, and the
  // earlier file was not touched.
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"PFLnInt.tmp", "POSTPONE.001"}));
}

// The value is a Counter, which holds more than the 32 bits that the file has for it.
struct CounterCase {
  const char* name;
  Counter value;
  bool saved;
};

class PostponeCounterWidth : public ::testing::TestWithParam<CounterCase> {
 protected:
  void SetUp() override { FreshEngine(); }
  TempDir dir;
};

TEST_P(PostponeCounterWidth, CounterOutsideItsRecordRefusesTheSave) {
  const CounterCase& c = GetParam();
  const std::string name = c.name;
  // The name selects the field to set and is also the name expected in the message. A new case
  // needs a line here: without one nothing is set, and a case that expects a successful save would
  // pass without testing its limit.
  if (name == "betsPlaced") sim.betsPlaced[kRowHi][3] = c.value;
  if (name == "spotCovariance") sim.spotCovariance[-4] = c.value;
  if (name == "resultDist") (*sim.resultDist)[0][0] = c.value;
  if (name == "dealerHandSize") sim.dealerHandSize[17] = c.value;
  if (name == "shoesPlayed") sim.shoesPlayed = c.value;
  if (name == "sessionResultSum") sim.sessionResultSum = c.value;
  const SaveResult result = SavePostponed("POSTPONE.003");
  EXPECT_EQ(result.saved, c.saved);
  if (c.saved) {
    EXPECT_TRUE(Exists("POSTPONE.003"));
    EXPECT_TRUE(result.reason.empty());
  } else {
    // A refused counter leaves no file at all, neither a temporary one nor a marker.
    EXPECT_TRUE(DirectoryNames(".").empty());
    ASSERT_EQ(result.reason.size(), 2u);
    // The message gives the table's name and the value, without the index of the element.
    EXPECT_EQ(result.reason[0], " The counter " + name + " holds " + std::to_string(c.value) + ", more than the");
    EXPECT_EQ(result.reason[1], " postponed-simulation file can store (-2147483648 to 2147483647).");
  }
}

// The limits are tested on both sides: 2147483647 is saved and 2147483648 refused. 4294967296 is 2
// to the power 32, whose low 32 bits are all 0, and those of 5000000000 are 705032704, so cutting
// the value down would store a number that looks valid.
INSTANTIATE_TEST_SUITE_P(
    Limits, PostponeCounterWidth,
    ::testing::Values(CounterCase{"betsPlaced", 2147483647LL, true},
                      CounterCase{"betsPlaced", 2147483648LL, false},
                      CounterCase{"spotCovariance", -2147483648LL, true},
                      CounterCase{"spotCovariance", -2147483649LL, false},
                      CounterCase{"resultDist", 5000000000LL, false},
                      CounterCase{"dealerHandSize", 4294967296LL, false},
                      CounterCase{"shoesPlayed", 2147483648LL, false},
                      CounterCase{"sessionResultSum", -2147483648LL, true},
                      CounterCase{"sessionResultSum", -2147483649LL, false}));

class PostponeResumeRefused : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshEngine();
    SetResumableState();
    ASSERT_TRUE(SavePostponed("POSTPONE.009"));
    saved = BytesOf("POSTPONE.009");
    // Clears the state that was just saved, so a resume has to take its values from the file.
    FreshEngine();
    SetCommandLine({"KVT_SC.INI", "", "", "009", "Run"});
  }
  // Resumes, expecting the stop with status 1 and a message with this text; the file stays.
  void ExpectRefused(const std::string& text) {
    // Read before the resume, so the last check compares the file with what the test put there,
    // damaged or not.
    const auto before = BytesOf("POSTPONE.009");
    EXPECT_EQ(EndStatusOf(ResumePostponed), 1);
    EXPECT_NE(ScreenText().find("cannot be resumed."), std::string::npos) << ScreenText();
    EXPECT_NE(ScreenText().find(text), std::string::npos) << ScreenText();
    EXPECT_EQ(BytesOf("POSTPONE.009"), before);
  }
  TempDir dir;
  std::vector<std::uint8_t> saved;
};

TEST_F(PostponeResumeRefused, MissingFile) {
  std::filesystem::remove("POSTPONE.009");
  // There is no file to compare here, so the checks are made without ExpectRefused.
  EXPECT_EQ(EndStatusOf(ResumePostponed), 1);
  EXPECT_NE(ScreenText().find("The file was not found."), std::string::npos) << ScreenText();
}

TEST_F(PostponeResumeRefused, FileOneByteShort) {
  saved.pop_back();
  WriteBytes("POSTPONE.009", saved);
  // pop_back has already shortened the vector, so the message must give the actual size: 74555
  // bytes with cover betting, 52093 without.
  ExpectRefused(std::to_string(saved.size()) + " bytes");
}

TEST_F(PostponeResumeRefused, FileOneByteLong) {
  // The size must match exactly; a surplus byte at the end is not ignored.
  saved.push_back(0);
  WriteBytes("POSTPONE.009", saved);
  ExpectRefused("damaged");
}

TEST_F(PostponeResumeRefused, FileShorterThanItsFirstSection) {
  // The first section is 768 bytes, three string records of 256; 300 bytes end inside the second
  // record.
  saved.resize(300);
  WriteBytes("POSTPONE.009", saved);
  ExpectRefused("fewer than its first section");
}

TEST_F(PostponeResumeRefused, VariableSizeThatIsNoNumber) {
  // The third string record, at 512, holds the size of the playing variables as text: a length
  // byte, then the digits. All later section starts depend on it, so text that is not a number is
  // refused and quoted.
  saved[512] = 3;
  saved[513] = '1';
  saved[514] = '2';
  saved[515] = 'x';
  WriteBytes("POSTPONE.009", saved);
  ExpectRefused("\"12x\"");
}

TEST_F(PostponeResumeRefused, FileOfTheOtherKindWithoutMarker) {
  // Without the marker only the size can tell the kind of build. The strings come first in both
  // layouts, so the 128 in the third record survives the resize and the size fits the other kind
  // exactly.
  std::filesystem::remove("START.009");
  // A file laid out by a build of the other kind: 74428 + V bytes with cover betting, 51966 + V without.
  saved.resize(kCoverBetting ? 51966 + 128 : 74428 + 128);
  WriteBytes("POSTPONE.009", saved);
  ExpectRefused("comes from another kind of build");
}

TEST_F(PostponeResumeRefused, MarkerOfTheOtherKind) {
  // The second byte tells the kind of build. In a build that rounds, the first byte 0 differs too,
  // and the message must still name the cover betting.
  WriteBytes("START.009", {0, std::uint8_t(kCoverBetting ? 0 : 1)});
  ExpectRefused(kCoverBetting ? "postponed by a build without cover betting"
                              : "postponed by a build with cover betting");
}

TEST_F(PostponeResumeRefused, NumberThatLeadsIntoAnotherDirectory) {
  // The fourth argument is the number that becomes the file's extension; one with a path separator
  // could point outside the directory.
  SetCommandLine({"KVT_SC.INI", "", "", "/.."});
  ExpectRefused("is not a file extension");
}

// The digest covers the marker: a marker that is missing, or rewritten to another build's value
// that passes the build check, no longer matches it.
TEST_F(PostponeResumeRefused, MarkerThatDoesNotMatchTheDigest) {
  std::filesystem::remove("START.009");
  ExpectRefused("Its marker file START.009 is missing");
  // The file as a build of the other rounding saves it (its digest over its own marker), the marker
  // then rewritten to this build's value.
  const std::vector<std::uint8_t> other = {std::uint8_t(kRoundTrueCount ? 0 : 1), std::uint8_t(kCoverBetting ? 1 : 0)};
  const auto digest = BytesOf("POSTPONE.009.sum");
  std::string text(digest.begin(), digest.end());
  // Replaces only the first line, up to and including its newline; the lines after it in the
  // digest file stay as saved.
  text.replace(0, text.find('\n') + 1, DigestText(saved, other));
  WriteBytes("POSTPONE.009.sum", std::vector<std::uint8_t>(text.begin(), text.end()));
  // Now the marker passes the build check, and only the digest, computed over the other marker,
  // shows the change.
  WriteBytes("START.009", MarkerBytes());
  ExpectRefused("marker file START.009 is damaged: they do not");
  EXPECT_EQ(BytesOf("START.009"), MarkerBytes());
}

// A digest of the earlier form covers the postponed file alone: it still vouches for the file, and
// the marker is held to the build as before (a missing one accepted).
TEST_F(PostponeResumeRefused, ADigestOfTheEarlierFormStillVouchesForTheFile) {
  // At these file sizes the line needs 32 characters with its newline and final zero, so 64 are
  // enough.
  char line[64];
  std::snprintf(line, sizeof line, "FNV1A64 %016llx %zu\n", static_cast<unsigned long long>(Fnv1a64(saved)),
                saved.size());
  const auto digest = BytesOf("POSTPONE.009.sum");
  std::string text(digest.begin(), digest.end());
  text.replace(0, text.find('\n') + 1, line);
  WriteBytes("POSTPONE.009.sum", std::vector<std::uint8_t>(text.begin(), text.end()));
  std::filesystem::remove("START.009");
  // EndStatusOf gives -1 when the resume returns instead of ending the program.
  EXPECT_EQ(EndStatusOf(ResumePostponed), -1);
  EXPECT_TRUE(Exists("POSTPONE.009"));  // kept until the resumed run's report is written
  // A flipped byte still shows.
  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "", "", "009", "Run"});
  // Byte 1000 lies in the long integers, which start at 940. The size is unchanged and the digest
  // line still describes the earlier bytes, so the digest has to catch the flip.
  saved[1000] ^= 1;
  WriteBytes("POSTPONE.009", saved);
  ExpectRefused("The file is damaged: it does not match the digest saved with it");
}

TEST_F(PostponeResumeRefused, MarkerOfTheOtherRounding) {
  // Only the rounding byte differs, so the check for the kind of build passes and the message
  // names the program with the other rounding.
  WriteBytes("START.009", {std::uint8_t(kRoundTrueCount ? 0 : 1), std::uint8_t(kCoverBetting ? 1 : 0)});
  const std::string other = kCoverBetting ? (kRoundTrueCount ? "simcov" : "simcovr")
                                          : (kRoundTrueCount ? "simstd" : "simstdr");
  ExpectRefused("It was postponed by " + other + ", which " + (kRoundTrueCount ? "truncates" : "rounds") +
                " the true count");
}

}  // namespace

// Standing after the unnamed namespace, this test can still use its fixture, because those names
// stay visible to the end of the same file.
TEST_F(PostponeResumeRefused, NameThatIsNotAPlainFileName) {
  // Both kinds of slash are refused, whichever one the platform uses to separate directories.
  for (const char* name : {"../up", "a/b", "a\\b"}) {
    SetCommandLine({"KVT_SC.INI", "", "", "009", name});
    ExpectRefused("is not a plain file name");
  }
}
