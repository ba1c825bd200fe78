// mksettings: turns a readable settings text into the binary settings record "Settings.$$$" that the
// engine reads for a new simulation, and a record back into that text.
//
//   mksettings IN.txt OUT      read the settings text IN.txt ("-" for standard input) and write the
//                              3188-byte record to OUT
//   mksettings --dump RECORD   print the record as settings text
//   mksettings --template      print the default settings text, one line for every field, each
//                              with its meaning as a comment
//   mksettings --explain NAME  print one field's entry of the settings reference
//   mksettings --reference     print the settings reference (docs/settings.md) in Markdown
//   mksettings --help          print the usage
//   mksettings --version       print the version
//
// Settings text
// -------------
// One setting per line, `name = value`, with the record's own field names (case matters). Blank
// lines are skipped and `#` starts a comment that runs to the end of the line (except inside a
// quoted text). Every field that the text leaves out keeps its default: a common six-deck game
// with the counter alone at the table, one spot, flat bets of one unit, basic strategy and no
// counting system, one session of 1000 shoes (`mksettings --template` prints all the defaults).
//
// Values by kind of field:
//   whole numbers   decks, maxSplits, shufflePoint, roundsPerShoe, players, counterPosition,
//                   insuranceHalves, overUnderHalves, blackjackPayHalves, tensPerDeck, acesPerDeck,
//                   maxSessions, maxShoes, betViewLow, betViewHigh, unitMult, startBank, aimBank,
//                   deckResolution, leaveSegments, acMult, minObs, maxObs, acCorrLow, acCorrHigh,
//                   randomSeed, workfileRounds. A value must fit both the characters the record
//                   keeps for it and the width the engine reads it into: decks 0..99,
//                   maxSplits 0..9, shufflePoint 0..9999, roundsPerShoe 0..255, players 0..9,
//                   betViewLow -99..127, startBank 0..65535, randomSeed 0..2147483647, and so on.
//                   The engine itself then refuses settings it cannot run with (more than 1000
//                   cards in the shoe, players outside 1..9, ...).
//   real numbers    leaveCount: digits with an optional decimal point and exponent (0.5, -1.5,
//                   .0016, 16E-4), at most 5 characters once shortened (0.0016 is kept as .0016).
//   names           tableName (8 characters), systemName (15), reportName (8). The value is the
//                   rest of the line without surrounding blanks, or a text in double quotes that
//                   keeps its blanks: tableName = " BASIC". In quotes \" is a quote, \\ a
//                   backslash and \xHH the byte HH.
//   yes or no       faceDown, aceSideCount (also true/false, on/off, 1/0).
//   flags of bits   the names of the bits that are set, separated by commas; nothing for none.
//                   deckOptions: customDeck.
//                   ruleBits: doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo,
//                     hardDouble9to11, hardDouble10to11, dealerHitsSoft17, holeCardGame,
//                     lateSurrender, earlySurrender, earlySurrenderVsTen, lateSurrenderVsAce,
//                     resplitAces, multipleDrawSplitAces, push21VsTenBlackjack,
//                     noSplitDifferentTens.
//                   reportOptions: reportAcCorr, reportUpCardBj, reportVariables.
//   tables          entries `index: value` or `low..high: value`, separated by commas; one line
//                   gives every index of its table exactly once.
//                   betsByCount, handsByCount, coverBets.lost, coverBets.pushed, coverBets.won:
//                     counts -90..90, values 0..99 (coverBets.lost is row -1 of the cover bet
//                     table, .pushed row 0, .won row 1), e.g. betsByCount = -90..1: 1, 2: 2, 3..90: 4
//                   cardsOfValue: card values 2..9, values 0..9 (used with deckOptions = customDeck)
//                   segmentDepths, segmentLeaveCounts: segments 1..9, real values
//
// Example:
//   decks = 2
//   shufflePoint = 78
//   ruleBits = doubleAnyTwo, dealerHitsSoft17, holeCardGame
//   systemName = HILO          # looked up in COUNTS.DAT by the engine
//   betsByCount = -90..1: 1, 2: 2, 3..90: 4
//   minObs = -10
//   maxObs = 10
//
// A line with an unknown name, a malformed line, a value that does not fit its field or a field
// given twice is refused with its line number and what is wrong; all refusals are listed and
// nothing is written. The record is written to a temporary file beside OUT and renamed into place,
// so OUT is either the complete new record or left as it was. Exit status: 0 when the record was
// written or dumped, 1 when lines were refused or a file could not be read or written, 2 for a
// wrong command line.
//
// `--dump` prints every field in record order in the same format, so that its output, given back
// to mksettings, makes the same record. Where a record holds a text that does not read back as
// written (a malformed number, unnamed bits, a flag byte other than 0 or 1), a `# note:` line
// after the field says what the record holds and how the engine reads it.
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "common/settings_reference.h"
#include "common/settings_text.h"
#include "config/settings_record.h"
#include "core/version.h"
#include "platform/files.h"

