// The one-pass compiler of the playing-tables language. It works on positions of the condensed text:
// words are found by searching for the next blank, the ELSE and ENDIF of an IF by counting nested IF
// and ENDIF words; only the branch a condition selects is compiled.
#include "tables/tables_compiler.h"

#include <cctype>

#include "console/console.h"
#include "tables/conditions.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/table_files.h"

TablesContext tablesContext;
std::string errorContext;
std::string definedTables;

namespace {

const char kBell[] = "\a";

std::string ErrorInString() { return "   Error in string:  " + errorContext; }

}  // namespace

// ---- Context, variable lists and text helpers ------------------------------------------------------

void ResetTablesContext() {
  tablesContext.sourceText.assign(kSourceCapacity, ' ');
  tablesContext.sourceLength = 0;
  tablesContext.logicalVariables = {{"#HEAD", 1}};
  tablesContext.tableVariables = {{"#HEAD", 0}};
  errorContext.clear();
  definedTables.clear();
}

void ReleaseTablesContext() {
  tablesContext.sourceText = std::string();
  tablesContext.sourceLength = 0;
  tablesContext.logicalVariables.clear();
  tablesContext.tableVariables.clear();
}

LogicalVariable* FindVariable(VariableList& list, const std::string& name) {
  const std::string key = name.substr(0, 9);
  for (auto& v : list)
    if (v.name == key) return &v;
  return nullptr;
}

void SetVariable(VariableList& list, const std::string& name, ShortInt value) {
  if (LogicalVariable* v = FindVariable(list, name)) {
    v->value = value;
    return;
  }
  list.push_back({name.substr(0, 9), value});
}

char SourceAt(int p) {
  if (p < 1 || p > static_cast<int>(tablesContext.sourceText.size())) return ' ';
  return tablesContext.sourceText[static_cast<std::size_t>(p - 1)];
}

std::string SourcePiece(int first, int last) {
  if (last < first || last - first + 1 > kMaxPiece)
    StopWithLines({"", std::string(kBell) + "   String too long", ErrorInString()});
  std::string piece;
  for (int p = first; p <= last; ++p) piece += SourceAt(p);
  return piece;
}

std::string SourceCopy(int p, int count) {
  std::string copy;
  for (int i = p; i < p + count && i <= kSourceCapacity; ++i) copy += SourceAt(i);
  return copy;
}

int FindChar(char ch, int p) {
  for (int i = p < 1 ? 1 : p; i <= tablesContext.sourceLength; ++i)
    if (SourceAt(i) == ch) return i;
  return 0;
}

std::string WordAt(int p) { return SourcePiece(p, FindChar(' ', p) - 1); }

bool IsName(const std::string& word) {
  const std::string head = word.substr(0, 9);
  static const char* const reserved[] = {"IF", "ELSE", "ENDIF", "NOT", "AND", "OR", "TRUE", "FALSE"};
  for (const char* r : reserved)
    if (head == r) return false;
  if (head.empty() || std::isdigit(static_cast<unsigned char>(head[0]))) return false;
  for (char ch : head) {
    const bool letter = ch >= 'A' && ch <= 'Z';
    const bool digit = ch >= '0' && ch <= '9';
    if (!letter && !digit && ch != '_') return false;
  }
  return true;
}

bool TextToInteger(const std::string& text, long& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    int digit;
    if (ch >= '0' && ch <= '9') {
      digit = ch - '0';
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = ch - 'A' + 10;
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = ch - 'a' + 10;
    } else {
      return false;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > 2147483648LL) return false;  // beyond a 32-bit integer: no number
  }
  if (!negative && magnitude > 2147483647LL) return false;
  value = static_cast<long>(negative ? -magnitude : magnitude);
  return true;
}

void StopWithLines(const std::vector<std::string>& lines) {
  for (const auto& line : lines) WriteLn(line);
  PressAnyKeyAndStop();
}

namespace {

// ---- Statements ----------------------------------------------------------------------------------

[[noreturn]] void StopInPlayingTables(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"", std::string(kBell) + "   Error in playing tables file."};
  lines.insert(lines.end(), body.begin(), body.end());
  StopWithLines(lines);
}

[[noreturn]] void StopUnexpectedEnd(const std::string& expected) {
  StopInPlayingTables({"   Unexpected end of file!  Expected: " + expected, ErrorInString()});
}

// The value text of an assignment as a number -99..99, or the program stops.
ShortInt AssignedValue(const std::string& name, const std::string& valueText) {
  long value = 0;
  if (!TextToInteger(valueText, value))
    StopInPlayingTables(
        {"   Variable " + name + " is assigned a non-integer value: " + valueText, ErrorInString()});
  if (value < -99 || value > 99)
    StopInPlayingTables({"   The value " + valueText + " assigned to variable " + name +
                             " is not within the interval ",
                         "   -99 .. 99"});
  return ShortInt(value);
}

// Stores an executed assignment: the playing-variable list keeps the order of first assignment.
void StorePlayingVariable(const std::string& name, ShortInt value) {
  if (PlayingVariable* v = FindPlayingVariable(name)) {
    v->value = value;
  } else {
    playingVariables.push_back({PlayingVariableName(name), value});
  }
  SetVariable(tablesContext.tableVariables, name, value);
}

