// The postpone dialogs driven by scripted keys: the number, the overwrite question, the confirmation
// and the fallback to POSTPONE.000 in the current directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_test_support.h"
#include "support/test_support.h"
#include "ui/postpone_dialogs.h"

namespace {

// For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is the
// empty string.
std::string Trimmed(const std::string& row) { return row.substr(0, row.find_last_not_of(' ') + 1); }

// The fixture starts every test with a fresh engine and an empty postpone directory. dir is a
// member and therefore exists before SetUp runs; postponeDir is set after FreshEngine, so that
// preparing the engine cannot undo it. The setting ends in a slash, and the expected paths are
// that text followed by the file name.
class PostponeDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshEngine();
    std::filesystem::create_directory("pp");
    sim.postponeDir = "pp/";
  }
  TempDir dir;
};

struct NumberCase {
  const char* keys;
  const char* path;
};

// The parameter is added in a class of its own, so the plain PostponeDialogs tests run once and
// not for each answer.
class PostponeNumber : public PostponeDialogs, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(PostponeNumber, AnswerGivesTheFileName) {
  KeyboardScript(GetParam().keys);
  EXPECT_EQ(AskPostponeNumber(), GetParam().path);
}

// \r is the Enter key. Blanks around the number, a plus sign and leading zeros are accepted, and
// the name has three digits: " 5 " gives 005. After x5 the dialog asks again and takes the second
// answer.
INSTANTIATE_TEST_SUITE_P(Answers, PostponeNumber,
                         ::testing::Values(NumberCase{"7\r", "pp/POSTPONE.007"},
                                           NumberCase{"42\r", "pp/POSTPONE.042"},
                                           NumberCase{"007\r", "pp/POSTPONE.007"},
                                           NumberCase{" 5 \r", "pp/POSTPONE.005"},
                                           NumberCase{"0\r", "pp/POSTPONE.000"},
                                           NumberCase{"999\r", "pp/POSTPONE.999"},
                                           NumberCase{"x5\r5\r", "pp/POSTPONE.005"},
                                           NumberCase{"+5\r", "pp/POSTPONE.005"},
                                           NumberCase{"0007\r", "pp/POSTPONE.007"}));

// ScreenAt takes the column and then the row, both from 1. Thirteen blanks put the E in column 14;
// the 39 characters up to the bracket end in column 52, so 1..999 starts in 53 and the typed 7
// stands in 62.
TEST_F(PostponeDialogs, PromptAndTypedNumberInTheirColours) {
  KeyboardScript("7\r");
  AskPostponeNumber();
  EXPECT_EQ(Trimmed(ScreenRow(4)), "             Enter the postponed simulation number (1..999): 7");
  EXPECT_EQ(ScreenAt(14, 4).fg, kYellow);
  EXPECT_EQ(ScreenAt(53, 4).fg, kLightRed);  // 1..999
  EXPECT_EQ(ScreenAt(59, 4).fg, kYellow);    // ):
  EXPECT_EQ(ScreenAt(62, 4).fg, kLightRed);  // the typed 7
}

// Answers that do not read as an integer from 0 to 999 get the reenter prompt; the 5 typed after
// them is taken.
class PostponeNumberRejected : public PostponeDialogs, public ::testing::WithParamInterface<const char*> {};

TEST_P(PostponeNumberRejected, ReenterPromptThenTheNextAnswer) {
  // The empty parameter becomes a bare Enter, which is refused like the others.
  KeyboardScript(std::string(GetParam()) + "\r5\r");
  EXPECT_EQ(AskPostponeNumber(), "pp/POSTPONE.005");
  const std::string reenter = "            Incorrect number entered -- reenter (0..999): 5";
  EXPECT_EQ(Trimmed(ScreenRow(8)), reenter);
  EXPECT_EQ(ScreenAt(13, 8).fg, kLightRed);
  EXPECT_EQ(ScreenAt(50, 8).fg, kLightGreen);  // 0..999
  EXPECT_EQ(ScreenAt(59, 8).fg, kLightGreen);  // the typed 5
}

