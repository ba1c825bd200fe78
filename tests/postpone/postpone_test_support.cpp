/*
 * Reads files back as bytes and little-endian numbers, gathers console output as text, turns a
 * program end into a status, and fills the global playing variables and sim fields. The two
 * setters write to globals, so a test calls them before the code that reads that state.
 */
#include "postpone/postpone_test_support.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "console/console.h"
#include "engine/shoe.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "tables/playing_variables.h"

std::vector<std::uint8_t> BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, long offset) {
  std::uint32_t v = 0;
  // Byte i moves up by 8 * i bits: 10 27 00 00 (hex) gives 0x10 + 0x2700 = 10000. at() throws when
  // the field runs past the end, so a short file fails the test.
  for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes.at(std::size_t(offset + i))) << (8 * i);
  return v;
}

std::uint16_t Le16(const std::vector<std::uint8_t>& bytes, long offset) {
  return std::uint16_t(bytes.at(std::size_t(offset)) | (bytes.at(std::size_t(offset + 1)) << 8));
}

std::string ScreenText() {
  // What was written in order (a screen shown before a redraw), then what the screen shows now.
  std::string text = CapturedOutput();
  for (int y = 1; y <= kScreenRows; ++y) text += ScreenRow(y) + "\n";
  return text;
}

int EndStatusOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    // Other exceptions pass through to the test.
    return end.status;
  }
  return -1;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void SetTenPlayingVariables() {
  SetPredefinedPlayingVariables();
  // Appended after the predefined ones, so these two take the last places; one value is negative
  // to cover the sign.
  playingVariables.push_back({PlayingVariableName("MYINDEX"), 7});
  playingVariables.push_back({PlayingVariableName("LOWCOUNT"), -3});
}

void SetResumableState() {
  StandardDecks(1);
  BuildShoe();
  sim.players = 1;
  sim.counterPosition = 1;
  sim.dealerSoftStand = 17;
  sim.acMult = 1;
  sim.insuranceDivisor = 1;
  sim.unitMult = 1;
  sim.startBank = 100;
  sim.aimBank = 200;
  sim.bank = 100;
  sim.minObs = -10;
  sim.maxObs = 10;
  sim.maxSessions = 1;
  sim.maxShoes = 1;
  sim.session = 1;
  sim.firstSession = 1;
}
