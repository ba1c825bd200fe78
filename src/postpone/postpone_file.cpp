#include "postpone/postpone_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/message_screen.h"
#include "platform/files.h"
#include "postpone/postpone_digest.h"
#include "postpone/postpone_io.h"
#include "postpone/postpone_sections.h"
#include "postpone/resume.h"
#include "core/sim_state.h"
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

// The save's own temporary files beside the postponed file: the nine sections, the joined file, the
// digest and the marker. Only the final renames touch an earlier postponed simulation.
constexpr const char* kJoinedTemp = "PFJoined.tmp";
constexpr const char* kDigestTemp = "PFDigest.tmp";
constexpr const char* kMarkerTemp = "PFStart.tmp";

SaveStepHook saveStepHook = nullptr;

void AfterStep(int step) {
  if (saveStepHook != nullptr) saveStepHook(step);
}

// Removes the save's temporary files, those of this save or left by an earlier one that was cut off.
void RemoveTempFiles(const std::string& dir) {
  if (joinFile != nullptr) {
    std::fclose(joinFile);
    joinFile = nullptr;
  }
  for (int s = kFirstSection; s <= kLastSection; ++s) DeleteFile(dir + SectionTempFile(s));
  for (const char* name : {kJoinedTemp, kDigestTemp, kMarkerTemp}) DeleteFile(dir + name);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Tells the user that nothing was saved; the caller redraws the running screen.
bool ReportSaveRefused(const std::vector<std::string>& reason) {
  ShowMessageScreen({{"\a The simulation could not be postponed."},
                     {reason, {" No postponed simulation was saved; one saved earlier under this number is",
                               " kept as it was. The simulation goes on: you can postpone it again or let",
                               " it finish and write its report."}},
                     "                     Press any key to continue"});
  WaitForAnyKey();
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

void SetSaveStepHook(SaveStepHook hook) { saveStepHook = hook; }

bool SavePostponed(const std::string& path) {
  ShowSavingLine();
  IgnoreFileSizeSignal();
  sim.variableBytes = LongInt(16 * playingVariables.size());
  const std::string dir = PostponeDirectoryOf(path);
  const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  const std::string markerPath = dir + "START" + extension;
  const std::string digestPath = DigestPathOf(path);

  // Every section is built before anything is written, so that a counter too large for its record
  // leaves no file behind.
  std::vector<std::vector<std::uint8_t>> sections(kLastSection + 1);
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    std::string overflowName;
    long long overflowValue = 0;
    sections[s] = BuildSection(s, &overflowName, &overflowValue);
    if (!overflowName.empty()) return ReportCounterTooLarge(overflowName, overflowValue);
  }

  // Whatever an earlier save that was cut off has left goes first.
  RemoveTempFiles(dir);
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    if (!WriteFileBytes(dir + SectionTempFile(s), sections[s])) {
      RemoveTempFiles(dir);
      return ReportFileFailure(dir + SectionTempFile(s));
    }
    AfterStep(s);
  }

  // The new file is joined under a temporary name and reaches the disk before it replaces anything.
  joinDir = dir;
  joinFile = std::fopen(ResolvePath(dir + kJoinedTemp).c_str(), "wb");
  bool joined = joinFile != nullptr;
  for (int s = kFirstSection; joined && s <= kLastSection; ++s) joined = AppendTempFile(SectionTempFile(s));
  if (joinFile != nullptr) {
    joined = std::fflush(joinFile) == 0 && joined;
    joined = ::fsync(::fileno(joinFile)) == 0 && joined;
    joined = std::fclose(joinFile) == 0 && joined;
    joinFile = nullptr;
  }
  for (int s = kFirstSection; s <= kLastSection; ++s) DeleteFile(dir + SectionTempFile(s));
  if (!joined) {
    RemoveTempFiles(dir);
    return ReportFileFailure(path);
  }
  AfterStep(kSaveJoined);

  std::vector<std::uint8_t> whole;
  for (int s = kFirstSection; s <= kLastSection; ++s) whole.insert(whole.end(), sections[s].begin(), sections[s].end());
  const std::string digest = DigestText(whole) + HandsByPostDealLine() + ResultFractionsLine();
  if (!WriteFileBytesSynced(dir + kDigestTemp, std::vector<std::uint8_t>(digest.begin(), digest.end()))) {
    RemoveTempFiles(dir);
    return ReportFileFailure(digestPath);
  }
  AfterStep(kSaveDigestWritten);
  if (!WriteFileBytesSynced(dir + kMarkerTemp, MarkerBytes())) {
    RemoveTempFiles(dir);
    return ReportFileFailure(markerPath);
  }
  AfterStep(kSaveMarkerWritten);
  if (IsDirectory(path) || IsDirectory(markerPath) || IsDirectory(digestPath)) {
    RemoveTempFiles(dir);
    return ReportFileFailure(IsDirectory(path) ? path : IsDirectory(markerPath) ? markerPath : digestPath);
  }

  // The renames: at every point in between, the directory holds the earlier postponed file or the
  // new one, each whole. The earlier digest goes before the new file arrives, so that it is never
  // held against the new file; a file without a digest is still resumed, with its fields checked.
  const bool hadMarker = FileExists(markerPath);
  if (!RenameFile(dir + kMarkerTemp, markerPath)) {
    RemoveTempFiles(dir);
    return ReportFileFailure(markerPath);
  }
  AfterStep(kSaveMarkerRenamed);
  DeleteFile(digestPath);
  AfterStep(kSaveOldDigestRemoved);
  if (!RenameFile(dir + kJoinedTemp, path)) {
    if (!hadMarker) DeleteFile(markerPath);
    RemoveTempFiles(dir);
    return ReportFileFailure(path);
  }
  AfterStep(kSavePostponedRenamed);
  if (!RenameFile(dir + kDigestTemp, digestPath)) DeleteFile(dir + kDigestTemp);
  AfterStep(kSaveDigestRenamed);

  // A resumed simulation postponed again: its earlier file is superseded by this one.
  RetireResumedFile(path);
  return true;
}
