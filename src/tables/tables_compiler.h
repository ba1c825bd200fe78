// The playing-tables compiler: the condensed source text, the logical and table variables, and the
// one-pass interpreter that executes assignments, table definitions and IF blocks over positions.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

inline constexpr int kSourceCapacity = 65535;  // characters of the condensed text
inline constexpr int kMaxPiece = 255;          // longest piece of text taken for a message or a test

// A record of the logical-variable list (boolean values) and of the table-variable list (-99..99).
struct LogicalVariable {
  std::string name;  // at most 9 characters
  ShortInt value = 0;
};
using VariableList = std::vector<LogicalVariable>;

struct TablesContext {
  std::string sourceText;  // kSourceCapacity blanks once allocated; position p is sourceText[p - 1]
  Word sourceLength = 0;
  VariableList logicalVariables;  // set by the ini file, head "#HEAD" (TRUE)
  VariableList tableVariables;    // assigned by the playing-tables file, head "#HEAD" (FALSE)
};

extern TablesContext tablesContext;
extern std::string errorContext;   // excerpt of the statement being compiled, shown by most errors
extern std::string definedTables;  // names of the tables whose definition was executed

// Empties the context: a fresh blank text and the two lists holding their head records only.
void ResetTablesContext();
// Drops the text and the lists once compiling is over.
void ReleaseTablesContext();

// Variable lists: names are significant to their first 9 characters.
LogicalVariable* FindVariable(VariableList& list, const std::string& name);
void SetVariable(VariableList& list, const std::string& name, ShortInt value);

// The character at position p of the condensed text; a blank outside 1..kSourceCapacity.
char SourceAt(int p);
// The text from first to last; stops with "String too long" when it is longer than 255 characters
// or ends before it begins.
std::string SourcePiece(int first, int last);
// Up to count characters beginning at p (blanks beyond the text in use, nothing beyond the buffer).
std::string SourceCopy(int p, int count);
// Position of the first ch at or after p up to sourceLength, or 0.
int FindChar(char ch, int p);
// The word at p: the text up to the character before the next blank.
std::string WordAt(int p);

// Identifier rules: the first 9 characters are letters, digits or "_", the first is no digit, and
// they are not a reserved word.
bool IsName(const std::string& word);
// The standard integer conversion: optional leading blanks, optional sign, decimal digits or "$"
// and hexadecimal digits, nothing after them. False when the text is no integer.
bool TextToInteger(const std::string& text, long& value);

// Writes the lines (each ended by a line end) and stops through PressAnyKeyAndStop.
[[noreturn]] void StopWithLines(const std::vector<std::string>& lines);

void CompileTables();
void CompileBlock(int first, int last);
