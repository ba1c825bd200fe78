// Helpers for the console tests: reading the screen model and checking texts and colours in place.
#pragma once
#include "support/test_support.h"
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "tables/playing_variables.h"

// Row y of the screen without its trailing blanks.
inline std::string RowText(int y) {
  std::string row = ScreenRow(y);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The n characters of row y from column x.
inline std::string Cells(int x, int y, int n) {
  return ScreenRow(y).substr(static_cast<std::size_t>(x - 1), static_cast<std::size_t>(n));
}

// The text stands at (x, y) and each of its visible characters has the colour.
inline void ExpectText(int x, int y, std::string_view text, Byte colour) {
  EXPECT_EQ(Cells(x, y, static_cast<int>(text.size())), text) << "row " << y << ", column " << x;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') continue;
    EXPECT_EQ(ScreenAt(x + static_cast<int>(i), y).fg, colour)
        << "colour of '" << text[i] << "' at row " << y << ", column " << x + static_cast<int>(i);
  }
}

inline std::vector<std::string> AllRows() {
  std::vector<std::string> rows;
  for (int y = 1; y <= kScreenRows; ++y) rows.push_back(ScreenRow(y));
  return rows;
}

// The plain text written since ConsoleInitCapture, split into lines.
inline std::vector<std::string> CapturedLines() { return SplitLines(CapturedOutput()); }

// Every test starts from a fresh state, a silent console and no keys.
class ConsoleScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSimState();
    ConsoleInitSilent();
    KeyboardScript("");
    SetPredefinedPlayingVariables();
    // Settings always give the counter at least one spot at every count.
    sim.handsByCount.fill(1);
  }
  void TearDown() override {
    KeyboardScript("");
    playingVariables.clear();
  }
};