// Among these are a number on each side of the range, a blank between digits, and 2147483648, one
// more than a signed 32-bit integer holds.
INSTANTIATE_TEST_SUITE_P(Answers, PostponeNumberRejected,
                         ::testing::Values("x5", "", "-5", "1000", "5x", "1 2", "$1F", "2147483648"));

TEST_F(PostponeDialogs, OverwriteQuestionForAnExistingNumber) {
  dir.Write("pp/POSTPONE.042", "old");
  // The q is no answer to the question and is passed over; Y counts at once, without Enter.
  KeyboardScript("42\rqY");
  EXPECT_EQ(AskPostponeNumber(), "pp/POSTPONE.042");
  EXPECT_EQ(Trimmed(ScreenRow(4)), "     A postponed simulation under the number 042 already exists.");
  EXPECT_EQ(ScreenAt(6, 4).fg, kLightRed);
  EXPECT_EQ(ScreenAt(46, 4).fg, kLightGreen);
  EXPECT_EQ(ScreenAt(50, 4).fg, kLightRed);
  // Compared untrimmed: the row between the two texts must be blank over all 80 columns.
  EXPECT_EQ(ScreenRow(5), std::string(80, ' '));
  EXPECT_EQ(Trimmed(ScreenRow(6)), "     Overwrite the previously postponed simulation (Y/N)?");
  EXPECT_EQ(ScreenAt(6, 6).fg, kYellow);
  EXPECT_EQ(ScreenAt(53, 6).fg, kLightRed);
}

TEST_F(PostponeDialogs, NoToTheOverwriteQuestionAsksAgainOnAClearedScreen) {
  dir.Write("pp/POSTPONE.042", "old");
  // A small n is a no as well. The number prompt then returns to row 4, where the question stood,
  // so anything left of the question would show.
  KeyboardScript("42\rn43\r");
  EXPECT_EQ(AskPostponeNumber(), "pp/POSTPONE.043");
  EXPECT_EQ(ScreenText().find("already exists"), std::string::npos);
  EXPECT_EQ(Trimmed(ScreenRow(4)), "             Enter the postponed simulation number (1..999): 43");
}

TEST_F(PostponeDialogs, ConfirmationScreenAndNo) {
  ClrScr();
  KeyboardScript("xN");
  // The text set beforehand shows that a no leaves the caller's path alone.
  std::string path = "unchanged";
  EXPECT_FALSE(ConfirmPostpone(path));
  EXPECT_EQ(path, "unchanged");
}

TEST_F(PostponeDialogs, ConfirmationTexts) {
  // The answer N redraws the running screen, so the question is read from the text written.
  ConsoleInitCapture();
  ClrScr();
  KeyboardScript("N");
  std::string path;
  EXPECT_FALSE(ConfirmPostpone(path));
  const std::string out = CapturedOutput();
  EXPECT_NE(out.find("\n\n\n\n\n\n             Are you sure you want to postpone the simulation?\n\n"
                     "             Press \"Y\" to postpone, \"N\" to continue"),
            std::string::npos)
      << out;
}

TEST_F(PostponeDialogs, YesWithANumberReturnsThePath) {
  ClrScr();
  KeyboardScript("qy7\r");
  // Three steps in one script: q is passed over, y confirms in lower case, and 7 with Enter
  // answers the number prompt.
  std::string path;
  EXPECT_TRUE(ConfirmPostpone(path));
  EXPECT_EQ(path, "pp/POSTPONE.007");
  EXPECT_FALSE(Exists("pp/POSTPONE.007"));  // nothing is left behind until the save writes it
}

TEST_F(PostponeDialogs, EarlierFileStaysWholeUntilTheSave) {
  dir.Write("pp/POSTPONE.007", "earlier simulation");
  ClrScr();
  // The first Y confirms postponing, the last one allows the overwrite. Even then the dialog only
  // hands back the path, and the earlier file keeps its bytes.
  KeyboardScript("Y7\rY");
  std::string path;
  EXPECT_TRUE(ConfirmPostpone(path));
  EXPECT_EQ(path, "pp/POSTPONE.007");
  EXPECT_EQ(dir.Read("pp/POSTPONE.007"), "earlier simulation");
}

