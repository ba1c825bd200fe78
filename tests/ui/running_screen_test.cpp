// The running screen and the keys handled once per shoe.
#include "ui/running_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "console/screen_checks.h"
#include "engine/shoe.h"
#include "platform/files.h"
#include "platform/process.h"
#include "run/run_engine.h"
#include "support/test_support.h"
#include "ui/results_screen.h"

namespace {

// The keys are polled at every new shoe through the run's end-of-shoe check.
class RunningScreenTest : public ConsoleScreenTest {
 protected:
  void SetUp() override {
    ConsoleScreenTest::SetUp();
    // The tests that call NewShoe rely on this hook to get their scripted keys handled; the tests
    // that call DispatchKey directly go round it.
    SetShoeEndCheck(EndRunAtThisShoe);
  }
};

// The banner, row by row: texts, the colours of the letters and the blue background.
void ExpectBanner() {
  // One entry per screen row, so the vector must keep 25 entries for the loop below, the empty
  // rows included.
  const std::vector<std::string> expected = {
      "",
      "",
      "          T A R V O L E N",
      "",
      "                                  Version 3.1",
      "",
      "",
      "",
      "                            A SIMULATION IS RUNNING",
      "",
      "",
      "              Press:",
      "",
      "                     \"R\" to display current results.",
      "",
      "                     \"V\" to view the list of variables used.",
      "",
      "                     \"L\" to view used rules and strategy.",
      "",
      "                     \"P\" to postpone & save the simulation.",
      "",
      "                     \"ESC\" to interrupt the simulation.",
      "                     (KVT asks you for confirmation)",
      "",
      ""};
  // Screen rows count from 1 and the vector from 0. RowText drops trailing blanks, which is why
  // row 22 can end at the full stop here although a blank is written after it.
  for (int y = 1; y <= kScreenRows; ++y) EXPECT_EQ(RowText(y), expected[y - 1]) << "row " << y;
  ExpectText(11, 3, "T A R V O L E N", kYellow);
  ExpectText(35, 5, "Version 3.1", kYellow);
  ExpectText(29, 9, "A SIMULATION IS RUNNING", kLightGreen);
  ExpectText(15, 12, "Press:", kLightRed);
  // These four rows share one layout: the opening quote in column 22, the one-letter key in column
  // 23 and the closing quote in column 24. The ESC row is checked apart because its key takes
  // columns 23 to 25 and pushes the closing quote to column 26.
  for (int y : {14, 16, 18, 20}) {
    ExpectText(22, y, "\"", kWhite);
    EXPECT_EQ(ScreenAt(23, y).fg, kLightRed) << "key letter of row " << y;
    ExpectText(24, y, "\" to ", kWhite);
  }
  ExpectText(22, 22, "\"", kWhite);
  ExpectText(23, 22, "ESC", kLightRed);
  ExpectText(26, 22, "\" to interrupt the simulation. ", kWhite);
  ExpectText(22, 23, "(KVT asks you for confirmation)", kWhite);
  // A failed ASSERT_EQ leaves this function at the first wrong cell, so a wrong background gives
  // one message instead of one per cell. The cursor and colour checks below are then skipped.
  for (int y = 1; y <= kScreenRows; ++y)
    for (int x = 1; x <= kScreenCols; ++x) ASSERT_EQ(ScreenAt(x, y).bg, kBlue) << x << "," << y;
  // The banner ends with a line end after row 23, and the text colour stays white; whatever is
  // written next starts from this state.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 24);
  EXPECT_EQ(CurrentTextColor(), kWhite);
}

// Covers the three display flags as well as the two requests that outlive a key, so a false result
// means that the running screen is back with nothing pending.
bool AnyFlag() {
  return sim.showResults || sim.showVariables || sim.showRules || sim.postponeRequested || sim.returnToMain;
}

TEST_F(RunningScreenTest, BannerRowByRow) {
  ShowRunningScreen();
  ExpectBanner();
  // The trailing blank of the ESC line is written.
  EXPECT_EQ(Cells(26, 22, 32), "\" to interrupt the simulation.  ");
}

TEST_F(RunningScreenTest, NoKeyLeavesEverythingAsItWas) {
  ShowRunningScreen();
  auto before = AllRows();
  // With no key waiting the call has to return at once instead of blocking, because it runs
  // between two shoes of the simulation.
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_EQ(AllRows(), before);
  EXPECT_FALSE(AnyFlag());
}

TEST_F(RunningScreenTest, SmallVShowsTheVariablesView) {
  ShowRunningScreen();
  // A lower-case letter has to work like the capital named on the banner.
  KeyboardScript("v");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_TRUE(sim.showVariables);
  EXPECT_EQ(RowText(2), "  Predefined variables:");
}

TEST_F(RunningScreenTest, LShowsTheRulesView) {
  // The rules view reads the settings when the key is handled, so the number of decks only has to
  // be set before DispatchKey.
  sim.decks = 6;
  ShowRunningScreen();
  KeyboardScript("l");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_TRUE(sim.showRules);
  EXPECT_EQ(RowText(2), "   This simulation uses following rules and playing strategy:");
  EXPECT_EQ(RowText(3), "   6 decks");
}

TEST_F(RunningScreenTest, RShowsTheParameterBlockAndTheKeyLineBeforeTheFirstRound) {
  sim.decks = 2;
  sim.players = 1;
  sim.shufflePoint = 80;
  ShowRunningScreen();
  KeyboardScript("R");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_TRUE(sim.showResults);
  // No round has been played, so the rows above the parameter block stay empty while the block
  // keeps its place from row 15 on.
  for (int y = 1; y <= 14; ++y) EXPECT_EQ(RowText(y), "") << "row " << y;
  EXPECT_EQ(RowText(15), "Shufflepoint: 80");
  EXPECT_EQ(RowText(16), "# of decks:   2");
  // The pieces join without a gap: ten characters put R in column 11, the 32 characters from
  // column 12 put ESC in column 44, and its three letters put the last piece in column 47.
  ExpectText(1, 25, "   Press \"", kWhite);
  ExpectText(11, 25, "R", kLightRed);
  ExpectText(12, 25, "\" to update the results, press \"", kWhite);
  ExpectText(44, 25, "ESC", kLightRed);
  ExpectText(47, 25, "\" to return to the main screen", kWhite);
  EXPECT_EQ(RowText(25), "   Press \"R\" to update the results, press \"ESC\" to return to the main screen");
}

TEST_F(RunningScreenTest, RAgainRedrawsTheResults) {
  sim.decks = 2;
  KeyboardScript("R");
  DispatchKey();
  EXPECT_EQ(RowText(16), "# of decks:   2");
  // The setting changes between the two keys, so row 16 can show 8 only if the second R draws the
  // block again rather than leaving the old screen.
  sim.decks = 8;
  KeyboardScript("r");
  DispatchKey();
  EXPECT_TRUE(sim.showResults);
  EXPECT_EQ(RowText(16), "# of decks:   8");
  EXPECT_EQ(RowText(25), "   Press \"R\" to update the results, press \"ESC\" to return to the main screen");
}

TEST_F(RunningScreenTest, VAndLAndPAreIgnoredOnTheResultsScreenAndEscReturns) {
  // R opens the results, V, L and P each use up one of the three calls in the loop, and the final
  // ESC closes the screen. ESC on the results goes back to the banner without asking the interrupt
  // question.
  KeyboardScript("RVLP\x1b");
  DispatchKey();
  auto results = AllRows();
  for (int shoe = 0; shoe < 3; ++shoe) {
    EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
    EXPECT_EQ(AllRows(), results);
    EXPECT_TRUE(sim.showResults);
    EXPECT_FALSE(sim.showVariables || sim.showRules || sim.postponeRequested);
  }
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  ExpectBanner();
  EXPECT_FALSE(AnyFlag());
}

TEST_F(RunningScreenTest, RAndPAreIgnoredOnTheViews) {
  for (const char* view : {"V", "L"}) {
    SCOPED_TRACE(view);
    ShowRunningScreen();
    // Five keys: the first opens the view and the other four are taken by the loop below. They
    // include the letter of the view itself and that of the other view, so neither a redraw nor a
    // switch is allowed.
    KeyboardScript(std::string(view) + "RPVL");
    DispatchKey();
    auto shown = AllRows();
    const bool variables = sim.showVariables, rules = sim.showRules;
    for (int shoe = 0; shoe < 4; ++shoe) {
      EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
      EXPECT_EQ(AllRows(), shown);
      EXPECT_EQ(sim.showVariables, variables);
      EXPECT_EQ(sim.showRules, rules);
      EXPECT_FALSE(sim.showResults || sim.postponeRequested);
    }
    // Closing the view clears its flag, which the second pass needs in order to start from the
    // running screen again.
    KeyboardScript("\x1b");
    DispatchKey();
    ExpectBanner();
    EXPECT_FALSE(AnyFlag());
  }
}

TEST_F(RunningScreenTest, OtherKeysAreConsumedAndIgnored) {
  ShowRunningScreen();
  auto banner = AllRows();
  KeyboardScript("x7 \r");
  for (int shoe = 0; shoe < 4; ++shoe) {
    EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
    EXPECT_EQ(AllRows(), banner);
  }
  // Four calls have emptied a script of four keys, so an ignored key is used up and cannot block
  // the keys behind it.
  EXPECT_TRUE(InputEnded());
  EXPECT_FALSE(AnyFlag());
}

TEST_F(RunningScreenTest, TwoKeysAreTakenAtTwoShoes) {
  ShowRunningScreen();
  KeyboardScript("V\x1b");
  DispatchKey();
  EXPECT_TRUE(sim.showVariables);
  EXPECT_EQ(RowText(2), "  Predefined variables:");
  // The ESC is still unread after the first call: a call handles one key and leaves the rest for
  // the next shoe.
  EXPECT_FALSE(InputEnded());
  DispatchKey();
  EXPECT_FALSE(AnyFlag());
  ExpectBanner();
}

TEST_F(RunningScreenTest, CursorAndFunctionKeysAreOneIgnoredKey) {
  ShowRunningScreen();
  auto banner = AllRows();
  // Cursor up, F1 of an xterm, F5 with parameters, F1 of the Linux console, then R.
  KeyboardScript("\x1b[A\x1bOP\x1b[15~\x1b[[AR");
  // Each sequence starts with the ESC byte. If its bytes were taken one by one, that ESC would
  // open the interrupt question and letters such as the P of F1 would count as keys. Four calls
  // must therefore use up four whole sequences and leave R for the fifth.
  for (int shoe = 0; shoe < 4; ++shoe) {
    EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
    EXPECT_EQ(AllRows(), banner);
    EXPECT_FALSE(AnyFlag());
  }
  DispatchKey();
  EXPECT_TRUE(sim.showResults);
}

TEST_F(RunningScreenTest, EscThenCReturnsToAFreshBanner) {
  ShowRunningScreen();
  // Text is put over the banner first, so the check below passes only if the whole screen is drawn
  // anew.
  GotoXY(1, 1);
  Write("left over");
  // The literal is split because a hex escape takes in every hex digit that follows: written
  // together, the c would become part of the number instead of a key of its own.
  KeyboardScript("\x1b" "c");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  ExpectBanner();
  EXPECT_FALSE(AnyFlag());
  EXPECT_TRUE(InputEnded());
}

TEST_F(RunningScreenTest, InterruptQuestionIgnoresOtherKeys) {
  ShowRunningScreen();
  // One call works through the whole question: x, y, R and V are passed over, the cursor-down
  // sequence counts as one ignored key rather than a new ESC, and c continues the simulation.
  KeyboardScript("\x1bxyRV\x1b[Bc");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  ExpectBanner();
  EXPECT_TRUE(InputEnded());
}

TEST_F(RunningScreenTest, EscINAEndsTheProgramWithoutReport) {
  ShowRunningScreen();
  KeyboardScript("\x1bINA");
  // Ending the program reaches the test as a ProgramEnd exception, so its status can be checked.
  // FAIL catches the case where DispatchKey returns normally.
  try {
    DispatchKey();
    FAIL() << "the program should have ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(InputEnded());
}

TEST_F(RunningScreenTest, EndingWithAReport) {
  struct Case {
    const char* keys;
  } cases[] = {{"\x1bINC"}, {"\x1bIY"}, {"\x1biy"}, {"\x1bi?n?c"}, {"\x1bI"}, {"\x1bIN"}};
  for (const Case& c : cases) {
    // The trace skips the leading ESC byte so that a failure message holds printable keys.
    SCOPED_TRACE(c.keys + 1);
    ShowRunningScreen();
    KeyboardScript(c.keys);
    EXPECT_EQ(DispatchKey(), KeyOutcome::kEndWithReport);
    EXPECT_TRUE(InputEnded());
    // The screen is left empty, without banner or dialog.
    for (int y = 1; y <= kScreenRows; ++y) EXPECT_EQ(RowText(y), "") << "row " << y;
  }
}

TEST_F(RunningScreenTest, EscAtTheEndOfInputGoesOnWithTheSimulation) {
  ShowRunningScreen();
  KeyboardScript("\x1b");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  ExpectBanner();
}

TEST_F(RunningScreenTest, ConfirmInterruptReturnsTheKeyAsPressed) {
  KeyboardScript("c");
  EXPECT_EQ(ConfirmInterrupt(), 'c');
  KeyboardScript("C");
  EXPECT_EQ(ConfirmInterrupt(), 'C');
  KeyboardScript("Iy");
  EXPECT_EQ(ConfirmInterrupt(), 'y');
  KeyboardScript("InA");
  // Answers to the first two questions come back in the case typed, but the third question gives a
  // fixed capital: A or a becomes N for no report, and c becomes Y for a report. Callers have to
  // accept both cases for the earlier answers.
  EXPECT_EQ(ConfirmInterrupt(), 'N');
  KeyboardScript("Ina");
  EXPECT_EQ(ConfirmInterrupt(), 'N');
  KeyboardScript("Inc");
  EXPECT_EQ(ConfirmInterrupt(), 'Y');
}

TEST_F(RunningScreenTest, InterruptDialogTextsRowByRow) {
  ConsoleInitCapture();
  ClrScr();
  // The script stops at the third question, so all three questions are written and the end of
  // input then counts as a wish for the report.
  KeyboardScript("IN");
  EXPECT_EQ(ConfirmInterrupt(), 'Y');
  const std::vector<std::string> expected = {
      "",
      "",
      "",
      "",
      "",
      "             Are you sure you want to interrupt the simulation?",
      "",
      "             Press \"I\" for interrupting, \"C\" to continue",
      "",
      "",
      "",
      "             Do you want to create the report file?",
      "",
      "             Press \"Y\" for creating, \"N\" for no creating",
      "",
      "",
      "",
      "",
      "",
      "      Are you sure you do NOT want to create the report file?",
      "",
      "      If you choose \"A\" you lose all simulation data.",
      "",
      "",
      "",
      "      Press \"A\" to abandon simulation without creating the report file",
      "      Press \"C\" to create the report file",
  };
  EXPECT_EQ(CapturedLines(), expected);
}

// NewShoe hands the key to DispatchKey; an interruption with a report stops the run at once.
TEST_F(RunningScreenTest, NewShoeEndsTheRunOnAnInterruptionWithReport) {
  // Shoe seven is the one being started. It is stored in savedShoesPlayed, and shoesPlayed then
  // jumps to maxShoes + 1 = 101, so the true count survives while the counter stands past the
  // limit.
  sim.maxShoes = 100;
  sim.shoesPlayed = 6;
  sim.dealPos = 17;
  sim.cardsInShoe = 52;
  // The values run 3 to 11, then 2, and repeat, so the shoe holds a recognisable order that a
  // shuffle would almost surely disturb.
  for (int i = 1; i <= 52; ++i) sim.shoe[i] = Byte(2 + i % 10);
  const auto before = sim.shoe;
  KeyboardScript("\x1bIY");
  NewShoe();
  EXPECT_EQ(sim.savedShoesPlayed, 7);
  EXPECT_EQ(sim.shoesPlayed, 101);
  for (int i = 1; i <= 52; ++i) EXPECT_EQ(sim.shoe[i], before[i]) << i;  // not shuffled
  // A round interrupted by a mid-round renewal goes on from the top instead of re-dealing card N.
  EXPECT_EQ(sim.dealPos, 1);
}

TEST_F(RunningScreenTest, InterruptionAtTheLargestShoeLimitDoesNotOverflow) {
  // The largest 32-bit signed value: adding one to it needs a 64-bit sum, or the counter would not
  // land above the limit.
  sim.maxShoes = 2147483647;
  sim.shoesPlayed = 6;
  KeyboardScript("\x1bIY");
  NewShoe();
  EXPECT_EQ(sim.savedShoesPlayed, 7);
  EXPECT_EQ(sim.shoesPlayed, 2147483648LL);  // past the limit, in 64 bits
}

TEST_F(RunningScreenTest, NewShoeGoesOnAfterADisplayKey) {
  sim.maxShoes = 100;
  sim.shoesPlayed = 6;
  sim.dealPos = 17;
  KeyboardScript("L");
  NewShoe();
  EXPECT_TRUE(sim.showRules);
  // The shoe is counted in the normal way, 6 to 7. savedShoesPlayed stays 0 because it is filled
  // when a run is interrupted, not at each shoe.
  EXPECT_EQ(sim.shoesPlayed, 7);
  EXPECT_EQ(sim.savedShoesPlayed, 0);
  EXPECT_EQ(sim.dealPos, 1);
}

// A session of keys over several shoes, as the engine begins them one after the other.
TEST_F(RunningScreenTest, ScriptedKeysOverSeveralShoes) {
  sim.maxShoes = 1000;
  sim.decks = 4;
  ShowRunningScreen();
  // The two ESC bytes in a row are two keys for two shoes: the first closes the rules view, the
  // second opens the interrupt question.
  KeyboardScript("RV\x1bL\x1b\x1bIY");
  NewShoe();  // R
  EXPECT_EQ(RowText(16), "# of decks:   4");
  NewShoe();  // V: ignored on the results screen
  EXPECT_EQ(RowText(16), "# of decks:   4");
  EXPECT_FALSE(sim.showVariables);
  NewShoe();  // ESC
  ExpectBanner();
  NewShoe();  // L
  EXPECT_EQ(RowText(3), "   4 decks");
  NewShoe();  // ESC
  ExpectBanner();
  // Five keys have moved the counter by five, the ignored V included. The sixth shoe is the
  // interrupted one, so 6 is saved and the counter goes to 1000 + 1.
  EXPECT_EQ(sim.shoesPlayed, 5);
  NewShoe();  // ESC, I, Y
  EXPECT_EQ(sim.savedShoesPlayed, 6);
  EXPECT_EQ(sim.shoesPlayed, 1001);
  EXPECT_TRUE(InputEnded());
}

// With stdin not a terminal the keys are its bytes; once they end, the interruption the user chose
// creates the report.
TEST_F(RunningScreenTest, KeysFromAPipeOnStdin) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Standard input is kept under another descriptor so that it can be put back at the end; later
  // tests run in the same process.
  const int savedStdin = dup(0);
  ASSERT_GE(savedStdin, 0);
  const char keys[] = "R\x1b\x1bIN";
  // The terminating zero of the literal is left out, as it would otherwise arrive as one more key.
  ASSERT_EQ(write(fds[1], keys, sizeof keys - 1), static_cast<ssize_t>(sizeof keys - 1));
  // The end of the input is seen only once every write end is closed; with this one open, a read
  // on the empty pipe would wait forever.
  close(fds[1]);
  dup2(fds[0], 0);
  close(fds[0]);
  // The keyboard is set up after descriptor 0 has been replaced, so that it finds the pipe there.
  KeyboardInit();

  ShowRunningScreen();
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_TRUE(sim.showResults);
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  ExpectBanner();
  const KeyOutcome last = DispatchKey();
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);  // nothing more to read

