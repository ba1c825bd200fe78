/*
 * Turns the names in the settings record into the card values, true count type and ace adjustment
 * held in sim. ReadCountingSystem cleans the lines of the counts file one by one, and the first
 * that begins with the system's name goes to TakeSystemLine, which parses it from left to right
 * and stores values as it goes. A fault ends in one of the Stop functions, which show a message,
 * wait for a key and end the program, so the code after a check can rely on it having passed.
 */
#include "config/counting_system.h"

#include <cerrno>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "platform/process.h"

namespace {

// Changes only a to z, whatever the locale; other bytes pass through as they are.
std::string UpperCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return text;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

void EmptyLines(int n) {
  for (int i = 0; i < n; ++i) WriteLn();
}

// Must not return: the parser carries on after its checks as if the fault could not be there.
[[noreturn]] void PressKeyAndEnd(const char* prompt) {
  TextColor(kWhite);
  WriteLn(prompt);
  WaitForAnyKey();
  EndProgram(1);
}

void WriteErrorHeader(Byte colour, int lineNumber) {
  TextColor(colour);
  WriteLn("\a   Error in file " + std::string(kCountsFileName) + ", line " + std::to_string(lineNumber));
}

// The I/O result code of a failed open, in the codes of the front end's system where they exist.
int OpenResultCode(int error) {
  // A missing file gives 2 and a directory in its place gives 5; an errno without a case is shown
  // unchanged.
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    default: return error;
  }
}

[[noreturn]] void StopOpenError(int code) {
  ClrScr();
  EmptyLines(2);
  TextColor(kRed);
  WriteLn("\a   DOS Error when opening the file " + std::string(kCountsFileName) + ", code: " + std::to_string(code));
  EmptyLines(2);
  PressKeyAndEnd("                     Press any key");
}

[[noreturn]] void StopExpected(char expected, int lineNumber) {
  ClrScr();
  EmptyLines(2);
  WriteErrorHeader(kLightRed, lineNumber);
  WriteLn();
  TextColor(kYellow);
  WriteLn(std::string("   \"") + expected + "\" expected");
  EmptyLines(2);
  PressKeyAndEnd("               Press any key");
}

[[noreturn]] void StopConversionColumn(int lineNumber) {
  WriteErrorHeader(kLightRed, lineNumber);
  WriteLn();
  TextColor(kYellow);
  WriteLn("   You must specify the true count conversion type under the");
  WriteLn("   TC Conversion column.");
  WriteLn();
  WriteLn("   Type 0 for no true count conversion (unbalanced counts),");
  WriteLn("   Type 1 if you want to divide by the number of decks remaining");
  WriteLn("   Type 2 if you want to divide by the number of half decks remaining");
  EmptyLines(3);
  PressKeyAndEnd("                   Press any key");
}

[[noreturn]] void StopNoConversion(int lineNumber) {
  WriteErrorHeader(kRed, lineNumber);
  WriteLn();
  TextColor(kYellow);
  WriteLn("   If you do not do true count conversion, you cannot use");
  WriteLn("   ace side count for betting purposes");
  EmptyLines(2);
  PressKeyAndEnd("               Press any key");
}

[[noreturn]] void StopAceSign(int lineNumber) {
  WriteErrorHeader(kLightRed, lineNumber);
  WriteLn();
  TextColor(kYellow);
  WriteLn("   The betting value of an ace is always negative");
  EmptyLines(3);
  PressKeyAndEnd("                Press any key");
}

[[noreturn]] void StopNotFound() {
  const std::string file = kCountsFileName;
  ClrScr();
  EmptyLines(2);
  WriteLn("\a  Your counting system is not specified in the file " + file + ".");
  WriteLn();
  WriteLn("  Please correct the settings in the Configuration\xB3Player's strategy menu.");
  // The literal is split after \xB3 because the E of "Edit" is a hex digit and would be read as
  // part of the escape.
  WriteLn("  You can also edit the file " + file + " -- choose Views\xB3" "Edit Counts menu.");
  EmptyLines(4);
  WriteLn("                        Press any key to continue");
  WaitForAnyKey();
  EndProgram(1);
}

// Tabs and codes of 170 and more become blanks; leading blanks go; letters are upper-cased.
std::string CleanLine(std::string line) {
  for (char& ch : line) {
    // Where char is signed, codes from 128 up are negative and would never pass the test against
    // 170 without this conversion.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == 9 || c >= 170) ch = ' ';
  }
  const auto first = line.find_first_not_of(' ');
  return UpperCase(first == std::string::npos ? std::string() : line.substr(first));
}

