// The screens of fatal errors and notices: a title in light red, a body in yellow and a prompt in
// white, each block separated by an empty line, on the blue background of the run.
#pragma once
#include <string>
#include <vector>

struct MessageScreen {
  std::vector<std::string> title;                    // the first line often begins with the bell (7)
  std::vector<std::vector<std::string>> paragraphs;  // body, one empty line between paragraphs
  std::string prompt;
};

void ShowMessageScreen(const MessageScreen& screen);
// Shows the screen, waits for any key (not read) and ends the program with status 1.
[[noreturn]] void StopWithMessage(const MessageScreen& screen);
