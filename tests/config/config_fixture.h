// Shared helpers of the configuration tests: a fresh working directory, a settings record built byte
// by byte at its offsets, and reading the screen a fatal stop left.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "platform/process.h"
#include "tables/playing_variables.h"

// The offsets and capacities of the record's fields.
namespace off {
inline constexpr int decks = 2, maxSplits = 5, shufflePoint = 7, roundsPerShoe = 12, players = 16,
                     counterPosition = 18, deckOptions = 20, ruleBits = 22, insuranceHalves = 24,
                     overUnderHalves = 26, blackjackPayHalves = 28, faceDown = 30, cardsOfValue = 32,
                     tensPerDeck = 48, acesPerDeck = 51, tableName = 53, systemName = 62, aceSideCount = 78,
                     maxSessions = 80, maxShoes = 89, betViewLow = 100, betViewHigh = 104, unitMult = 109,
                     startBank = 112, aimBank = 118, deckResolution = 124, leaveSegments = 127,
                     betsByCount = 129, coverBets = 672, handsByCount = 2301, segmentDepths = 2844,
                     segmentLeaveCounts = 2898, leaveCount = 2952, acMult = 2958, minObs = 2961, maxObs = 2965,
                     acCorrLow = 2969, acCorrHigh = 2973, randomSeed = 2977, reportName = 2988,
                     workfileRounds = 2997, reportOptions = 3009;
}  // namespace off

// A record as raw bytes, filled at explicit offsets.
struct RecordBytes {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(3188, 0);

  // A string[capacity] at the offset: length byte, then the characters.
  void Text(int offset, int capacity, const std::string& text) {
    ASSERT_LE(int(text.size()), capacity) << text;
    bytes[std::size_t(offset)] = std::uint8_t(text.size());
    for (int i = 0; i < capacity; ++i)
      bytes[std::size_t(offset + 1 + i)] = i < int(text.size()) ? std::uint8_t(text[std::size_t(i)]) : 0;
  }
  void Word16(int offset, unsigned value) {
    bytes[std::size_t(offset)] = std::uint8_t(value & 0xFF);
    bytes[std::size_t(offset + 1)] = std::uint8_t(value >> 8);
  }
  void Flag(int offset, std::uint8_t value) { bytes[std::size_t(offset)] = value; }
  // Entry k of a count table of string[2] (-90..90) starting at the offset.
  void CountEntry(int tableOffset, int k, const std::string& text) { Text(tableOffset + 3 * (k + 90), 2, text); }
  void CoverEntry(int row, int k, const std::string& text) { CountEntry(off::coverBets + 543 * (row + 1), k, text); }
  // Entry i (1..9) of a table of string[5].
  void SegmentEntry(int tableOffset, int i, const std::string& text) { Text(tableOffset + 6 * (i - 1), 5, text); }

  // A plain six-deck game with one player, one spot and flat bets of one sub-unit.
  static RecordBytes SixDeckGame() {
    RecordBytes r;
    r.Text(off::decks, 2, "6");
    r.Text(off::players, 1, "1");
    r.Text(off::counterPosition, 1, "1");
    r.Text(off::blackjackPayHalves, 1, "3");
    r.Text(off::tableName, 8, "BASIC");
    r.Text(off::systemName, 15, "BASIC");
    r.Text(off::unitMult, 2, "1");
    r.Text(off::startBank, 5, "100");
    r.Text(off::aimBank, 5, "200");
    r.Text(off::acMult, 2, "1");
    r.Text(off::minObs, 3, "-10");
    r.Text(off::maxObs, 3, "10");
    r.Text(off::randomSeed, 10, "1");
    for (int k = -90; k <= 90; ++k) {
      r.CountEntry(off::betsByCount, k, "1");
      for (int row = -1; row <= 1; ++row) r.CoverEntry(row, k, "1");
      r.CountEntry(off::handsByCount, k, "1");
    }
    return r;
  }

  SettingsRecord Record() const { return SettingsRecordFromBytes(bytes); }
};

inline void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

inline void WriteText(const std::string& name, const std::string& text) {
  WriteBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

inline bool Exists(const std::string& name) { return ::access(name.c_str(), F_OK) == 0; }

// Each test runs in a fresh temporary directory with a clean state, a silent console and a keyboard
// whose input has ended (so every wait for a key returns at once).
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    original_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "config_test_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    ResetSimState();
    settingsRecord = SettingsRecord{};
    playingVariables.clear();
    estDefined = lstDefined = e10stDefined = false;
    ConsoleInitSilent();
    KeyboardScript("");
    ClrScr();
  }
  void TearDown() override {
    std::filesystem::current_path(original_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Runs the call, which must stop the program with status 1.
  template <class F>
  void ExpectStop(F call) {
    try {
      call();
      ADD_FAILURE() << "the program did not stop";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, 1);
    }
  }

  // The whole screen as text, rows joined by line ends with trailing blanks removed.
  static std::string Screen() {
    std::string out;
    for (int y = 1; y <= kScreenRows; ++y) {
      std::string row = ScreenRow(y);
      row.erase(row.find_last_not_of(' ') + 1);
      out += row + "\n";
    }
    return out;
  }
  static std::string Row(int y) {
    std::string row = ScreenRow(y);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  std::filesystem::path original_;
  std::string dir_;
};
