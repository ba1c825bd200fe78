// Writing a compiled table file: the entries of a definition, names of table variables or integers
// -99..99, each written as one signed byte in the order of the entries.
#include "tables/table_files.h"

#include <cstdio>
#include <vector>

#include "platform/files.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"

namespace {

const std::string kBell = "\a";

// Closes the file on every way out, also when an entry stops the program.
struct TableFile {
  std::FILE* file = nullptr;
  ~TableFile() {
    if (file != nullptr) std::fclose(file);
  }
};

[[noreturn]] void StopInDefinition(const std::string& name, const std::string& detail) {
  StopWithLines({"", kBell + "   Error in table definition: " + name, detail});
}

// The value of one entry: a table variable assigned earlier, or an integer -99..99.
ShortInt EntryValue(const std::string& name, const std::string& entry) {
  if (IsName(entry)) {
    const LogicalVariable* v = FindVariable(tablesContext.tableVariables, entry);
    if (v == nullptr) StopInDefinition(name, "   Variable " + PlayingVariableName(entry) + " does not exist");
    return v->value;
  }
  long value = 0;
  if (!TextToInteger(entry, value)) StopInDefinition(name, "   Non-number value: " + entry);
  if (value < -99 || value > 99) {
    StopWithLines({"", kBell + "   Error in table definition: " + name,
                   "   Variable: " + entry + " is not within the interval ", "   -99 .. 99"});
  }
  return ShortInt(value);
}

// The table files this run has created, so that an early end does not leave them behind.
std::vector<std::string> createdTableFiles;

}  // namespace

void RemoveCreatedTableFiles() {
  for (const std::string& name : createdTableFiles) DeleteFile(name);
  createdTableFiles.clear();
}

std::string TableFileName(const std::string& tableName) { return tableName.substr(0, 8) + ".$tb"; }

void WriteTableFile(const std::string& tableName, int first, int last) {
  const std::string name = tableName.substr(0, 8);
  const std::string fileName = TableFileName(name);
  TableFile out;
  out.file = std::fopen(ResolvePath(fileName).c_str(), "wb");
  if (out.file == nullptr) StopWithLines({kBell + "   DOS error when creating file: " + fileName});
  createdTableFiles.push_back(fileName);

  int n = 0;
  int p = first;
  while (p <= last) {
    const std::string entry = WordAt(p);
    ++n;
    const int entryEnd = p + static_cast<int>(entry.size()) - 1;
    const char after = SourceAt(entryEnd + 2);
    if (after != ',' && after != ')')
      StopWithLines({"", kBell + "  Error in table definition: " + name,
                     "   \",\" on position: " + std::to_string(n)});
    p = entryEnd + 4;
    const ShortInt value = EntryValue(name, entry);
    if (std::fputc(static_cast<unsigned char>(value), out.file) == EOF)
      StopWithLines({kBell + "   DOS error when writing file: " + fileName});
  }
  const int closed = std::fclose(out.file);
  out.file = nullptr;
  if (closed != 0) StopWithLines({kBell + "   DOS error when writing file: " + fileName});
}