// Lets the columns be spaced freely, but also joins them: "1 -2" after the values arrives as
// "1-2", which is why the conversion type is limited to one digit.
std::string WithoutBlanks(const std::string& text) {
  std::string result;
  for (char ch : text)
    if (ch != ' ') result += ch;
  return result;
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The found system's line after its name: "(" ten values ")", the conversion column, the ace column.
void TakeSystemLine(const std::string& rest, int lineNumber) {
  const std::string trimmed = TrimBlanks(rest);
  if (trimmed.empty() || trimmed[0] != '(') StopExpected('(', lineNumber);
  const std::string s = WithoutBlanks(trimmed);
  std::size_t p = 0;  // at the "(" or the "," before the next value
  // Value 11 is the ace. Each turn steps over the delimiter, takes a run of digits and minus
  // signs, and stops on the next delimiter without consuming it. In "(1,1,1,1,1,0,0,0,-1,-1)10"
  // the first turn takes the 1 between "(" and ",", and the last takes -1 and needs ")" instead of
  // a comma.
  for (int v = 2; v <= 11; ++v) {
    ++p;
    const std::size_t start = p;
    while (p < s.size() && (s[p] == '-' || IsDigit(s[p]))) ++p;
    const char expected = v < 11 ? ',' : ')';
    if (p >= s.size() || s[p] != expected) StopExpected(expected, lineNumber);
    sim.countValues[v] = ShortInt(IntegerFromText(s.substr(start, p - start)));
  }
  std::string column = s.substr(p + 1);
  // The type digit may be followed by nothing, by 0 or by a character that is not a digit. So "10"
  // is type 1 with no ace value and "1-2" is type 1 with an ace value, while "12" is refused.
  const bool oneDigit = !column.empty() && IsDigit(column[0]) &&
                        (column.size() == 1 || column[1] < '1' || column[1] > '9');
  if (!oneDigit) StopConversionColumn(lineNumber);
  sim.tcType = Byte(column[0] - '0');
  column.erase(0, 1);
  const bool noAce = column.empty() || column == "0";
  // Tested before the sign, so an ace value under type 0 gets this message even when it lacks the
  // minus.
  if (sim.tcType == 0 && !noAce) StopNoConversion(lineNumber);
  if (noAce) {
    sim.aceAdjust = 0;
    return;
  }
  if (column[0] != '-') StopAceSign(lineNumber);
  // Stored without its sign: "-2" gives 2.
  sim.aceAdjust = ShortInt(IntegerFromText(column.substr(1)));
}

}  // namespace

void ReadCountingSystem() {
  // A reference, so the upper-cased name is also left in the settings record. The loop is held to
  // the capacity as well, in case the stored length is larger.
  ShortString<8>& table = settingsRecord.tableName;
  for (int i = 0; i < table.length && i < table.capacity; ++i)
    if (table.chars[i] >= 'a' && table.chars[i] <= 'z') table.chars[i] = char(table.chars[i] - 'a' + 'A');
  sim.tableName = table.Text();
  sim.usePlayingTable = sim.tableName != "BASIC";
  sim.systemName = UpperCase(settingsRecord.systemName.Text());

  // This case returns before the counts file is opened, so basic strategy runs without one. The
  // test has to precede the change of systemName to its display form.
  if (sim.systemName == "BASIC") {
    for (int v = 2; v <= 11; ++v) sim.countValues[v] = 0;
    sim.insuranceIndex = 99;
    sim.systemName = "basic strategy";
    sim.aceAdjust = 0;
    return;
  }

  // Cleared so that a code left by an earlier call is not reported as the reason for a failed
  // open.
  errno = 0;
  const auto lines = ReadTextLines(kCountsFileName, 255);
  if (!lines) StopOpenError(OpenResultCode(errno));
  const std::string& name = sim.systemName;
  int lineNumber = 0;
  for (const std::string& raw : *lines) {
    // Counted before any line is skipped, so messages give the line's position in the file,
    // starting from 1.
    ++lineNumber;
    const std::string line = CleanLine(raw);
    if (line.compare(0, name.size(), name) != 0) continue;
    TakeSystemLine(line.substr(name.size()), lineNumber);
    return;
  }
  StopNotFound();
}
