// The postponed-simulation file and saving into it: the nine sections go through their temporary
// files beside the postponed file, are joined into it, and the marker file tells which build wrote it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// How a save went: saved, or the lines that tell why nothing was saved.
struct SaveResult {
  bool saved = false;
  std::vector<std::string> reason;  // empty when saved
  explicit operator bool() const { return saved; }
};

// Writes the postponed-simulation file, its marker file and its digest file ("POSTPONE.nnn.sum").
// The new file is written whole under a temporary name, synced, and renamed over an earlier file of
// the same number only then. When the save fails, the earlier file is kept and the temporary files
// are removed; the result tells why. Nothing is drawn: the caller shows the save and its failure.
SaveResult SavePostponed(const std::string& path);

// The steps of a save, for tests that cut a save off after any of them: 1 to 9 are the section
// temporary files, then these.
enum SaveStep {
  kSaveJoined = 10,
  kSaveDigestWritten,
  kSaveMarkerWritten,
  kSaveMarkerRenamed,
  kSaveOldDigestRemoved,
  kSavePostponedRenamed,
  kSaveDigestRenamed,
};
// Called after each step of a save when set (tests only; nothing sets it in the programs).
using SaveStepHook = void (*)(int step);
void SetSaveStepHook(SaveStepHook hook);

// Appends all bytes of the temporary file of this name (in the directory of the postponed file being
// saved) to the open postponed-simulation file; false when it cannot be read or written.
bool AppendTempFile(const std::string& name);

// The bytes of one section (1..9) built from the state and the playing variables. A counter that does
// not fit its 32-bit record names itself in overflowName (otherwise left empty).
std::vector<std::uint8_t> BuildSection(int section, std::string* overflowName = nullptr,
                                       long long* overflowValue = nullptr);

// The two bytes of the marker file: rounding build or not, cover build or not.
std::vector<std::uint8_t> MarkerBytes();

// The directory part of a postponed-file path: the path without its last 12 characters
// ("POSTPONE." and the three-character number).
std::string PostponeDirectoryOf(const std::string& path);

// The digest files that may vouch for a postponed file: "POSTPONE.nnn.sum", then the temporary
// digests a save cut off between its renames leaves beside it (the new digest not yet renamed, the
// earlier one set aside). A resume takes the first of these that exists and matches.
std::vector<std::string> DigestPathsOf(const std::string& path);