// name = value; with p at the name. Returns the position of the next statement.
int CompileAssignment(int p, int last, const std::string& word) {
  // The name is the word's first 14 characters; a longer word leaves its rest where "=" must stand.
  const std::string name = word.substr(0, 14);
  p += static_cast<int>(name.size()) + 1;
  if (p > last) StopUnexpectedEnd("=");
  if (SourceAt(p) != '=')
    StopInPlayingTables({"", "   \"=\" expected", std::string("   Found: ") + SourceAt(p), ErrorInString()});
  p += 2;
  const int semicolon = FindChar(';', p);
  if (semicolon == 0)
    StopInPlayingTables({"", "   Semicolon missing after value assignment.", ErrorInString()});
  const std::string valueText = SourcePiece(p, semicolon - 1);
  StorePlayingVariable(name, AssignedValue(name, valueText));
  return semicolon + 2;
}

bool IsTableName(const std::string& word) {
  static const char* const names[] = {"HHT", "HDT", "SHT", "SDT", "SPT", "EST", "LST", "E10ST"};
  for (const char* n : names)
    if (word == n) return true;
  return false;
}

// DEFTBL name ( entries ) with p at DEFTBL. Returns the position of the next statement.
int CompileTableDefinition(int p) {
  p += 7;
  errorContext = SourceCopy(p, 21);
  const std::string name = WordAt(p);
  if (!IsTableName(name)) StopInPlayingTables({"", "   Invalid table definition: " + name});
  p += static_cast<int>(name.size()) + 1;
  if (SourceAt(p) != '(')
    StopInPlayingTables({"", "   Missing \"(\" after table definition: " + name});
  const int close = FindChar(')', p);
  if (close == 0)
    StopInPlayingTables({"", "   Missing \")\" at the end of table definition: " + name});
  // Each name once: the mandatory-table check only asks whether a table was defined.
  if (definedTables.find(name) == std::string::npos) definedTables += name;
  WriteTableFile(name, p + 2, close - 2);
  return close + 2;
}

bool WordIs(int p, const char* word) {
  int i = 0;
  for (; word[i] != '\0'; ++i)
    if (SourceAt(p + i) != word[i]) return false;
  return SourceAt(p + i) == ' ';
}

// The word scan of an IF: the position of the sought word at nesting level 0 from the word after the
// IF at p, or 0. Nested IF words add a level and ENDIF words take one away.
int FindIfWord(int p, int last, const char* sought) {
  int level = 0;
  int q = p + 3;
  while (q < last) {
    if (level == 0 && WordIs(q, sought)) return q;
    if (WordIs(q, "IF")) ++level;
    if (WordIs(q, "ENDIF")) --level;
    const int blank = FindChar(' ', q);
    if (blank == 0) return 0;
    q = blank + 1;
  }
  return 0;
}

// The ")" that closes the "(" at open, scanning up to last, or 0.
int MatchingParenthesis(int open, int last) {
  int depth = 0;
  for (int q = open; q <= last; ++q) {
    if (SourceAt(q) == '(') ++depth;
    if (SourceAt(q) == ')' && --depth == 0) return q;
  }
  return 0;
}

// IF ( condition ) statements [ELSE statements] ENDIF with p at IF. Returns the position after ENDIF.
int CompileConditional(int p, int last) {
  int elsePos = FindIfWord(p, last, "ELSE");
  const int endifPos = FindIfWord(p, last, "ENDIF");
  if (elsePos > endifPos) elsePos = 0;
  if (endifPos == 0)
    StopWithLines({"", std::string(kBell) + "   Error encountered when reading playing tables file.", "",
                   "   \"ENDIF\" is missing", "   Condition string:  " + errorContext});
  const int open = p + 3;
  if (SourceAt(open) != '(')
    StopWithLines({"", std::string(kBell) + "   Error encountered when reading playing tables file.", "",
                   "   After \"IF\" an expression in parenthesis is expected.",
                   "   Error in string: " + errorContext});
  const int close = MatchingParenthesis(open, last);
  const bool condition = close == 0 ? EvaluateCondition(open + 1, open) : EvaluateCondition(open + 1, close - 1);
  p = close + 2;
  if (p > last) StopUnexpectedEnd("ENDIF");
  if (elsePos != 0) {
    if (condition)
      CompileBlock(p, elsePos - 2);
    else
      CompileBlock(elsePos + 5, endifPos - 2);
  } else if (condition) {
    CompileBlock(p, endifPos - 2);
  }
  return endifPos + 6;
}

}  // namespace

void CompileBlock(int first, int last) {
  int p = first;
  while (p <= last) {
    const std::string word = WordAt(p);
    errorContext = SourceCopy(p, 41) + "...";
    if (word == "IF") {
      p = CompileConditional(p, last);
    } else if (word == "DEFTBL") {
      p = CompileTableDefinition(p);
    } else if (IsName(word)) {
      p = CompileAssignment(p, last, word);
    } else {
      StopInPlayingTables(
          {"", "   \"IF\" or variable name expected", "   Found: " + word.substr(0, 14), ErrorInString()});
    }
  }
}

void CompileTables() { CompileBlock(1, tablesContext.sourceLength); }
