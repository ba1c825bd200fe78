// Start-up of the playing tables. The ini file names the playing-tables file and sets the logical
// variables of its conditions; it is a one-shot hand-over, deleted once read. The playing-tables file
// is condensed into one text of upper-case words between single blanks, then compiled.
#include "tables/ini_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "console/console.h"
#include "console/keyboard.h"
#include "platform/files.h"
#include "platform/process.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"

std::string scrFile;

namespace {

const std::string kBell = "\a";

// ---- Text rules shared by the ini lines and the source lines -------------------------------------

void UpperCase(std::string& text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
}

std::string Trim(const std::string& text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// Puts blanks around "(", ")", "," and "=", makes runs of blanks single blanks and trims the ends.
std::string SpaceOut(const std::string& text) {
  std::string spaced;
  for (char ch : text) {
    if (ch == '(' || ch == ')' || ch == ',' || ch == '=') {
      spaced += ' ';
      spaced += ch;
      spaced += ' ';
    } else {
      spaced += ch;
    }
  }
  std::string single;
  for (char ch : spaced)
    if (ch != ' ' || (!single.empty() && single.back() != ' ')) single += ch;
  return Trim(single);
}

// The DOS error code nearest to a failed open.
int DosErrorCode(int error) {
  switch (error) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE: return 4;
    case EACCES:
    case EPERM: return 5;
    default: return error;
  }
}

// 0 when the file can be opened for reading, otherwise its DOS error code.
int OpenErrorCode(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return DosErrorCode(errno);
  std::fclose(f);
  return 0;
}

// Why a file that opened could not be read.
std::string ReadFailure(const std::string& path) {
  const std::string reason = ReadProblem(path);
  return reason.empty() ? "a read error" : reason;
}

// ---- The ini file ---------------------------------------------------------------------------------

[[noreturn]] void StopMissingEquals(int n, const std::string& asRead) {
  StopWithLines({"", kBell + "   chyba v ini-souboru na radku " + std::to_string(n), "   radek: " + asRead,
                 "   ocekavam znak = "});
}

// One line of the ini file; sets scrFile or a logical variable, or stops. Returns whether it named
// the playing-tables file.
bool ProcessIniLine(const std::string& asRead, int n) {
  const std::size_t start = asRead.find_first_not_of(' ');
  std::string line = start == std::string::npos ? "" : asRead.substr(start);
  if (!line.empty() && line[0] == ';') return false;
  UpperCase(line);
  line = SpaceOut(line);
  if (line.empty())
    StopWithLines({kBell + "Error in ini-file, line " + std::to_string(n),
                   "a variable or key word expected, wordSCRFILE"});

  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos) StopMissingEquals(n, asRead);  // a single word: no "=" and no value
  const std::string name = line.substr(0, blank);
  const std::string valuePart = line.substr(blank + 1);
  if (name == "SCRFILE") {
    scrFile = valuePart.size() > 2 ? valuePart.substr(2, 80) : "";
    return true;
  }
  if (valuePart[0] != '=') StopMissingEquals(n, asRead);
  const std::string value = valuePart.size() > 2 ? valuePart.substr(2) : "";
  if (value != "TRUE" && value != "FALSE")
    StopWithLines({"", kBell + "   chyba v ini-souboru na radku: " + std::to_string(n), "   radek: " + asRead,
                   "   ocekavam TRUE nebo FALSE"});
  SetVariable(tablesContext.logicalVariables, name, value == "TRUE" ? 1 : 0);
  return false;
}

// ---- The playing-tables file ----------------------------------------------------------------------

void ReadPlayingTablesFile() {
  const std::string path = ResolvePath(scrFile);
  if (const int code = OpenErrorCode(path))
    StopWithLines({"", kBell + "   DOS error when opening table file: " + scrFile + " code: " + std::to_string(code)});
  const auto lines = ReadTextLines(path, SIZE_MAX);
  if (!lines)
    StopWithLines({"", kBell + "   DOS error when reading table file: " + scrFile + " code: 100"});
  CondenseSource(*lines);
}

}  // namespace

