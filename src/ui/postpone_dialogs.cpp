#include "ui/postpone_dialogs.h"

#include "config/settings_record.h"

#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/message_screen.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "postpone/postpone_file.h"
#include "ui/running_screen.h"

namespace {

// Reads keys until Y or N in either case; the end of the input answers N, which loses nothing.
char ReadYesNo() {
  for (;;) {
    const int key = ReadKey();
    if (key == kEndOfInput) return 'N';
    if (key == 'Y' || key == 'y') return 'Y';
    if (key == 'N' || key == 'n') return 'N';
  }
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A postponed simulation's number: an integer from 0 to 999, written with three digits so that the
// name always ends in "POSTPONE." and three characters. Nothing when the answer is not such a number.
std::optional<std::string> PostponeNumber(const std::string& answer) {
  const std::optional<LongInt> n = ParseIntegerText(answer);
  if (!n || *n < 0 || *n > 999) return std::nullopt;
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", int(*n));
  return std::string(digits);
}

void WriteLines(int count) {
  for (int i = 0; i < count; ++i) WriteLn();
}

// Asks for the number until a valid one is typed; empty when the input ended.
std::string ReadPostponeNumber() {
  ClrScr();
  WriteLines(3);
  TextColor(kYellow);
  Write("             Enter the postponed simulation number (");
  TextColor(kLightRed);
  Write("1..999");
  TextColor(kYellow);
  Write("): ");
  TextColor(kLightRed);
  auto line = ReadLine();
  if (!line) return "";
  std::optional<std::string> number = PostponeNumber(TrimBlanks(*line));
  while (!number) {
    WriteLines(3);
    TextColor(kLightRed);
    Write("\a            Incorrect number entered -- reenter (");
    TextColor(kLightGreen);
    Write("0..999");
    TextColor(kLightRed);
    Write("): ");
    TextColor(kLightGreen);
    line = ReadLine();
    if (!line) return "";
    number = PostponeNumber(TrimBlanks(*line));
  }
  return *number;
}

// Asks whether to replace the postponed simulation of this number.
bool ConfirmOverwrite(const std::string& number) {
  ClrScr();
  WriteLines(3);
  TextColor(kLightRed);
  Write("\a     A postponed simulation under the number ");
  TextColor(kLightGreen);
  Write(number);
  TextColor(kLightRed);
  Write(" already exists.");
  WriteLn();
  WriteLn();
  TextColor(kYellow);
  Write("     Overwrite the previously postponed simulation (");
  TextColor(kLightRed);
  Write("Y/N");
  TextColor(kYellow);
  Write(")? ");
  return ReadYesNo() == 'Y';
}

// Whether a file can be created at the path. An existing file is opened without being emptied, so
// that a postponed simulation stays whole until the save really replaces it; a file made only for
// this test is removed again.
bool CanCreate(const std::string& path) {
  const bool existed = FileExists(path);
  std::FILE* f = std::fopen(ResolvePath(path).c_str(), "ab");
  if (f == nullptr) return false;
  std::fclose(f);
  if (!existed) DeleteFile(path);
  return true;
}

void ShowPostponeDirMissing(const std::string& dir) {
  ClrScr();
  WriteLines(4);
  TextColor(kLightRed);
  WriteLn("\a         The postpone directory " + dir + " was not found!");
  WriteLn();
  TextColor(kYellow);
  WriteLn("         Creating the postpone file in the current directory under");
  WriteLn("         the name 'POSTPONE.000'");
  WriteLn();
  WriteLn("         Please correct the postpone file directory setting.");
  WriteLines(4);
  TextColor(kWhite);
  Write("                     Press any key to continue");
  WaitForAnyKey();
}

void ShowSavingLine() {
  ClrScr();
  TextColor(kYellow);
  WriteLines(3);
  WriteLn("     KVT is saving data, please wait...");
  ConsoleFlush();  // on the screen while the file is written
}

// Tells the user that nothing was saved, and why.
void ShowSaveRefused(const std::vector<std::string>& reason) {
  ShowMessageScreen({{"\a The simulation could not be postponed."},
                     {reason, {" No postponed simulation was saved; one saved earlier under this number is",
                               " kept as it was. The simulation goes on: you can postpone it again or let",
                               " it finish and write its report."}},
                     "                     Press any key to continue"});
  WaitForAnyKey();
}

}  // namespace

bool SaveShowingProgress(const std::string& path) {
  ShowSavingLine();
  const SaveResult result = SavePostponed(path);
  if (!result.saved) ShowSaveRefused(result.reason);
  return result.saved;
}

std::string AskPostponeNumber() {
  for (;;) {
    const std::string number = ReadPostponeNumber();
    if (number.empty()) return "";
    const std::string path = sim.postponeDir + "POSTPONE." + number;
    if (!FileExists(path) || ConfirmOverwrite(number)) return path;
  }
}

bool ConfirmPostpone(std::string& path) {
  WriteLines(6);
  TextColor(kLightGreen);
  WriteLn("             Are you sure you want to postpone the simulation?");
  WriteLn();
  TextColor(kWhite);
  Write("             Press \"");
  TextColor(kLightRed);
  Write("Y");
  TextColor(kWhite);
  Write("\" to postpone, \"");
  TextColor(kLightRed);
  Write("N");
  TextColor(kWhite);
  Write("\" to continue");

  std::string chosen;
  if (ReadYesNo() == 'Y') chosen = AskPostponeNumber();
  if (chosen.empty()) {
    ShowRunningScreen();
    return false;
  }
  if (CanCreate(chosen)) {
    path = chosen;
    return true;
  }
  ShowPostponeDirMissing(PostponeDirectoryOf(chosen));
  // An earlier postponed simulation in the current directory is replaced only when the user says so.
  if (FileExists("POSTPONE.000") && !ConfirmOverwrite("000")) {
    ShowRunningScreen();
    return false;
  }
  path = "POSTPONE.000";
  return true;
}
