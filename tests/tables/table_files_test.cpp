// Compiled table files: one signed byte per entry, the entries' separators, variables and values.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/files.h"
#include "support/test_support.h"
#include "tables/tables_compiler.h"
#include "tables/tables_helpers.h"

namespace {

// Turns the chars into values from 0 to 255, so an entry of -5 is compared as 251 and one of -99
// as 157.
std::vector<std::uint8_t> Bytes(const TempDir& dir, const std::string& name) {
  const std::string text = dir.Read(name);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

TEST(WriteTableFile, OneSignedBytePerEntry) {
  TempDir dir;
  struct Case {
    std::string source;
    std::vector<std::uint8_t> bytes;
  };
  // A comma before the closing bracket adds no entry, and $ marks a hexadecimal number, so $10 is
  // 16. A // comment ends with its line: in the fifth case it takes away the 3 and its comma, and
  // the comma before the 4 comes from the next line.
  const std::vector<Case> cases = {
      {"DEFTBL SHT ( 17 , 17 , 18 , 18 , 18 , 18 , 99 , 99 , 99 , 99 )", {17, 17, 18, 18, 18, 18, 99, 99, 99, 99}},
      {"DEFTBL SHT ( -5 , -99 , $10 )", {251, 157, 16}},
      {"DEFTBL SHT ( )", {}},
      {"DEFTBL SHT ( 1 , 2 , )", {1, 2}},
      {"deftbl sht(1,2 // 3,\n,4)", {1, 2, 4}},
      {"X = 3; DEFTBL SHT ( X , 1 , X )", {3, 1, 3}},
  };
  for (const auto& c : cases) {
    SetSource(c.source);
    CompileTables();
    EXPECT_EQ(Bytes(dir, "SHT.$tb"), c.bytes) << c.source;
    EXPECT_EQ(definedTables, "SHT");
  }
}

TEST(WriteTableFile, EntryErrors) {
  TempDir dir;
  const std::string sht = "   Error in table definition: SHT";
  struct Case {
    std::string source;
    std::vector<std::string> lines;
  };
  // Positions count entries from 1: "1 2" lacks the comma after entry 1, and in "1 , , 2" the
  // second comma stands where entry 2 should. A comma in place of the first entry is reported as a
  // bad value instead. X must have its value before the table uses it, and the playing variable
  // INSURANCE is not known here.
  const std::vector<Case> cases = {
      {"DEFTBL SHT ( 1 2 )", {"", "  Error in table definition: SHT", "   \",\" on position: 1"}},
      {"DEFTBL SHT ( 1 , , 2 )", {"", "  Error in table definition: SHT", "   \",\" on position: 2"}},
      {"DEFTBL SHT ( X ) X = 3;", {"", sht, "   Variable X              does not exist"}},
      {"DEFTBL SHT ( INSURANCE )", {"", sht, "   Variable INSURANCE      does not exist"}},
      {"DEFTBL SHT ( 100 )", {"", sht, "   Variable: 100 is not within the interval ", "   -99 .. 99"}},
      {"DEFTBL SHT ( 1 , -100 )", {"", sht, "   Variable: -100 is not within the interval ", "   -99 .. 99"}},
      {"DEFTBL SHT ( 1000 )", {"", sht, "   Variable: 1000 is not within the interval ", "   -99 .. 99"}},
      {"DEFTBL SHT ( 12X )", {"", sht, "   Non-number value: 12X"}},
      {"DEFTBL SHT ( 1.5 )", {"", sht, "   Non-number value: 1.5"}},
      {"DEFTBL SHT ( , )", {"", sht, "   Non-number value: ,"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CompileStop(c.source), c.lines) << c.source;
}

TEST(WriteTableFile, ATableDefinedInBothBranchesGetsTheSelectedOne) {
  TempDir dir;
  for (bool a : {true, false}) {
    // If the branch not selected were written too, the later HHT ( 3 ) would replace the 1 and 2
    // when A is true.
    SetSource("IF ( A ) DEFTBL HHT ( 1 , 2 ) ELSE DEFTBL HHT ( 3 ) ENDIF", {{"A", a}});
    CompileTables();
    EXPECT_EQ(Bytes(dir, "HHT.$tb"), a ? (std::vector<std::uint8_t>{1, 2}) : (std::vector<std::uint8_t>{3}));
  }
}

TEST(WriteTableFile, ALaterDefinitionRewritesTheFile) {
  TempDir dir;
  // The second definition is shorter, so a file that was not cut to its new length would read 8,
  // 6, 7.
  SetSource("DEFTBL E10ST ( 5 , 6 , 7 ) DEFTBL E10ST ( 8 )");
  CompileTables();
  EXPECT_EQ(Bytes(dir, "E10ST.$tb"), (std::vector<std::uint8_t>{8}));
  EXPECT_EQ(definedTables, "E10ST");
}

TEST(WriteTableFile, AFileThatCannotBeCreatedStops) {
  TempDir dir;
  ASSERT_EQ(mkdir("SPT.$tb", 0755), 0);  // a directory in the file's place
  EXPECT_EQ(CompileStop("DEFTBL SPT ( 1 )"), (std::vector<std::string>{"   DOS error when creating file: SPT.$tb"}));
}