TEST_F(PostponeDialogs, EndOfInputGoesBackToTheSimulation) {
  // The keys run out at a different point each time: at the first question, at the number prompt,
  // after a refused number, and within a number that has no Enter yet. Each counts as not
  // postponing, so an ended input neither hangs nor confirms.
  for (const char* keys : {"", "Y", "Y12x\r", "Yx"}) {
    ClrScr();
    KeyboardScript(keys);
    std::string path;
    EXPECT_FALSE(ConfirmPostpone(path)) << keys;
  }
}

TEST_F(PostponeDialogs, MissingPostponeDirectoryFallsBackToPostpone000) {
  sim.postponeDir = "nodir/";
  ClrScr();
  // Y confirms, 5 is the number, k answers the notice. The 5 plays no part in the result: the
  // fallback name is POSTPONE.000 whatever was typed.
  KeyboardScript("Y5\rk");
  std::string path;
  EXPECT_TRUE(ConfirmPostpone(path));
  EXPECT_EQ(path, "POSTPONE.000");
  EXPECT_TRUE(InputEnded());  // the key of the notice was waited for
  EXPECT_EQ(Trimmed(ScreenRow(5)), "         The postpone directory nodir/ was not found!");
  EXPECT_EQ(ScreenAt(10, 5).fg, kLightRed);
  EXPECT_EQ(Trimmed(ScreenRow(7)), "         Creating the postpone file in the current directory under");
  EXPECT_EQ(Trimmed(ScreenRow(8)), "         the name 'POSTPONE.000'");
  EXPECT_EQ(Trimmed(ScreenRow(10)), "         Please correct the postpone file directory setting.");
  EXPECT_EQ(ScreenAt(10, 7).fg, kYellow);
  EXPECT_EQ(ScreenAt(10, 10).fg, kYellow);
  EXPECT_EQ(Trimmed(ScreenRow(15)), "                     Press any key to continue");
  EXPECT_EQ(ScreenAt(22, 15).fg, kWhite);
  // The remaining rows down to the last text must be blank, so nothing of the earlier prompts may
  // show through.
  for (int row : {1, 2, 3, 4, 6, 9, 11, 12, 13, 14}) EXPECT_EQ(Trimmed(ScreenRow(row)), "") << row;

  // The path from the dialog is what the save needs. It also writes START.000, with the number of
  // the postpone file.
  ASSERT_TRUE(SavePostponed(path));
  // The size depends on whether the build has cover betting, so a change to what is saved must
  // update both numbers.
  EXPECT_EQ(BytesOf("POSTPONE.000").size(), kCoverBetting ? 74556u : 52094u);
  EXPECT_TRUE(Exists("START.000"));
}

// An earlier POSTPONE.000 in the current directory is replaced only after the overwrite question.
TEST_F(PostponeDialogs, FallbackAsksBeforeReplacingPostpone000) {
  sim.postponeDir = "nodir/";
  dir.Write("POSTPONE.000", "old");
  ConsoleInitCapture();  // the question is followed by the running screen
  // After k has answered the notice comes the overwrite question: N refuses, an ended input counts
  // as a refusal too, and only Y confirms.
  for (const auto& [keys, confirmed] : {std::pair{"Y5\rkN", false}, std::pair{"Y5\rk", false},
                                        std::pair{"Y5\rkY", true}}) {
    ClrScr();
    KeyboardScript(keys);
    std::string path;
    EXPECT_EQ(ConfirmPostpone(path), confirmed) << keys;
    EXPECT_NE(ScreenText().find("A postponed simulation under the number 000 already exists."), std::string::npos)
        << keys;
    // The path is checked only after a yes; this test asks nothing of it after a refusal.
    if (confirmed) {
      EXPECT_EQ(path, "POSTPONE.000");
    }
    EXPECT_EQ(dir.Read("POSTPONE.000"), "old");  // the dialog itself never empties the file
  }
}

}  // namespace
