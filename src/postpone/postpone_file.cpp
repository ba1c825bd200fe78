#include "postpone/postpone_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/sim_state.h"
#include "engine/shoe.h"
#include "platform/files.h"
#include "postpone/postpone_digest.h"
#include "postpone/postpone_io.h"
#include "postpone/postpone_sections.h"
#include "postpone/resume.h"
#include "results/results_twin.h"
#include "tables/playing_variables.h"

namespace {

// The postponed-simulation file while the temporary files are joined into it.
std::FILE* joinFile = nullptr;
std::string joinDir;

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
constexpr const char* kOldDigestTemp = "PFOldSum.tmp";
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
  for (const char* name : {kJoinedTemp, kDigestTemp, kOldDigestTemp, kMarkerTemp}) DeleteFile(dir + name);
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Why a save failed: a file that could not be written, or a counter too large for its record.
std::vector<std::string> FileFailure(const std::string& name) {
  return {" The file " + name + " could not be written",
          " (the directory may be missing, write-protected or the disk full)."};
}

std::vector<std::string> CounterTooLarge(const std::string& name, long long value) {
  return {" The counter " + name + " holds " + std::to_string(value) + ", more than the",
          " postponed-simulation file can store (-2147483648 to 2147483647)."};
}

// The files of one save: the postponed file, its marker and its digest, and their directory.
struct SaveFiles {
  std::string path;
  std::string dir;
  std::string marker;
  std::string digest;
};

SaveFiles SaveFilesOf(const std::string& path) {
  SaveFiles files;
  files.path = path;
  files.dir = PostponeDirectoryOf(path);
  const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  files.marker = files.dir + "START" + extension;
  files.digest = DigestPathOf(path);
  return files;
}

using Sections = std::vector<std::vector<std::uint8_t>>;  // indexed by section number
using Reason = std::vector<std::string>;                  // empty when the step went well

// Every section is built before anything is written, so that a counter too large for its record
// leaves no file behind.
Reason BuildSections(Sections& sections) {
  sections.assign(kLastSection + 1, {});
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    std::string overflowName;
    long long overflowValue = 0;
    sections[s] = BuildSection(s, &overflowName, &overflowValue);
    if (!overflowName.empty()) return CounterTooLarge(overflowName, overflowValue);
  }
  return {};
}

Reason WriteSectionTemps(const SaveFiles& files, const Sections& sections) {
  for (int s = kFirstSection; s <= kLastSection; ++s) {
    if (!WriteFileBytes(files.dir + SectionTempFile(s), sections[s])) return FileFailure(files.dir + SectionTempFile(s));
    AfterStep(s);
  }
  return {};
}

// The new file is joined under a temporary name and reaches the disk before it replaces anything.
Reason JoinAndSync(const SaveFiles& files) {
  joinDir = files.dir;
  joinFile = std::fopen(ResolvePath(files.dir + kJoinedTemp).c_str(), "wb");
  bool joined = joinFile != nullptr;
  for (int s = kFirstSection; joined && s <= kLastSection; ++s) joined = AppendTempFile(SectionTempFile(s));
  if (joinFile != nullptr) {
    joined = std::fflush(joinFile) == 0 && joined;
    joined = ::fsync(::fileno(joinFile)) == 0 && joined;
    joined = std::fclose(joinFile) == 0 && joined;
    joinFile = nullptr;
  }
  for (int s = kFirstSection; s <= kLastSection; ++s) DeleteFile(files.dir + SectionTempFile(s));
  if (!joined) return FileFailure(files.path);
  AfterStep(kSaveJoined);
  return {};
}

Reason WriteDigestAndMarker(const SaveFiles& files, const Sections& sections) {
  std::vector<std::uint8_t> whole;
  for (int s = kFirstSection; s <= kLastSection; ++s) whole.insert(whole.end(), sections[s].begin(), sections[s].end());
  const std::string digest = DigestText(whole, MarkerBytes()) + HandsByPostDealLine() + ResultFractionsLine() +
                             (ResumedUnverified() ? UnverifiedLine() : "");
  if (!WriteFileBytesSynced(files.dir + kDigestTemp, std::vector<std::uint8_t>(digest.begin(), digest.end())))
    return FileFailure(files.digest);
  AfterStep(kSaveDigestWritten);
  if (!WriteFileBytesSynced(files.dir + kMarkerTemp, MarkerBytes())) return FileFailure(files.marker);
  AfterStep(kSaveMarkerWritten);
  return {};
}

// The renames: at every point in between, the directory holds the earlier postponed file or the
// new one, each whole, and a digest that matches it: under its own name, or, between the renames,
// as one of the save's temporary digests (DigestPathsOf), which a resume takes. The earlier digest
// is set aside before the new file arrives, so that it is never held against the new file.
Reason RenameIntoPlace(const SaveFiles& files) {
  for (const std::string* name : {&files.path, &files.marker, &files.digest})
    if (IsDirectory(*name)) return FileFailure(*name);
  const bool hadMarker = FileExists(files.marker);
  if (!RenameFile(files.dir + kMarkerTemp, files.marker)) return FileFailure(files.marker);
  AfterStep(kSaveMarkerRenamed);
  DeleteFile(files.dir + kOldDigestTemp);
  if (FileExists(files.digest) && !RenameFile(files.digest, files.dir + kOldDigestTemp)) DeleteFile(files.digest);
  AfterStep(kSaveOldDigestRemoved);
  if (!RenameFile(files.dir + kJoinedTemp, files.path)) {
    if (!hadMarker) DeleteFile(files.marker);
    // The earlier file stays, and with it its digest.
    if (FileExists(files.dir + kOldDigestTemp)) RenameFile(files.dir + kOldDigestTemp, files.digest);
    return FileFailure(files.path);
  }
  AfterStep(kSavePostponedRenamed);
  if (!RenameFile(files.dir + kDigestTemp, files.digest)) DeleteFile(files.dir + kDigestTemp);
  DeleteFile(files.dir + kOldDigestTemp);
  AfterStep(kSaveDigestRenamed);
  return {};
}

}  // namespace

std::string PostponeDirectoryOf(const std::string& path) {
  if (path.size() <= 12) return "";
  return path.substr(0, path.size() - 12);
}

std::vector<std::string> DigestPathsOf(const std::string& path) {
  const std::string dir = PostponeDirectoryOf(path);
  return {DigestPathOf(path), dir + kDigestTemp, dir + kOldDigestTemp};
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

SaveResult SavePostponed(const std::string& path) {
  IgnoreFileSizeSignal();
  SettleShoeBytes();  // the sharded shuffle's unsettled cards into the shoe, which then holds every card
  sim.variableBytes = LongInt(16 * playingVariables.size());
  const SaveFiles files = SaveFilesOf(path);
  Sections sections;
  Reason reason = BuildSections(sections);
  if (!reason.empty()) return {false, reason};

  RemoveTempFiles(files.dir);  // whatever an earlier save that was cut off has left goes first
  reason = WriteSectionTemps(files, sections);
  if (reason.empty()) reason = JoinAndSync(files);
  if (reason.empty()) reason = WriteDigestAndMarker(files, sections);
  if (reason.empty()) reason = RenameIntoPlace(files);
  if (!reason.empty()) {
    RemoveTempFiles(files.dir);
    return {false, reason};
  }

  // A resumed simulation postponed again: its earlier file is superseded by this one.
  RetireResumedFile(path);
  return {true, {}};
}
