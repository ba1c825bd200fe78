#include "postpone/resume.h"

#include <new>
#include <string>
#include <vector>

#include "config/rules_setup.h"
#include "config/settings_conversion.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/message_screen.h"
#include "core/extensions.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "platform/process.h"
#include "postpone/postpone_digest.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_io.h"
#include "postpone/postpone_sections.h"
#include "postpone/resume_checks.h"
#include "results/results_twin.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"

namespace {

[[noreturn]] void StopResume(const std::string& path, const std::vector<std::string>& reason) {
  StopWithMessage({{"\a The postponed simulation " + path + " cannot be resumed."},
                   {reason, {" The file has been kept."}},
                   "                     Press any key to continue"});
}

// The decimal text of variableBytes: digits only, a whole number of 16-byte records.
bool ReadVariableBytes(const std::string& text, long& variableBytes) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
  }
  if (value % 16 != 0) return false;
  variableBytes = value;
  return true;
}

// The marker file beside the postponed file tells which kind of build wrote it; a missing or short
// marker file tells nothing here (the digest, which covers the marker, then refuses it unless it
// is of the earlier form, which covers the file alone). A file of the other rounding would go on
// with true counts made integers another way than the run so far, so it is refused as the other
// layout is.
void CheckMarker(const std::string& path, const std::string& markerPath) {
  if (!FileExists(markerPath)) return;
  auto marker = ReadFileBytes(markerPath);
  if (!marker || marker->size() < 2) return;
  const bool writtenRounding = (*marker)[0] != 0;
  const bool writtenWithCover = (*marker)[1] != 0;
  if (writtenWithCover == kCoverBetting && writtenRounding == kRoundTrueCount) return;
  const char* writer = writtenWithCover ? (writtenRounding ? "simcovr" : "simcov")
                                        : (writtenRounding ? "simstdr" : "simstd");
  if (writtenWithCover != kCoverBetting)
    StopResume(path, {std::string(" It was postponed by a build ") + (writtenWithCover ? "with" : "without") +
                          " cover betting (marker file",
                      " " + markerPath + "), and this program (" + kProgramName + ") runs " +
                          (kCoverBetting ? "with" : "without") + " cover betting."});
  StopResume(path, {std::string(" It was postponed by ") + writer + ", which " +
                        (writtenRounding ? "rounds" : "truncates") + " the true count (marker file",
                    " " + markerPath + "), and this program (" + kProgramName + ") " +
                        (kRoundTrueCount ? "rounds" : "truncates") + " it.",
                    std::string(" Resume it with ") + writer + "."});
}