  dup2(savedStdin, 0);
  close(savedStdin);
  KeyboardScript("");
  EXPECT_EQ(last, KeyOutcome::kEndWithReport);
}

TEST_F(RunningScreenTest, PostponeGoneBackRedrawsTheBannerAndLeavesNoFlag) {
  // Three ways back: a plain no, the end of input at the question, and an ignored key before the
  // no.
  for (const char* keys : {"Pn", "P", "PxN"}) {
    SCOPED_TRACE(keys);
    ShowRunningScreen();
    KeyboardScript(keys);
    EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
    ExpectBanner();
    EXPECT_FALSE(AnyFlag());
  }
}

TEST_F(RunningScreenTest, ConfirmedPostponementSavesAndEndsTheProgram) {
  TempDir dir;
  sim.postponeDir = "";
  ShowRunningScreen();
  // P asks for the postponement, y confirms it, and 7 with Enter gives the number, which appears
  // in the file name padded to three digits.
  KeyboardScript("Py7\r");
  try {
    DispatchKey();
    FAIL() << "the program should have ended";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
  }
  EXPECT_TRUE(FileExists("POSTPONE.007"));
  // The saving line stays on the screen as the program ends.
  for (int y : {1, 2, 3, 5}) EXPECT_EQ(RowText(y), "") << "row " << y;
  ExpectText(1, 4, "     KVT is saving data, please wait...", kYellow);
}

