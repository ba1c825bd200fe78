// The condensing of the playing-tables file and the compiler's statements, blocks and messages.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_support.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"
#include "tables/tables_helpers.h"

namespace {

const std::string kFile = "   Error in playing tables file.";

// The excerpt a statement at the start of the text shows: 41 characters, blanks after the text, "...".
std::string ContextOf(const std::string& condensed) {
  // Pads short texts, so "X = 5 ; " with its 8 characters is followed by 33 blanks before the
  // dots.
  std::string ctx = condensed.substr(0, 41);
  ctx.resize(41, ' ');
  return "   Error in string:  " + ctx + "...";
}

}  // namespace

TEST(CondenseSource, WordsBetweenSingleBlanksInUpperCase) {
  // Parentheses, commas and "=" gain blanks around them, while a semicolon stays attached:
  // "y=-1;endif" keeps "-1;ENDIF" as one word. The minus sign stays with its number, comments
  // vanish, and the text ends in one blank.
  SetSource("  Deftbl sht(1,2)  // note (not compiled)\n\n\tX=5;\n// a whole comment line\nif(a)y=-1;endif");
  EXPECT_EQ(CondensedText(), "DEFTBL SHT ( 1 , 2 ) X = 5; IF ( A ) Y = -1;ENDIF ");
}

TEST(CondenseSource, TabsAndHighCharactersBecomeBlanks) {
  // The literal is split so that the digit 5 is not read as part of the hex escape. 0xAA leaves
  // only a blank, whereas 0xA9 is kept as a character.
  SetSource("X\t=\xAA" "5;\xA9");
  EXPECT_EQ(CondensedText(), "X = 5;\xA9 ");
}

TEST(CondenseSource, LineOf255AcceptedAnd256Stops) {
  const std::string ok(255, 'A');
  // The limit applies without the outer blanks: this line has 261 characters in all and is
  // accepted.
  SetSource("   " + ok + "   ");
  EXPECT_EQ(CondensedText(), ok + " ");

  FreshEngine();
  ResetTablesContext();
  auto stop = StopOf([&] { CondenseSource({"// first", ok + "A"}); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop), (std::vector<std::string>{"", "   Line 2 is too long, max = 255"}));
}

TEST(CondenseSource, TextBeyond65535CharactersStops) {
  // Each line takes 254 characters and its blank: 257 lines fill the text exactly.
  FreshEngine();
  ResetTablesContext();
  // 257 lines of 254 + 1 characters make 257 * 255 = 65535.
  std::vector<std::string> lines(257, std::string(254, 'A'));
  CondenseSource(lines);
  EXPECT_EQ(tablesContext.sourceLength, 65535);
  ResetTablesContext();
  // The text is already full, so even one letter and its blank do not fit. The message has the
  // wording of the line limit but names the line that overflowed and the limit of the whole text.
  lines.push_back("B");
  auto stop = StopOf([&] { CondenseSource(lines); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop), (std::vector<std::string>{"", "   Line 258 is too long, max = 65535"}));
}

TEST(CompileBlock, AssignmentsStoreValuesInTheListInFirstAssignmentOrder) {
  // A is assigned twice: it keeps its first place in the list and takes the last value, 99. "$"
  // marks hexadecimal and may follow a sign, so $1F is 31 and -$A is -10.
  SetSource("A = 1; B = -99;\nA = 99; C = $1F; D = +7; INSURANCE = 3; E = -$A;");
  CompileTables();
  // Eight predefined records and the five new names A to E; INSURANCE adds none. Stopping here on
  // a wrong size keeps the loop below from indexing past the end.
  ASSERT_EQ(playingVariables.size(), 13u);
  const std::vector<std::pair<std::string, int>> tail = {{"A", 99}, {"B", -99}, {"C", 31}, {"D", 7}, {"E", -10}};
  for (std::size_t i = 0; i < tail.size(); ++i) {
    EXPECT_EQ(playingVariables[8 + i].name, PlayingVariableName(tail[i].first));
    EXPECT_EQ(playingVariables[8 + i].value, tail[i].second) << tail[i].first;
  }
  EXPECT_EQ(playingVariables[0].value, 3);  // the predefined INSURANCE record, not a new one
  ASSERT_NE(FindVariable(tablesContext.tableVariables, "A"), nullptr);
  EXPECT_EQ(FindVariable(tablesContext.tableVariables, "A")->value, 99);
}

TEST(CompileBlock, NamesOf14CharactersAndTableVariablesOf9) {
  SetSource("ABCDEFGHIJKLMN = 4;");
  CompileTables();
  EXPECT_EQ(playingVariables.back().name, "ABCDEFGHIJKLMN");
  EXPECT_EQ(playingVariables.back().value, 4);
  // This name shares only its first nine characters, ABCDEFGHI, with the assigned one, so finding
  // it shows that table variables are told apart by nine characters, while the playing variables
  // keep 14.
  ASSERT_NE(FindVariable(tablesContext.tableVariables, "ABCDEFGHIXYZ"), nullptr);
}