// The marker file's bytes, which the digest covers; empty when there is none.
std::vector<std::uint8_t> MarkerFileBytes(const std::string& markerPath) {
  if (!FileExists(markerPath)) return {};
  auto bytes = ReadFileBytes(markerPath);
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

std::optional<std::string> ReadDigestFile(const std::string& digestPath) {
  if (!FileExists(digestPath)) return std::nullopt;
  auto bytes = ReadFileBytes(digestPath);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A postponed file without its digest is resumed only when the front end says the user accepts
// it unverified ("unverified = 1"); the run then says so on the screen and in its results twin.
void AcceptWithoutDigest(const std::string& path, const std::string& digestPath) {
  if (ExtensionValue("unverified") != "1")
    StopResume(path, {" Its digest file " + digestPath + " is missing, so damage to the file",
                      " cannot be told. To resume it all the same, unchecked, give the extension",
                      " unverified = 1 (simulate --resume ... --unverified)."});
  SetResumedUnverified(true);
  ShowMessageScreen({{"\a Note: the postponed simulation " + path + " is resumed unverified:"},
                     {{" its digest file " + digestPath + " is missing, so damage to the",
                       " file cannot be told. The results twin says so (\"unverified\": true)."}},
                     "                     Press any key to continue"});
  WaitForAnyKey();
}

// The digest written with the postponed file, over the file and its marker: "POSTPONE.nnn.sum",
// or, when a save was cut off between its renames, one of the save's temporary digests that
// matches. Its second line gives the counter's hands by post-deal count, which are unknown
// without it; its third the parts of results between half-stake steps (none without it).
void CheckFileDigest(const std::string& path, const std::string& markerPath, const std::vector<std::uint8_t>& file) {
  SetResumedUnverified(false);
  const std::vector<std::uint8_t> marker = MarkerFileBytes(markerPath);
  const std::vector<std::string> candidates = DigestPathsOf(path);
  const std::string& digestPath = candidates.front();
  std::optional<std::string> text = ReadDigestFile(digestPath);
  DigestCheck check = CheckDigest(text, file, marker);
  for (std::size_t i = 1; i < candidates.size() && check == DigestCheck::kAbsent; ++i) {
    std::optional<std::string> cut = ReadDigestFile(candidates[i]);
    if (CheckDigest(cut, file, marker) != DigestCheck::kMatches) continue;
    text = cut;
    check = DigestCheck::kMatches;
  }
  const bool matches = check == DigestCheck::kMatches || check == DigestCheck::kMatchesFileOnly;
  sim.handsByPostDealKnown = matches && ReadHandsByPostDeal(*text);
  if (matches && !ReadResultFractions(*text))
    StopResume(path, {" The digest saved with the file (" + digestPath + ") is damaged."});
  // A simulation once resumed unverified stays so when it is postponed again.
  if (matches) SetResumedUnverified(DigestSaysUnverified(*text));
  switch (check) {
    case DigestCheck::kMatches:
    case DigestCheck::kMatchesFileOnly: return;
    case DigestCheck::kAbsent: AcceptWithoutDigest(path, digestPath); return;
    case DigestCheck::kDiffers:
      if (!DigestCoversMarker(*text))
        StopResume(path, {" The file is damaged: it does not match the digest saved with it",
                          " (" + digestPath + ")."});
      if (marker.empty())
        StopResume(path, {" Its marker file " + markerPath + " is missing; the digest saved with the",
                          " file (" + digestPath + ") covers it."});
      StopResume(path, {" The file or its marker file " + markerPath + " is damaged: they do not",
                        " match the digest saved with them (" + digestPath + ")."});
    case DigestCheck::kUnreadable:
      StopResume(path, {" The digest saved with the file (" + digestPath + ") is damaged."});
  }
}

// The postponed file this run was resumed from; it is deleted once the run's report is written.
std::string resumedPath;

void ReadPlayingVariables(const std::uint8_t* records, long count) {
  std::vector<PlayingVariable> list;
  try {
    list.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    WriteLn();
    WriteLn("\aNot enough memory for postponed simulation variables record");
    PressAnyKeyAndStop();
  }
  for (long i = 0; i < count; ++i) {
    const std::uint8_t* record = records + 16 * i;
    PlayingVariable v;
    v.name = PlayingVariableName(std::string(reinterpret_cast<const char*>(record + 1), 14));
    v.value = ShortInt(record[15]);
    list.push_back(v);
  }
  playingVariables = std::move(list);
}

// The postponed file cannot be deleted after the run: it could then be resumed a second time.
void WarnFileStays(const std::string& path) {
  ShowMessageScreen({{"\a Note: the postponed simulation " + path},
                     {{" cannot be deleted after this run: its directory cannot be written.",
                       " The same simulation could then be resumed a second time, counting its",
                       " rounds twice. Delete the file yourself once this run has ended."}},
                     "                     Press any key to continue"});
  WaitForAnyKey();
}

// Reads one section: the records from its first record on, with the layout it was written with.
template <class Layout>
void ReadSection(const std::vector<std::uint8_t>& file, int section, long variableBytes, Layout layout) {
  const long firstRecord = SectionStart(section, variableBytes) / SectionRecordSize(section);
  SectionReader io(file.data() + firstRecord * SectionRecordSize(section));
  layout(io);
}

}  // namespace

void ResumePostponed() {
  sim.keepBank = false;
  sim.reportName = ParamStr(5);
  sim.postponeNumber = ParamStr(4).substr(0, 3);
  sim.postponeDir = WithTrailingSeparator(ParamStr(3));

  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn("    KVT is loading data. Please wait...");
  ConsoleFlush();  // on the screen while the file is read

  const std::string path = sim.postponeDir + "POSTPONE." + sim.postponeNumber;
  // The number is a file extension; it must not lead the name into another directory.
  if (sim.postponeNumber.empty() || sim.postponeNumber.find_first_of("/\\") != std::string::npos)
    StopResume(path, {" The number of the postponed simulation (\"" + sim.postponeNumber +
                      "\") is not a file extension."});
  // The name becomes the report's file name; it must not lead the report into another directory.
  if (!IsPlainFileName(sim.reportName))
    StopResume(path, {" The name of the postponed simulation (\"" + sim.reportName +
                      "\") is not a plain file name: it may not hold /, \\, .. or control characters."});
  if (!FileExists(path)) StopResume(path, {" The file was not found."});
  const std::string markerPath = sim.postponeDir + "START." + sim.postponeNumber;
  CheckMarker(path, markerPath);

  auto contents = ReadFileBytes(path);
  if (!contents) StopResume(path, {" The file cannot be read: " + ReadProblem(path) + "."});
  const std::vector<std::uint8_t>& file = *contents;

  const long stringBytes = SectionBytes(kStringSection, 0);
  if (static_cast<long>(file.size()) < stringBytes)
    StopResume(path, {" The file is damaged: it holds " + std::to_string(file.size()) +
                      " bytes, fewer than its first section."});
  std::string variableBytesText;
  ReadSection(file, kStringSection, 0, [&](SectionReader& io) { LayoutStrings(io, variableBytesText); });
  long variableBytes = 0;
  if (!ReadVariableBytes(variableBytesText, variableBytes))
    StopResume(path, {" The file is damaged: its size of the playing variables (\"" + variableBytesText +
                      "\") is not a whole number of 16-byte records."});
  const long expected = PostponedFileSize(variableBytes);
  if (static_cast<long>(file.size()) != expected)
    StopResume(path, {" The file is damaged or comes from another kind of build: it holds",
                      " " + std::to_string(file.size()) + " bytes, and a file of " + kProgramName + " with " +
                          std::to_string(variableBytes / 16) + " playing variables holds " +
                          std::to_string(expected) + "."});
  sim.variableBytes = LongInt(variableBytes);

  ReadPlayingVariables(file.data() + SectionStart(kVariableSection, variableBytes), variableBytes / 16);
  ReadSection(file, kSingleSection, variableBytes, [](SectionReader& io) { LayoutSingles(io); });
  ReadSection(file, kLongIntSection, variableBytes, [](SectionReader& io) { LayoutLongInts(io); });
  ReadSection(file, kIntegerSection, variableBytes, [](SectionReader& io) { LayoutIntegers(io); });
  ReadSection(file, kWordSection, variableBytes, [](SectionReader& io) { LayoutWords(io); });
  ReadSection(file, kShortIntSection, variableBytes, [](SectionReader& io) { LayoutShortInts(io); });
  ReadSection(file, kByteSection, variableBytes, [](SectionReader& io) { LayoutBytes(io); });
  ReadSection(file, kBooleanSection, variableBytes, [](SectionReader& io) { LayoutBooleans(io); });
  // Every field the run indexes, divides by or loops over is held to the range a run can give it.
  const std::string problem =
      FirstFieldOutOfRange(file.data() + SectionStart(kBooleanSection, variableBytes),
                           SectionBytes(kBooleanSection, variableBytes));
  if (!problem.empty()) StopResume(path, {" The file is damaged: " + problem + "."});
  // Damage that leaves every field within its range shows in the digest.
  CheckFileDigest(path, markerPath, file);

  // The file stays until the resumed run has written its report, so that a run that ends any other
  // way can be resumed again.
  resumedPath = path;
  if (!DirectoryWritable(sim.postponeDir)) WarnFileStays(path);
  if (sim.shoesPlayed > 0) sim.shoesPlayed = sim.shoesPlayed - 1;
  ClrScr();

  // The steps that end the set-up of both kinds of run.
  SetHardDoubleTotals();
  sim.maxObsTc = ShortInt(sim.maxObs / sim.acMult);
  sim.minObsTc = ShortInt(sim.minObs / sim.acMult);
}

void RetireResumedFile(const std::string& keptPath) {
  if (resumedPath.empty()) return;
  if (ResolvePath(resumedPath) != ResolvePath(keptPath)) {
    DeleteFile(resumedPath);
    DeleteFile(DigestPathOf(resumedPath));
  }
  resumedPath.clear();
}

std::string ResumedFile() { return resumedPath; }
