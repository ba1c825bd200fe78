/*
 * Moves the settings record between its file form and memory, where the rest of the set-up reads
 * it from the shared settingsRecord. The bytes are copied straight over the struct, so its layout
 * is the file format. ReadSettingsRecord consumes the file: it is deleted once the record has been
 * copied.
 */
#include "config/settings_record.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "console/message_screen.h"
#include "platform/files.h"

SettingsRecord settingsRecord;

namespace {

[[noreturn]] void StopWithSettingsFileError(const std::string& what, const std::string& detail) {
  StopWithMessage({{"\a The settings file \"" + std::string(kSettingsFileName) + "\" " + what},
                   {{detail},
                    {" The front end writes this file into the current directory before it starts",
                     " a new simulation; mksettings makes it from a settings text.",
                     " Nothing was simulated."}},
                   "                    Press any key to continue"});
}

}  // namespace

LongInt IntegerFromText(std::string_view text) { return ParseIntegerText(text).value_or(0); }

Single RealFromText(std::string_view text) { return ParseRealText(text).value_or(0.0f); }

std::vector<std::uint8_t> SettingsRecordBytes(const SettingsRecord& record) {
  std::vector<std::uint8_t> bytes(kSettingsRecordSize);
  std::memcpy(bytes.data(), &record, kSettingsRecordSize);
  return bytes;
}

// Shorter input leaves the rest of the record as zero bytes, and longer input is cut.
// ReadSettingsRecord refuses short files before calling this.
SettingsRecord SettingsRecordFromBytes(const std::vector<std::uint8_t>& bytes) {
  SettingsRecord record{};
  const std::size_t n = bytes.size() < kSettingsRecordSize ? bytes.size() : kSettingsRecordSize;
  if (n > 0) std::memcpy(&record, bytes.data(), n);
  return record;
}

void ReadSettingsRecord() {
  const auto bytes = ReadFileBytes(kSettingsFileName);
  if (!bytes) {
    // A negative size means that there is no file, which separates a missing file from a failed
    // read.
    if (FileSize(kSettingsFileName) < 0)
      StopWithSettingsFileError("is missing.", " There is no such file in the current directory.");
    StopWithSettingsFileError("cannot be read.", " The file exists but reading it failed.");
  }
  if (bytes->size() < kSettingsRecordSize)
    StopWithSettingsFileError("is too short.", " It holds " + std::to_string(bytes->size()) +
                                                   " bytes; a settings record has " +
                                                   std::to_string(kSettingsRecordSize) + ".");
  settingsRecord = SettingsRecordFromBytes(*bytes);
  // Deleted only after the copy, so the error stops above leave the file in place. Another new
  // simulation needs a newly written file.
  DeleteFile(kSettingsFileName);
}
