#include "postpone/postpone_file.h"

#include <cstdio>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/message_screen.h"
#include "console/running_screen.h"
#include "platform/files.h"
#include "postpone/postpone_io.h"
#include "postpone/postpone_sections.h"
#include "run/sim_state.h"
#include "tables/playing_variables.h"

namespace {

// The postponed-simulation file while the temporary files are joined into it.
std::FILE* joinFile = nullptr;
std::string joinDir;

void ShowSavingLine() {
  ClrScr();
  TextColor(kYellow);
  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn("     KVT is saving data, please wait...");
}

std::vector<std::uint8_t> PlayingVariableRecords() {
  std::vector<std::uint8_t> bytes;
  for (const PlayingVariable& v : playingVariables) {
    const std::string name = PlayingVariableName(v.name);
    bytes.push_back(14);
    for (char ch : name) bytes.push_back(std::uint8_t(ch));
    bytes.push_back(std::uint8_t(v.value));
  }
  return bytes;
}

// Removes what a failed save has left: the temporary files, and the postponed and marker files once
// their writing had begun.
void RemoveSaveFiles(const std::string& dir, const std::string& path, bool postponedBegun,
                     const std::string& markerPath) {
  if (joinFile != nullptr) {
    std::fclose(joinFile);
    joinFile = nullptr;
  }
  for (int s = kFirstSection; s <= kLastSection; ++s) DeleteFile(dir + SectionTempFile(s));
  if (postponedBegun) DeleteFile(path);
  if (!markerPath.empty()) DeleteFile(markerPath);
}

// Tells the user that nothing was saved, then returns to the running screen.
bool ReportSaveRefused(const std::vector<std::string>& reason) {
  ShowMessageScreen({{"\a The simulation could not be postponed."},
                     {reason, {" No postponed simulation was saved. The simulation goes on: you can",
                               " postpone it again or let it finish and write its report."}},
                     "                     Press any key to continue"});
  WaitForAnyKey();
  ShowRunningScreen();
  return false;
}

bool ReportFileFailure(const std::string& name) {
  return ReportSaveRefused({" The file " + name + " could not be written",
                            " (the directory may be missing, write-protected or the disk full)."});
}

bool ReportCounterTooLarge(const std::string& name, long long value) {
  return ReportSaveRefused({" The counter " + name + " holds " + std::to_string(value) + ", more than the",
                            " postponed-simulation file can store (-2147483648 to 2147483647)."});
}

}  // namespace

std::string PostponeDirectoryOf(const std::string& path) {
  if (path.size() <= 12) return "";
  return path.substr(0, path.size() - 12);
}

std::vector<std::uint8_t> MarkerBytes() {
  return {std::uint8_t(kRoundTrueCount ? 1 : 0), std::uint8_t(kCoverBetting ? 1 : 0)};
}

std::vector<std::uint8_t> BuildSection(int section, std::string* overflowName, long long* overflowValue) {
  if (section == kVariableSection) return PlayingVariableRecords();
  SectionWriter io;
  std::string variableBytesText = std::to_string(sim.variableBytes);
  switch (section) {
    case kStringSection: LayoutStrings(io, variableBytesText); break;
    case kSingleSection: LayoutSingles(io); break;
    case kLongIntSection: LayoutLongInts(io); break;
    case kIntegerSection: LayoutIntegers(io); break;
    case kWordSection: LayoutWords(io); break;
    case kShortIntSection: LayoutShortInts(io); break;
    case kByteSection: LayoutBytes(io); break;
    case kBooleanSection: LayoutBooleans(io); break;
    default: break;
  }
  if (overflowName != nullptr) *overflowName = io.overflowName != nullptr ? io.overflowName : "";
  if (overflowValue != nullptr) *overflowValue = io.overflowValue;
  return io.bytes;
}

bool AppendTempFile(const std::string& name) {
  if (joinFile == nullptr) return false;
  const std::string tempPath = joinDir + name;
  const long long size = FileSize(tempPath);
  auto bytes = ReadFileBytes(tempPath);
  if (size < 0 || !bytes || static_cast<long long>(bytes->size()) != size) return false;
  if (bytes->empty()) return true;
  return std::fwrite(bytes->data(), 1, bytes->size(), joinFile) == bytes->size();
}

bool SavePostponed(const std::string& path) {
  ShowSavingLine();
  sim.variableBytes = LongInt(16 * playingVariables.size());
  const std::string dir = PostponeDirectoryOf(path);

  // Every section is built before anything is written, so that a counter too large for its record
  // leaves no file behind.
  std::vector<std::vector<std::uint8_t>> sections(kLastSection + 1);
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    std::string overflowName;
    long long overflowValue = 0;
    sections[s] = BuildSection(s, &overflowName, &overflowValue);
    if (!overflowName.empty()) return ReportCounterTooLarge(overflowName, overflowValue);
  }

  for (int s = kFirstSection; s <= kLastSection; ++s) {
    if (!WriteFileBytes(dir + SectionTempFile(s), sections[s])) {
      RemoveSaveFiles(dir, path, false, "");
      return ReportFileFailure(dir + SectionTempFile(s));
    }
  }

  joinDir = dir;
  joinFile = std::fopen(ResolvePath(path).c_str(), "wb");
  if (joinFile == nullptr) {
    RemoveSaveFiles(dir, path, false, "");
    return ReportFileFailure(path);
  }
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    if (!AppendTempFile(SectionTempFile(s))) {
      RemoveSaveFiles(dir, path, true, "");
      return ReportFileFailure(path);
    }
  }
  const bool closed = std::fclose(joinFile) == 0;
  joinFile = nullptr;
  if (!closed) {
    RemoveSaveFiles(dir, path, true, "");
    return ReportFileFailure(path);
  }

  for (int s = kFirstSection; s <= kLastSection; ++s) DeleteFile(dir + SectionTempFile(s));

  const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  const std::string markerPath = dir + "START" + extension;
  if (!WriteFileBytes(markerPath, MarkerBytes())) {
    RemoveSaveFiles(dir, path, true, markerPath);
    return ReportFileFailure(markerPath);
  }
  return true;
}
