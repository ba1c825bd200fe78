// The section table of the postponed-simulation file.
#include "postpone/postpone_sections.h"

namespace {

struct SectionInfo {
  const char* tempFile;
  int recordSize;
  long coverBytes;  // builds with cover betting
  long plainBytes;  // builds without cover betting
};

// Indexed by section number; the playing-variable section's size is variableBytes.
const SectionInfo kSections[kLastSection + 1] = {
    {"", 1, 0, 0},
    {"PFString.tmp", 256, 768, 768},
    {"PFVariab.tmp", 16, 0, 0},
    {"PFSingle.tmp", 4, 44, 44},
    {"PFLnInt.tmp", 4, 70780, 49060},
    {"PFInt.tmp", 2, 2, 2},
    {"PFWord.tmp", 2, 44, 44},
    {"PFShInt.tmp", 1, 465, 447},
    {"PFByte.tmp", 1, 1752, 1390},
    {"PFBool.tmp", 1, 573, 211},
};

}  // namespace

const char* SectionTempFile(int section) { return kSections[section].tempFile; }

int SectionRecordSize(int section) { return kSections[section].recordSize; }

long SectionBytes(int section, long variableBytes) {
  if (section == kVariableSection) return variableBytes;
  return kCoverBetting ? kSections[section].coverBytes : kSections[section].plainBytes;
}

long SectionStart(int section, long variableBytes) {
  long start = 0;
  for (int s = kFirstSection; s < section; ++s) start += SectionBytes(s, variableBytes);
  return start;
}

long PostponedFileSize(long variableBytes) { return SectionStart(kLastSection + 1, variableBytes); }
