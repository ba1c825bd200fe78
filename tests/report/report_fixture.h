// Shared set-up of the report tests: a fresh temporary working directory, a plain rule set, and the
// report written into a file and read back line by line (every line end must be CR LF).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "report/report_file.h"
#include "support/test_support.h"
#include "tables/playing_variables.h"

// Splits a report text at its CR LF line ends; a bare LF or CR fails the test. A last line without
// a line end is kept.
inline std::vector<std::string> SplitReportLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at byte " << i;
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    EXPECT_NE(ch, '\n') << "LF without CR at byte " << i;
    line += ch;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Runs the writer on a freshly created report file in the current directory and returns the text.
inline std::string WriteReportText(const std::function<void()>& writer) {
  sim.reportPath = "report_under_test.txt";
  EXPECT_TRUE(reportFile.Create(sim.reportPath));
  writer();
  if (reportFile.IsOpen()) reportFile.Close();
  return FileText(sim.reportPath);
}

inline std::vector<std::string> WriteReportLines(const std::function<void()>& writer) {
  return SplitReportLines(WriteReportText(writer));
}

// Index of the first line equal to text, or -1.
inline int FindLine(const std::vector<std::string>& lines, const std::string& text) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return int(i);
  return -1;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
  return FindLine(lines, text) >= 0;
}

// A plain game: six standard decks, one player, no options, counts -2..2 tracked at acMult 1.
inline void SetPlainRules() {
  ResetSimState();
  ConsoleInitSilent();
  KeyboardScript("");
  StandardDecks(6);
  sim.players = 1;
  sim.counterPosition = 1;
  sim.systemName = "Hi-Lo";
  sim.countValues[11] = -1;
  sim.tcType = 1;
  sim.tcOn = true;
  sim.acMult = 1;
  sim.minObs = -2;
  sim.maxObs = 2;
  sim.acCorrLow = -2;
  sim.acCorrHigh = 2;
  sim.betViewLow = -2;
  sim.betViewHigh = 2;
  sim.insuranceIndex = 3;
  sim.insuranceDivisor = 1;
  sim.insuranceHalves = 1;
  sim.blackjackPayHalves = 3;
  sim.unitMult = 1;
  sim.startBank = 100;
  sim.aimBank = 200;
  sim.randomSeed = 2 * 12345 - 2147483647;
  sim.startDate = ClockDate{1997, 3, 7, 5};
  sim.startTime = ClockTime{9, 5, 7, 0};
  for (int k = kMinCount; k <= kMaxCount; ++k) sim.handsByCount[k] = 1;
  SetPredefinedPlayingVariables();
}
