/*
 * Draws a message block by block and, for a fatal one, waits for a key before ending the program,
 * so that the text can be read.
 */
#include "console/message_screen.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "platform/process.h"

void ShowMessageScreen(const MessageScreen& screen) {
  TextBackground(kBlue);
  // Comes after the background is set, because it fills the screen with the current colours.
  ClrScr();
  TextColor(kLightRed);
  for (const auto& line : screen.title) WriteLn(line);
  TextColor(kYellow);
  for (const auto& paragraph : screen.paragraphs) {
    WriteLn();
    for (const auto& line : paragraph) WriteLn(line);
  }
  if (!screen.prompt.empty()) {
    WriteLn();
    TextColor(kWhite);
    Write(screen.prompt);
  }
}

void StopWithMessage(const MessageScreen& screen) {
  ShowMessageScreen(screen);
  WaitForAnyKey();
  EndProgram(1);
}