void CondenseSource(const std::vector<std::string>& lines) {
  int n = 0;
  for (std::string line : lines) {
    ++n;
    for (char& ch : line)
      if (ch == '\t' || static_cast<unsigned char>(ch) >= 170) ch = ' ';
    line = Trim(line);
    if (line.empty()) continue;
    if (line.size() > 255)
      StopWithLines({"", kBell + "   Line " + std::to_string(n) + " is too long, max = 255"});
    UpperCase(line);
    const std::size_t comment = line.find("//");
    if (comment == 0) continue;
    if (comment != std::string::npos) line.erase(comment);
    line = SpaceOut(line) + ' ';
    for (char ch : line) {
      if (tablesContext.sourceLength == kSourceCapacity)
        StopWithLines({"", kBell + "   Line " + std::to_string(n) + " is too long, max = 65535"});
      tablesContext.sourceText[tablesContext.sourceLength] = ch;
      ++tablesContext.sourceLength;
    }
  }
}

bool ReadIniFile(const std::string& iniName) {
  ResetTablesContext();
  scrFile.clear();
  const std::string path = ResolvePath(iniName);
  if (const int code = OpenErrorCode(path))
    StopWithLines({"", kBell + "DOS error when opening ini-file: " + iniName + " code: " + std::to_string(code)});
  const auto lines = ReadTextLines(path);
  // A file that opens but cannot be read (a directory, an I/O error) is said as such, and kept.
  if (!lines)
    StopWithLines({"", kBell + "   The ini file " + iniName + " cannot be read: " + ReadFailure(path) + ".",
                   "   It must be a readable text file naming the playing tables in a line SCRFILE = file name"});
  bool haveScrFile = false;
  int n = 0;
  for (const auto& line : *lines)
    if (ProcessIniLine(line, ++n)) haveScrFile = true;
  DeleteFile(path);
  if (!haveScrFile)
    StopWithLines({"", kBell + "   Error in ini-file " + iniName + ": the key word SCRFILE is missing",
                   "   The ini file must name the playing tables file in a line SCRFILE = file name"});
  ReadPlayingTablesFile();
  return true;
}

std::string CheckTablesDefined(const std::string& tables) {
  const struct {
    const char* name;
    const char* longName;
  } mandatory[] = {{"HHT", "Hard hitting table"},
                   {"HDT", "Hard doubling table"},
                   {"SHT", "Soft hitting table"},
                   {"SDT", "Soft doubling table"},
                   {"SPT", "Splitting table"}};
  std::string missing;
  for (const auto& m : mandatory)
    if (tables.find(m.name) == std::string::npos) missing = m.longName;
  estDefined = tables.find("EST") != std::string::npos;
  lstDefined = tables.find("LST") != std::string::npos;
  e10stDefined = tables.find("E10ST") != std::string::npos;
  return missing;
}

void PressAnyKeyAndStop() {
  WriteLn();
  WriteLn();
  WriteLn();
  WriteLn("            Press any key to continue");
  WaitForAnyKey();
  TextBackground(kBlack);
  TextColor(kWhite);
  EndProgram(1);
}

void CheckCommandLine() {
  if (ParamCount() >= 3 && ParamStr(1) == "KVT_SC.INI") return;
  TextBackground(kBlue);
  TextColor(kWhite);
  WriteLn("\a Tarvolen");
  WriteLn();
  WriteLn(" To run KVT, type \"KVT\" at the DOS prompt");
  WriteLn();
  Write("      Press any key to continue");
  WaitForAnyKey();
  EndProgram(1);
}

void InitPlayingTables() {
  NormVideo();
  TextBackground(kBlue);
  TextColor(kWhite);
  CheckCommandLine();
  ClrScr();
  if (ParamCount() >= 4) return;
  SetPredefinedPlayingVariables();
  estDefined = lstDefined = e10stDefined = false;
  ReadIniFile(ParamStr(1));
  CompileTables();
  const std::string missing = CheckTablesDefined(definedTables);
  if (!missing.empty())
    StopWithLines({"", "", "", kBell + "    Error in playing tables file.", "", "    Definition of " + missing + " is missing"});
  ReleaseTablesContext();
}
