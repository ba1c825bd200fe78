/*
 * Loads the settings file into the global settingsRecord and converts its texts to numbers on
 * demand. ReadSettingsRecord checks the file's length, copies the bytes over the record and only
 * then deletes the file. The record keeps its fields as texts, so a malformed number goes
 * unnoticed until a caller converts that field. The two Parse functions report such a text as no
 * value; IntegerFromText and RealFromText are built on them and return 0, which a caller cannot
 * tell from a written zero.
 */
#include "config/settings_record.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/message_screen.h"
#include "platform/files.h"

SettingsRecord settingsRecord;

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

[[noreturn]] void StopWithSettingsFileError(const std::string& what, const std::string& detail) {
  StopWithMessage({{"\a The settings file \"" + std::string(kSettingsFileName) + "\" " + what},
                   {{detail},
                    {" The front end writes this file into the current directory before it starts",
                     " a new simulation; mksettings makes it from a settings text.",
                     " Nothing was simulated."}},
                   "                    Press any key to continue"});
}

}  // namespace

std::optional<LongInt> ParseIntegerText(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Refuses a blank text or a lone sign, which the digit loop would otherwise pass as 0.
  if (i >= text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The limit is one above the largest LongInt so that "-2147483648" gets through; "2147483648"
    // is refused after the sign is applied. Testing at each digit also keeps a long text from
    // overflowing value.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return std::nullopt;
  return LongInt(value);
}

std::optional<Single> ParseRealText(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass but "." does not.
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // The syntax is checked by hand first because strtold alone would also take "inf", "nan" or
  // hexadecimal and ignore trailing characters.
  const std::string number(text.substr(start));
  const Real value = std::strtold(number.c_str(), nullptr);
  // Tested before narrowing: "1e39" is valid syntax but exceeds a Single.
  if (!(value <= Real(FLT_MAX) && value >= -Real(FLT_MAX))) return std::nullopt;
  return Single(value);
}

LongInt IntegerFromText(std::string_view text) { return ParseIntegerText(text).value_or(0); }

Single RealFromText(std::string_view text) { return ParseRealText(text).value_or(0.0f); }

std::vector<std::uint8_t> SettingsRecordBytes(const SettingsRecord& record) {
  std::vector<std::uint8_t> bytes(kSettingsRecordSize);
  std::memcpy(bytes.data(), &record, kSettingsRecordSize);
  return bytes;
}

SettingsRecord SettingsRecordFromBytes(const std::vector<std::uint8_t>& bytes) {
  SettingsRecord record{};
  // Fields beyond a short input stay zero, that is, empty texts.
  const std::size_t n = bytes.size() < kSettingsRecordSize ? bytes.size() : kSettingsRecordSize;
  if (n > 0) std::memcpy(&record, bytes.data(), n);
  return record;
}

void ReadSettingsRecord() {
  const auto bytes = ReadFileBytes(kSettingsFileName);
  // Both branches below end the program, so bytes holds a value afterwards.
  if (!bytes) {
    if (FileSize(kSettingsFileName) < 0)
      StopWithSettingsFileError("is missing.", " There is no such file in the current directory.");
    StopWithSettingsFileError("cannot be read.", " The file exists but reading it failed.");
  }
  if (bytes->size() < kSettingsRecordSize)
    StopWithSettingsFileError("is too short.", " It holds " + std::to_string(bytes->size()) +
                                                   " bytes; a settings record has " +
                                                   std::to_string(kSettingsRecordSize) + ".");
  settingsRecord = SettingsRecordFromBytes(*bytes);
  DeleteFile(kSettingsFileName);
}
