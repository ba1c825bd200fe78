// The settings record that the front end leaves in "Settings.$$$" for a new simulation: its byte
// layout, reading and deleting the file, and the conversions of its integer and real texts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/number_text.h"
#include "core/range.h"
#include "core/types.h"

inline constexpr const char* kSettingsFileName = "Settings.$$$";
inline constexpr std::size_t kSettingsRecordSize = 3188;

// A text of at most N characters stored as a length byte and N character bytes.
template <int N>
struct ShortString {
  Byte length;
  char chars[N];

  // The significant characters; a length byte above N counts as N.
  std::string Text() const {
    const int n = length > N ? N : length;
    return std::string(chars, static_cast<std::size_t>(n));
  }
  // Stores the text, cut to N characters; the unused bytes become zeros.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() > std::size_t(N) ? std::size_t(N) : text.size();
    length = Byte(n);
    for (std::size_t i = 0; i < std::size_t(N); ++i) chars[i] = i < n ? text[i] : '\0';
  }
  static constexpr int capacity = N;
};

// A 16-bit little-endian word at any offset.
struct LeWord {
  Byte bytes[2];
  Word Value() const { return Word(bytes[0] | (bytes[1] << 8)); }
  void Assign(Word w) {
    bytes[0] = Byte(w & 0xFF);
    bytes[1] = Byte(w >> 8);
  }
};

// The 3188-byte record, field for field at its offsets (checked below).
struct SettingsRecord {
  Byte reserved0[2];
  ShortString<2> decks;
  ShortString<1> maxSplits;
  ShortString<4> shufflePoint;
  ShortString<3> roundsPerShoe;
  ShortString<1> players;
  ShortString<1> counterPosition;
  LeWord deckOptions;  // bit 0: the custom deck composition is used
  LeWord ruleBits;
  ShortString<1> insuranceHalves;
  ShortString<1> overUnderHalves;
  ShortString<1> blackjackPayHalves;
  Byte faceDown;
  Byte reserved31;
  Range<ShortString<1>, 2, 9> cardsOfValue;
  ShortString<2> tensPerDeck;
  ShortString<1> acesPerDeck;
  ShortString<8> tableName;
  ShortString<15> systemName;
  Byte aceSideCount;
  Byte reserved79;
  ShortString<8> maxSessions;
  ShortString<10> maxShoes;
  ShortString<3> betViewLow;
  ShortString<4> betViewHigh;
  ShortString<2> unitMult;
  ShortString<5> startBank;
  ShortString<5> aimBank;
  ShortString<2> deckResolution;
  ShortString<1> leaveSegments;
  Range<ShortString<2>, -90, 90> betsByCount;                 // builds without cover betting
  Range<Range<ShortString<2>, -90, 90>, -1, 1> coverBets;     // builds with cover betting
  Range<ShortString<2>, -90, 90> handsByCount;
  Range<ShortString<5>, 1, 9> segmentDepths;                  // real text
  Range<ShortString<5>, 1, 9> segmentLeaveCounts;             // real text
  ShortString<5> leaveCount;                                  // real text
  ShortString<2> acMult;
  ShortString<3> minObs;
  ShortString<3> maxObs;
  ShortString<3> acCorrLow;
  ShortString<3> acCorrHigh;
  ShortString<10> randomSeed;
  ShortString<8> reportName;
  ShortString<11> workfileRounds;
  LeWord reportOptions;  // bits 0..2: reportAcCorr, reportUpCardBj, reportVariables
  Byte reserved3011[177];
};