TEST_F(RunningScreenTest, FailedPostponementTellsWhyAndGoesOn) {
  TempDir dir;
  sim.postponeDir = "";
  std::filesystem::create_directory("START.007");  // the marker file cannot take its place
  ConsoleInitCapture();
  ShowRunningScreen();
  // The final k answers the failure screen. Without it the input would end there, and the test
  // could not tell whether a key was waited for.
  KeyboardScript("Py7\rk");
  EXPECT_EQ(DispatchKey(), KeyOutcome::kContinue);
  EXPECT_TRUE(InputEnded());  // the key after the failure screen was waited for
  EXPECT_FALSE(FileExists("POSTPONE.007"));
  EXPECT_FALSE(AnyFlag());
  // The captured output keeps text that the redrawn banner has since replaced on the screen, so
  // both messages can still be found.
  const std::string out = CapturedOutput();
  const std::size_t saving = out.find("     KVT is saving data, please wait...");
  const std::size_t refused = out.find(
      " The simulation could not be postponed.\n\n"
      " The file START.007 could not be written\n"
      " (the directory may be missing, write-protected or the disk full).\n\n"
      " No postponed simulation was saved; one saved earlier under this number is\n"
      " kept as it was. The simulation goes on: you can postpone it again or let\n"
      " it finish and write its report.\n\n"
      "                     Press any key to continue");
  // Both positions must be real before they are compared: npos is the largest value, so a missing
  // failure text would satisfy the order check below.
  ASSERT_NE(saving, std::string::npos) << out;
  ASSERT_NE(refused, std::string::npos) << out;
  EXPECT_LT(saving, refused);
  ExpectBanner();
}

}  // namespace