TEST(CompileBlock, StatementErrors) {
  struct Case {
    std::string source;
    std::vector<std::string> lines;
  };
  const std::string tooLong = "   String too long";
  // A value is read as one word with its semicolon attached. "5;Y" is therefore too long a value,
  // and the "5" in "X = 5 ;" is refused although it is a number. The range is checked after
  // conversion, so $64 fails as 100, but the message quotes the value as it was written. Table
  // definition errors show no excerpt of the source.
  const std::vector<Case> cases = {
      {"X = 5;Y = 6;", {"", tooLong, ContextOf("X = 5;Y = 6; ")}},
      {"X = 5 ;", {"", kFile, "   Variable X is assigned a non-integer value: 5 ", ContextOf("X = 5 ; ")}},
      {"X = ;", {"", tooLong, ContextOf("X = ; ")}},
      {"X = 12X;", {"", kFile, "   Variable X is assigned a non-integer value: 12X", ContextOf("X = 12X; ")}},
      {"X = $;", {"", kFile, "   Variable X is assigned a non-integer value: $", ContextOf("X = $; ")}},
      {"X = 100;", {"", kFile, "   The value 100 assigned to variable X is not within the interval ", "   -99 .. 99"}},
      {"X = -100;", {"", kFile, "   The value -100 assigned to variable X is not within the interval ", "   -99 .. 99"}},
      {"X = $64;", {"", kFile, "   The value $64 assigned to variable X is not within the interval ", "   -99 .. 99"}},
      {"X", {"", kFile, "   Unexpected end of file!  Expected: =", ContextOf("X ")}},
      {"X 5;", {"", kFile, "", "   \"=\" expected", "   Found: 5", ContextOf("X 5; ")}},
      // A statement word is cut to 14 characters: the rest of a longer name stands where "=" must.
      {"ABCDEFGHIJKLMNOPQ = 4;",
       {"", kFile, "", "   \"=\" expected", "   Found: P", ContextOf("ABCDEFGHIJKLMNOPQ = 4; ")}},
      {"X = 5", {"", kFile, "", "   Semicolon missing after value assignment.", ContextOf("X = 5 ")}},
      {"5X = 1;", {"", kFile, "", "   \"IF\" or variable name expected", "   Found: 5X", ContextOf("5X = 1; ")}},
      {"ELSE X = 1;", {"", kFile, "", "   \"IF\" or variable name expected", "   Found: ELSE", ContextOf("ELSE X = 1; ")}},
      {"A-B = 1;", {"", kFile, "", "   \"IF\" or variable name expected", "   Found: A-B", ContextOf("A-B = 1; ")}},
      {"DEFTBL ABC ( 1 )", {"", kFile, "", "   Invalid table definition: ABC"}},
      {"DEFTBL SHT 1 , 2 )", {"", kFile, "", "   Missing \"(\" after table definition: SHT"}},
      {"DEFTBL SHT ( 1 , 2", {"", kFile, "", "   Missing \")\" at the end of table definition: SHT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(CompileStop(c.source), c.lines);
  }
}

TEST(CompileBlock, ConditionalErrors) {
  // Errors in the structure of an IF block open with this line instead of kFile.
  const std::string reading = "   Error encountered when reading playing tables file.";
  struct Case {
    std::string source;
    std::vector<std::string> lines;
  };
  // substr(21) drops the "   Error in string:  " lead from ContextOf, leaving the excerpt and dots
  // to go behind another label. In the second case "ENDIF;" is a different word from ENDIF because
  // of its semicolon, so the block counts as unclosed. A condition without its ")" is reported as
  // an empty expression, just like "( )".
  const std::vector<Case> cases = {
      {"IF ( A ) X = 1;", {"", reading, "", "   \"ENDIF\" is missing", "   Condition string:  " +
                                                                          ContextOf("IF ( A ) X = 1; ").substr(21)}},
      {"IF ( A ) X = 1; ENDIF;",
       {"", reading, "", "   \"ENDIF\" is missing", "   Condition string:  " + ContextOf("IF ( A ) X = 1; ENDIF; ").substr(21)}},
      {"IF A ) X = 1; ENDIF",
       {"", reading, "", "   After \"IF\" an expression in parenthesis is expected.",
        "   Error in string: " + ContextOf("IF A ) X = 1; ENDIF ").substr(21)}},
      {"IF ( ) X = 1; ENDIF", {"", "   Empty expression encountered.", "   \")\" might be missing."}},
      {"IF ( A X = 1; ENDIF", {"", "   Empty expression encountered.", "   \")\" might be missing."}},
      // The inner IF's ENDIF is found inside its own condition, whose ")" ends the outer block.
      {"IF ( A ) IF ( A OR ENDIF ) ENDIF",
       {"", kFile, "   Unexpected end of file!  Expected: ENDIF",
        ContextOf("IF ( A OR ENDIF ) ENDIF ")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // A is true throughout, so the errors do not come from an undefined switch.
    EXPECT_EQ(CompileStop(c.source, {{"A", true}}), c.lines);
  }
}

TEST(CompileBlock, OnlyTheSelectedBranchIsCompiled) {
  struct Case {
    bool a, b;
    int x;
  };
  // The first ELSE belongs to the inner IF and the second to the outer one. When A is false the
  // result is 3 whatever B is, as the inner block is passed over whole.
  const std::string source = "IF ( A ) IF ( B ) X = 1; ELSE X = 2; ENDIF ELSE X = 3; ENDIF";
  for (const Case& c : std::vector<Case>{{true, true, 1}, {true, false, 2}, {false, true, 3}, {false, false, 3}}) {
    SetSource(source, {{"A", c.a}, {"B", c.b}});
    CompileTables();
    EXPECT_EQ(PlayingValue("X"), c.x) << c.a << c.b;
  }
}

TEST(CompileBlock, TheElseOfALaterIfIsNotThisIfsElse) {
  // With A false and B true, taking the later ELSE for the first IF would lead to X = 3 instead of
  // 2. With A true and B false, X is first 1 and then overwritten with 3. Z shows that compiling
  // goes on behind the last ENDIF.
  const std::string source = "IF ( A ) X = 1; ENDIF IF ( B ) X = 2; ELSE X = 3; ENDIF Z = 7;";
  SetSource(source, {{"A", true}, {"B", false}});
  CompileTables();
  EXPECT_EQ(PlayingValue("X"), 3);
  EXPECT_EQ(PlayingValue("Z"), 7);
  SetSource(source, {{"A", false}, {"B", true}});
  CompileTables();
  EXPECT_EQ(PlayingValue("X"), 2);
}

TEST(CompileBlock, ErrorsInAnUnselectedBranchHaveNoEffect) {
  // Table files are written to the current directory, so a fresh one ensures that an SHT.$tb found
  // below can only come from this compile.
  TempDir dir;
  // The skipped branch mixes faulty statements with a valid DEFTBL SHT: the faults must not stop
  // the compile, and the valid table must leave neither a name in definedTables nor a file.
  SetSource("IF ( F ) X = ; DEFTBL BAD ( 1 ) 5 DEFTBL SHT ( 1 ) ELSE Y = 1; ENDIF", {{"F", false}});
  CompileTables();
  EXPECT_EQ(FindPlayingVariable("X"), nullptr);
  EXPECT_EQ(PlayingValue("Y"), 1);
  EXPECT_EQ(definedTables, "");
  EXPECT_FALSE(FileExists("SHT.$tb"));
}

TEST(CompileBlock, KeywordsAndNamesIgnoreCase) {
  TempDir dir;
  // Here hht is assigned as a variable in the unselected branch, so SHT remains the sole defined
  // table.
  SetSource("if ( a ) deftbl sht ( 1 ) Else hht = 2; endif", {{"A", true}});
  CompileTables();
  EXPECT_EQ(definedTables, "SHT");
  EXPECT_TRUE(FileExists("SHT.$tb"));
}

TEST(CompileBlock, EmptyIfBlocksAndNestedEmptyBranches) {
  // Covers an empty block with and without ELSE; X is reached only if both are closed correctly.
  SetSource("IF ( A ) ENDIF IF ( A ) ELSE ENDIF X = 4;", {{"A", true}});
  CompileTables();
  EXPECT_EQ(PlayingValue("X"), 4);
}

TEST(CheckTablesDefined, ReportsTheLastMissingMandatoryTable) {
  // The argument is the table names run together in any order, and an empty result means that the
  // mandatory ones are all there. When several are missing a single one is named: without HHT and
  // SPT it is the splitting table.
  EXPECT_EQ(CheckTablesDefined("HHTHDTSHTSDT"), "Splitting table");
  EXPECT_EQ(CheckTablesDefined("HDTSHTSDT"), "Splitting table");
  EXPECT_EQ(CheckTablesDefined("HDTSHTSDTSPT"), "Hard hitting table");
  EXPECT_EQ(CheckTablesDefined("HHTSHTSPTSDT"), "Hard doubling table");
  EXPECT_EQ(CheckTablesDefined(""), "Splitting table");
  EXPECT_EQ(CheckTablesDefined("SPTHHTHDTSHTSDT"), "");
  EXPECT_FALSE(estDefined);
  EXPECT_FALSE(lstDefined);
  EXPECT_FALSE(e10stDefined);
  // E10ST sets its own flag and is not mistaken for EST.
  EXPECT_EQ(CheckTablesDefined("SPTHHTHDTSHTSDTE10ST"), "");
  EXPECT_FALSE(estDefined);
  EXPECT_TRUE(e10stDefined);
  // HHT, HDT, SHT and SDT are missing and the last of them is reported. The flags of the optional
  // tables are still set on such a failure, and each call sets them anew: e10stDefined falls back
  // to false.
  EXPECT_EQ(CheckTablesDefined("ESTSPTLST"), "Soft doubling table");
  EXPECT_TRUE(estDefined);
  EXPECT_TRUE(lstDefined);
  EXPECT_FALSE(e10stDefined);
}