static_assert(sizeof(SettingsRecord) == kSettingsRecordSize);
static_assert(offsetof(SettingsRecord, decks) == 2);
static_assert(offsetof(SettingsRecord, maxSplits) == 5);
static_assert(offsetof(SettingsRecord, shufflePoint) == 7);
static_assert(offsetof(SettingsRecord, roundsPerShoe) == 12);
static_assert(offsetof(SettingsRecord, players) == 16);
static_assert(offsetof(SettingsRecord, counterPosition) == 18);
static_assert(offsetof(SettingsRecord, deckOptions) == 20);
static_assert(offsetof(SettingsRecord, ruleBits) == 22);
static_assert(offsetof(SettingsRecord, insuranceHalves) == 24);
static_assert(offsetof(SettingsRecord, overUnderHalves) == 26);
static_assert(offsetof(SettingsRecord, blackjackPayHalves) == 28);
static_assert(offsetof(SettingsRecord, faceDown) == 30);
static_assert(offsetof(SettingsRecord, cardsOfValue) == 32);
static_assert(offsetof(SettingsRecord, tensPerDeck) == 48);
static_assert(offsetof(SettingsRecord, acesPerDeck) == 51);
static_assert(offsetof(SettingsRecord, tableName) == 53);
static_assert(offsetof(SettingsRecord, systemName) == 62);
static_assert(offsetof(SettingsRecord, aceSideCount) == 78);
static_assert(offsetof(SettingsRecord, maxSessions) == 80);
static_assert(offsetof(SettingsRecord, maxShoes) == 89);
static_assert(offsetof(SettingsRecord, betViewLow) == 100);
static_assert(offsetof(SettingsRecord, betViewHigh) == 104);
static_assert(offsetof(SettingsRecord, unitMult) == 109);
static_assert(offsetof(SettingsRecord, startBank) == 112);
static_assert(offsetof(SettingsRecord, aimBank) == 118);
static_assert(offsetof(SettingsRecord, deckResolution) == 124);
static_assert(offsetof(SettingsRecord, leaveSegments) == 127);
static_assert(offsetof(SettingsRecord, betsByCount) == 129);
static_assert(offsetof(SettingsRecord, coverBets) == 672);
static_assert(offsetof(SettingsRecord, handsByCount) == 2301);
static_assert(offsetof(SettingsRecord, segmentDepths) == 2844);
static_assert(offsetof(SettingsRecord, segmentLeaveCounts) == 2898);
static_assert(offsetof(SettingsRecord, leaveCount) == 2952);
static_assert(offsetof(SettingsRecord, acMult) == 2958);
static_assert(offsetof(SettingsRecord, minObs) == 2961);
static_assert(offsetof(SettingsRecord, maxObs) == 2965);
static_assert(offsetof(SettingsRecord, acCorrLow) == 2969);
static_assert(offsetof(SettingsRecord, acCorrHigh) == 2973);
static_assert(offsetof(SettingsRecord, randomSeed) == 2977);
static_assert(offsetof(SettingsRecord, reportName) == 2988);
static_assert(offsetof(SettingsRecord, workfileRounds) == 2997);
static_assert(offsetof(SettingsRecord, reportOptions) == 3009);
static_assert(offsetof(SettingsRecord, reserved3011) == 3011);

// The record of this run, read at the start of a new simulation; it stays for the set-up.
extern SettingsRecord settingsRecord;

// The conversions of the record: a malformed text gives 0 (0.0 for real text).
LongInt IntegerFromText(std::string_view text);
Single RealFromText(std::string_view text);

template <int N>
LongInt IntegerValue(const ShortString<N>& s) {
  return IntegerFromText(s.Text());
}
template <int N>
Single RealValue(const ShortString<N>& s) {
  return RealFromText(s.Text());
}

// The record laid out as the 3188 bytes of the file, and back (only the first 3188 bytes are read).
std::vector<std::uint8_t> SettingsRecordBytes(const SettingsRecord& record);
SettingsRecord SettingsRecordFromBytes(const std::vector<std::uint8_t>& bytes);

// Reads "Settings.$$$" from the current directory into settingsRecord and deletes the file. A file
// that is missing, cannot be read or is shorter than the record stops the program with a screen
// naming the file and the fault (status 1); it is then left as it is.
void ReadSettingsRecord();
