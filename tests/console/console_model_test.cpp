#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keyboard.h"

TEST(ConsoleModel, ColoursAndPositionsLandWhereWritten) {
  ConsoleInitSilent();
  TextBackground(kBlue);
  ClrScr();
  GotoXY(10, 5);
  TextColor(kYellow);
  Write("abc");
  EXPECT_EQ(WhereX(), 13);
  EXPECT_EQ(WhereY(), 5);
  EXPECT_EQ(ScreenRow(5).substr(9, 3), "abc");
  EXPECT_EQ(ScreenAt(10, 5).fg, kYellow);
  EXPECT_EQ(ScreenAt(10, 5).bg, kBlue);
  EXPECT_EQ(ScreenAt(1, 1).bg, kBlue);  // cleared in the background colour
  WriteInt(-42);
  WriteReal(3.14159L, 3);
  WriteReal(-0.5L, 0);
  EXPECT_EQ(ScreenRow(5).substr(9, 14), "abc-423.142-1 ");  // a half rounds away from zero
}

TEST(ConsoleModel, WritingPastTheLastRowScrolls) {
  ConsoleInitSilent();
  ClrScr();
  for (int i = 1; i <= 25; ++i) WriteLn("line " + std::to_string(i));
  // 25 line ends from row 1: the first line has scrolled off.
  EXPECT_EQ(ScreenRow(1).substr(0, 6), "line 2");
  EXPECT_EQ(ScreenRow(24).substr(0, 7), "line 25");
  EXPECT_EQ(WhereY(), 25);
  GotoXY(79, 25);
  Write("xyz");  // wraps at column 80 and scrolls once more
  EXPECT_EQ(ScreenRow(24).substr(78, 2), "xy");
  EXPECT_EQ(ScreenRow(25).substr(0, 1), "z");
}

TEST(ConsoleModel, BellTakesNoCell) {
  ConsoleInitSilent();
  ClrScr();
  Write("\a Tarvolen");
  EXPECT_EQ(ScreenRow(1).substr(0, 10), " Tarvolen ");
}

TEST(ConsoleModel, PlainOutputTurnsRowMovesIntoLineEnds) {
  ConsoleInitCapture();
  ClrScr();
  GotoXY(3, 2);
  Write("one");
  GotoXY(1, 4);
  Write("two\xB3");
  EXPECT_EQ(CapturedOutput(), "\n  one\n\ntwo\u2502");
}

TEST(Keyboard, ScriptedKeysThenEndOfInput) {
  KeyboardScript("rV");
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'r');
  EXPECT_EQ(ReadKey(), 'V');
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(ReadKey(), kEndOfInput);
  WaitForAnyKey();  // returns at once
  EXPECT_TRUE(InputEnded());
}

TEST(Keyboard, EscapeSequencesAreOneKey) {
  // Cursor up, F1 in both forms, then a plain ESC followed by a letter, then a lone ESC.
  KeyboardScript("\x1b[A\x1bOP\x1b[11~\x1b" "c\x1b");
  EXPECT_EQ(ReadKey(), kFunctionKey);
  EXPECT_EQ(ReadKey(), kFunctionKey);
  EXPECT_EQ(ReadKey(), kFunctionKey);
  EXPECT_EQ(ReadKey(), kEscape);
  EXPECT_EQ(ReadKey(), 'c');
  EXPECT_EQ(ReadKey(), kEscape);
  EXPECT_EQ(ReadKey(), kEndOfInput);
}

TEST(Keyboard, ReadLineEchoesAndEndsAtEnter) {
  ConsoleInitSilent();
  ClrScr();
  KeyboardScript("4x\b2\r\n7");
  auto line = ReadLine();
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "42");
  EXPECT_EQ(ScreenRow(1).substr(0, 3), "42 ");
  auto next = ReadLine();  // the LF after CR was taken with the first line
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, "7");
  EXPECT_FALSE(ReadLine());
}