namespace {

const char* const kUsage =
    "usage: mksettings IN.txt OUT      make the settings record OUT from the settings text IN.txt\n"
    "                                  (IN.txt may be - for standard input)\n"
    "       mksettings --dump RECORD   print a settings record as settings text\n"
    "       mksettings --template      print the default settings text, each field with its meaning\n"
    "       mksettings --explain NAME  print what a field means, its unit, range and default\n"
    "       mksettings --reference     print the reference of every field (Markdown)\n"
    "       mksettings --help          print this text\n"
    "       mksettings --version       print the version\n"
    "\n"
    "The settings text has one `name = value` line per field of the record, with the record's own\n"
    "field names; `#` starts a comment. Omitted fields keep the defaults of a six-deck game with one\n"
    "spot and flat bets (see --template). Flags of bit fields go by name\n"
    "(ruleBits = doubleAfterSplit, holeCardGame), tables by ranges of their index\n"
    "(betsByCount = -90..1: 1, 2: 2, 3..90: 4; coverBets.lost, coverBets.pushed, coverBets.won).\n"
    "Faulty lines are reported with their line numbers and then nothing is written.\n"
    "Exit status: 0 done, 1 refused or failed, 2 wrong usage.\n";

bool ReadInput(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  const auto bytes = ReadFileBytes(name);
  if (!bytes) return false;
  text.assign(bytes->begin(), bytes->end());
  return true;
}

// Writes the bytes to a temporary file beside the target and renames it into place.
bool WriteRecordFile(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  std::string temp = target + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool written = done == bytes.size() && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

int MakeRecord(const std::string& input, const std::string& output) {
  std::string text;
  if (!ReadInput(input, text)) {
    std::cerr << "mksettings: cannot read " << input << "\n";
    return 1;
  }
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  SettingsTextExtras extras;
  if (!ApplySettingsText(text, record, errors, extras)) {
    for (const auto& e : errors) std::cerr << input << ":" << e.line << ": " << e.message << "\n";
    std::cerr << "mksettings: " << errors.size() << (errors.size() == 1 ? " line" : " lines")
              << " refused; nothing written\n";
    return 1;
  }
  if (!WriteRecordFile(output, SettingsRecordBytes(record))) {
    std::cerr << "mksettings: cannot write " << output << "\n";
    return 1;
  }
  if (!extras.blackjackPays.empty()) {
    // The record cannot say this payoff: the engine takes it from its extensions file, which goes
    // beside the record.
    const std::string dir = output.find('/') == std::string::npos ? "" : output.substr(0, output.rfind('/') + 1);
    const std::string extensions = dir + "Extensions.$$$";
    const std::string line = "blackjackPays = " + extras.blackjackPays + "\n";
    const std::vector<std::uint8_t> bytes(line.begin(), line.end());
    if (!WriteRecordFile(extensions, bytes)) {
      std::cerr << "mksettings: cannot write " << extensions << "\n";
      return 1;
    }
    std::cerr << "mksettings: blackjack pays " << extras.blackjackPays << ": written to " << extensions
              << " for the engine (the record's money unit is " << extras.moneyScale
              << " times finer, so the payoff is exact)\n";
  }
  return 0;
}

int DumpRecord(const std::string& name) {
  const auto bytes = ReadFileBytes(name);
  if (!bytes) {
    std::cerr << "mksettings: cannot read " << name << "\n";
    return 1;
  }
  if (bytes->size() < kSettingsRecordSize) {
    std::cerr << "mksettings: " << name << " holds " << bytes->size() << " bytes; a settings record has "
              << kSettingsRecordSize << "\n";
    return 1;
  }
  std::cout << "# settings record " << name << "\n";
  if (bytes->size() > kSettingsRecordSize)
    std::cout << "# note: the file holds " << bytes->size() << " bytes; the engine reads the first "
              << kSettingsRecordSize << "\n";
  std::cout << DumpSettingsRecord(SettingsRecordFromBytes(*bytes));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail, which is reported, instead of killing the program.
  IgnoreFileSizeSignal();
  CLI::App app("", "mksettings");
  app.set_help_flag("-h,--help", "print this text");
  app.set_version_flag("--version", std::string("mksettings ") + kProjectVersion, "print the version");
  std::vector<std::string> files;
  std::string dump;
  bool showTemplate = false, showReference = false;
  std::string explain;
  app.add_option("files", files)->expected(0, 2)->group("");
  app.add_option("--dump", dump)->expected(1)->allow_extra_args(false);
  app.add_flag("--template", showTemplate);
  app.add_flag("--reference", showReference);
  app.add_option("--explain", explain)->expected(1)->allow_extra_args(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::reverse(args.begin(), args.end());
  try {
    app.parse(args);
  } catch (const CLI::CallForVersion& version) {
    std::cout << version.what() << "\n";
    return 0;
  } catch (const CLI::CallForHelp&) {
    std::cout << kUsage;
    return 0;
  } catch (const CLI::ParseError& e) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty() && extras.front().size() > 1 && extras.front()[0] == '-')
      std::cerr << "mksettings: unknown option " << extras.front() << "\n";
    else
      std::cerr << "mksettings: " << e.what() << "\n";
    std::cerr << kUsage;
    return 2;
  }
  const int modes = int(app.count("--dump") > 0) + int(showTemplate) + int(!files.empty()) + int(showReference) +
                    int(app.count("--explain") > 0);
  if (modes == 1 && showTemplate) {
    std::cout << CommentedTemplate();
    return 0;
  }
  if (modes == 1 && showReference) {
    std::cout << SettingsReferenceMarkdown();
    return 0;
  }
  if (modes == 1 && app.count("--explain") > 0) {
    if (const SettingsReferenceEntry* entry = FindSettingsReference(explain)) {
      std::cout << ExplainSetting(*entry);
      return 0;
    }
    std::cerr << "mksettings: there is no setting " << explain << "; the settings are:";
    for (const SettingsReferenceEntry& e : SettingsReference()) std::cerr << " " << e.name;
    std::cerr << "\n";
    return 1;
  }
  if (modes == 1 && app.count("--dump") > 0) return DumpRecord(dump);
  if (modes == 1 && files.size() == 2) return MakeRecord(files[0], files[1]);
  std::cerr << kUsage;
  return 2;
}
