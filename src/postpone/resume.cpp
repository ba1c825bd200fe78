#include "postpone/resume.h"

#include <new>
#include <string>
#include <vector>

#include "config/rules_setup.h"
#include "console/console.h"
#include "console/message_screen.h"
#include "platform/files.h"
#include "platform/process.h"
#include "postpone/postpone_io.h"
#include "postpone/postpone_sections.h"
#include "run/sim_state.h"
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
// marker file tells nothing and is accepted.
void CheckMarker(const std::string& path, const std::string& markerPath) {
  if (!FileExists(markerPath)) return;
  auto marker = ReadFileBytes(markerPath);
  if (!marker || marker->size() < 2) return;
  const bool writtenWithCover = (*marker)[1] != 0;
  if (writtenWithCover == kCoverBetting) return;
  StopResume(path, {std::string(" It was postponed by a build ") + (writtenWithCover ? "with" : "without") +
                        " cover betting (marker file",
                    " " + markerPath + "), and this program (" + kProgramName + ") runs " +
                        (kCoverBetting ? "with" : "without") + " cover betting."});
}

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
  CheckMarker(path, sim.postponeDir + "START." + sim.postponeNumber);

  auto contents = ReadFileBytes(path);
  if (!contents) StopResume(path, {" The file cannot be read."});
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
  // acMult divides the count limits below and every betting count of the run.
  if (sim.acMult == 0) StopResume(path, {" The file is damaged: its true-count multiplier is 0."});

  DeleteFile(path);
  if (sim.shoesPlayed > 0) sim.shoesPlayed = sim.shoesPlayed - 1;
  ClrScr();

  // The steps that end the set-up of both kinds of run.
  SetHardDoubleTotals();
  sim.maxObsTc = ShortInt(sim.maxObs / sim.acMult);
  sim.minObsTc = ShortInt(sim.minObs / sim.acMult);
}
