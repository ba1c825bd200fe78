// The ini file's lines, its deletion, the playing-tables file it names, and the whole start-up.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/files.h"
#include "platform/process.h"
#include "support/test_support.h"
#include "tables/ini_file.h"
#include "tables/playing_variables.h"
#include "tables/tables_compiler.h"
#include "tables/tables_helpers.h"

namespace {

// One number per table is enough for these tests: the number of entries is checked later, when
// LoadStrategyTables reads the table files.
const std::string kMandatory =
    "DEFTBL HHT ( 1 ) DEFTBL HDT ( 1 ) DEFTBL SHT ( 1 ) DEFTBL SDT ( 1 ) DEFTBL SPT ( 1 )\r\n";

// The caller's TempDir must stay alive, since the file is written through it and then read by its
// bare name. The engine is reset first, so no variable from an earlier case remains. An empty
// result means that the ini file was read to its end without a stop.
std::optional<Stop> ReadIni(const TempDir& dir, const std::string& ini) {
  FreshEngine();
  dir.Write("KVT_SC.INI", ini);
  return StopOf([] { ReadIniFile("KVT_SC.INI"); });
}

int LogicalValue(const std::string& name) {
  const LogicalVariable* v = FindVariable(tablesContext.logicalVariables, name);
  // The -1 keeps a name that is not in the list apart from one that is FALSE, which gives 0.
  return v == nullptr ? -1 : v->value;
}

}  // namespace

TEST(ReadIniFile, SetsTheTablesFileAndTheLogicalVariables) {
  TempDir dir;
  // Here c: is an ordinary directory name inside the temporary directory. The ini file names the
  // same path with backslashes, and scrFile holds it in capitals, so the test also covers finding
  // the lower-case file from that form.
  ASSERT_EQ(mkdir("c:", 0755), 0);
  ASSERT_EQ(mkdir("c:/tables", 0755), 0);
  dir.Write("c:/tables/basic.tbl", "x = 1;\r\n");
  // DAS is set twice in different case, and the two long names agree in their first nine
  // characters. Each pair must end as one variable holding the later value, so DAS goes from 1 to
  // 0 and VERYLONGN does the same.
  auto stop = ReadIni(dir,
                      "; comment\r\n   ;comment\r\nscrfile=c:\\tables\\basic.tbl\r\nDas = true\r\n"
                      "VERYLONGNAME1 = TRUE\r\nH17=TRUE\r\nDAS=FALSE\r\nVERYLONGNAME2 = FALSE\r\n");
  ASSERT_FALSE(stop) << stop->lines[1];
  EXPECT_EQ(scrFile, "C:\\TABLES\\BASIC.TBL");
  EXPECT_EQ(LogicalValue("DAS"), 0);
  EXPECT_EQ(LogicalValue("H17"), 1);
  EXPECT_EQ(LogicalValue("VERYLONGN"), 0);
  EXPECT_EQ(tablesContext.logicalVariables.size(), 4u);  // the head, DAS, VERYLONGN, H17
  // The tables text is stored in capitals, with the line end turned into a single blank.
  EXPECT_EQ(CondensedText(), "X = 1; ");
  EXPECT_FALSE(FileExists("KVT_SC.INI"));
  EXPECT_TRUE(FileExists("c:/tables/basic.tbl"));  // the playing-tables file stays
}

TEST(ReadIniFile, ALaterScrFileLineReplacesAnEarlierOne) {
  TempDir dir;
  dir.Write("second.tbl", "Y = 2;");
  // FIRST.TBL is never created, so success shows that only the last name is opened. The final line
  // has no line end and must still count.
  auto stop = ReadIni(dir, "SCRFILE = FIRST.TBL\nSCRFILE = second.tbl");
  ASSERT_FALSE(stop);
  EXPECT_EQ(scrFile, "SECOND.TBL");
  EXPECT_EQ(CondensedText(), "Y = 2; ");
}

TEST(ReadIniFile, LineErrors) {
  TempDir dir;
  struct Case {
    std::string ini;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"SCRFILE = A.TBL\r\n\r\nDAS = TRUE", {"Error in ini-file, line 2", "a variable or key word expected, wordSCRFILE"}},
      {"   \r\n", {"Error in ini-file, line 1", "a variable or key word expected, wordSCRFILE"}},
      {"DAS TRUE", {"", "   chyba v ini-souboru na radku 1", "   radek: DAS TRUE", "   ocekavam znak = "}},
      {"; c\nDAS", {"", "   chyba v ini-souboru na radku 2", "   radek: DAS", "   ocekavam znak = "}},
      {"SCRFILE", {"", "   chyba v ini-souboru na radku 1", "   radek: SCRFILE", "   ocekavam znak = "}},
      {"Das = yes", {"", "   chyba v ini-souboru na radku: 1", "   radek: Das = yes", "   ocekavam TRUE nebo FALSE"}},
      {"DAS =", {"", "   chyba v ini-souboru na radku: 1", "   radek: DAS =", "   ocekavam TRUE nebo FALSE"}},
      {"DAS = TRUE FALSE", {"", "   chyba v ini-souboru na radku: 1", "   radek: DAS = TRUE FALSE",
                            "   ocekavam TRUE nebo FALSE"}},
  };
  for (const auto& c : cases) {
    // A stop can leave the ini file and some variables behind; ReadIni rewrites the one and resets
    // the other, so the cases do not depend on their order.
    auto stop = ReadIni(dir, c.ini);
    ASSERT_TRUE(stop) << c.ini;
    EXPECT_EQ(stop->status, 1);
    EXPECT_EQ(MessageLines(*stop), c.lines) << c.ini;
  }
}

TEST(ReadIniFile, MissingFilesAndMissingScrFile) {
  TempDir dir;
  auto stop = ReadIni(dir, "DAS = TRUE\r\n");
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop),
            (std::vector<std::string>{"", "   Error in ini-file KVT_SC.INI: the key word SCRFILE is missing",
                                      "   The ini file must name the playing tables file in a line SCRFILE = file name"}));

  // The name is reported in capitals, as it is stored. Code 2 is the DOS number for a file that
  // was not found.
  stop = ReadIni(dir, "SCRFILE = nope.tbl\r\n");
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop),
            (std::vector<std::string>{"", "   DOS error when opening table file: NOPE.TBL code: 2"}));
  EXPECT_FALSE(FileExists("KVT_SC.INI"));  // read and deleted before the tables file is opened

  FreshEngine();
  // ReadIniFile is called directly because the ReadIni helper would write the ini file again; the
  // call before has already deleted it.
  stop = StopOf([] { ReadIniFile("KVT_SC.INI"); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop),
            (std::vector<std::string>{"", "DOS error when opening ini-file: KVT_SC.INI code: 2"}));
}

TEST(ReadIniFile, AnIniFileThatCannotBeReadSaysWhy) {
  TempDir dir;
  FreshEngine();
  ASSERT_EQ(mkdir("KVT_SC.INI", 0755), 0);  // opens, but reads nothing
  auto stop = StopOf([] { ReadIniFile("KVT_SC.INI"); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 1);
  ASSERT_GE(stop->lines.size(), 2u);
  EXPECT_EQ(MessageLines(*stop)[1], "   The ini file KVT_SC.INI cannot be read: it is a directory.");
}

// Line ends of CR CR LF (left by some editors) and lone CRs end lines as CR LF does.
TEST(ReadIniFile, CrCrLfAndLoneCrLineEnds) {
  TempDir dir;
  // CR CR LF must count as one line end. If it gave an extra empty line, the ini file below would
  // stop with "a variable or key word expected".
  dir.Write("T.TBL", "X = 1;\r\r\nY = 2;\rZ = 3;\r\r\n");
  // The lone CR after FALSE must end the line, or the text SURRENDER = TRUE would become part of
  // the value of H17 and be refused.
  auto stop = ReadIni(dir, "SCRFILE = T.TBL\r\r\nDAS = TRUE\r\r\nH17 = FALSE\rSURRENDER = TRUE\r\r\n");
  ASSERT_FALSE(stop) << MessageLines(*stop)[1];
  EXPECT_EQ(scrFile, "T.TBL");
  EXPECT_EQ(LogicalValue("DAS"), 1);
  EXPECT_EQ(LogicalValue("H17"), 0);
  EXPECT_EQ(LogicalValue("SURRENDER"), 1);
  EXPECT_EQ(CondensedText(), "X = 1; Y = 2; Z = 3; ");
}

TEST(InitPlayingTables, CompilesTheTablesAndFillsTheVariables) {
  TempDir dir;
  dir.Write("KVT_SC.INI", "SCRFILE = strat.tbl\r\nSURR = TRUE\r\n");
  // LST is defined only if SURR is already TRUE when the tables are compiled, so this line checks
  // that the ini file is read first. SU8810 is a predefined variable and is changed in place,
  // while MINE is new.
  dir.Write("strat.tbl", kMandatory + "IF ( SURR ) DEFTBL LST ( 2 ) ENDIF\r\nSU8810 = 5; MINE = -3;\r\n");
  FreshEngine();
  // Three arguments start a new run; the resume test below adds a fourth.
  SetCommandLine({"KVT_SC.INI", "REP", "POST"});
  InitPlayingTables();
  EXPECT_FALSE(FileExists("KVT_SC.INI"));
  EXPECT_TRUE(FileExists("strat.tbl"));
  for (const char* t : {"HHT", "HDT", "SHT", "SDT", "SPT", "LST"}) EXPECT_TRUE(FileExists(std::string(t) + ".$tb")) << t;
  EXPECT_TRUE(lstDefined);
  EXPECT_FALSE(estDefined);
  EXPECT_FALSE(e10stDefined);
  // Eight predefined variables plus MINE. The loop below compares by position, so it also fixes
  // the order: predefined names first, then those of the tables file.
  ASSERT_EQ(playingVariables.size(), 9u);
  const std::vector<std::pair<std::string, int>> expected = {
      {"INSURANCE", 99}, {"INSDIVIDE", 1}, {"OVERINDEX", 99}, {"UNDERINDEX", -99}, {"STARTCNT", 99},
      {"H7710", 99},     {"SU8810", 5},    {"SU7710", 99},    {"MINE", -3}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(playingVariables[i].name, PlayingVariableName(expected[i].first));
    EXPECT_EQ(playingVariables[i].value, expected[i].second) << expected[i].first;
  }
}

TEST(InitPlayingTables, AResumeStopsAfterTheCommandLineCheck) {
  TempDir dir;
  dir.Write("KVT_SC.INI", "SCRFILE = strat.tbl\r\n");
  FreshEngine();
  // FreshEngine may leave the predefined variables in the list. Clearing it afterwards makes an
  // empty list at the end proof that the start-up never came to fill it.
  playingVariables.clear();
  SetCommandLine({"KVT_SC.INI", "REP", "POST", "001"});
  InitPlayingTables();
  EXPECT_TRUE(FileExists("KVT_SC.INI"));
  EXPECT_TRUE(playingVariables.empty());
}

TEST(InitPlayingTables, AMissingMandatoryTableStops) {
  TempDir dir;
  dir.Write("KVT_SC.INI", "SCRFILE = strat.tbl\r\n");
  // Both HHT and SPT are left out, and the message names the splitting table, so SPT is checked
  // before HHT.
  dir.Write("strat.tbl", "DEFTBL HDT ( 1 ) DEFTBL SHT ( 1 ) DEFTBL SDT ( 1 )\r\n");
  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "REP", "POST"});
  auto stop = StopOf([] { InitPlayingTables(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 1);
  EXPECT_EQ(MessageLines(*stop), (std::vector<std::string>{"", "", "", "    Error in playing tables file.", "",
                                                             "    Definition of Splitting table is missing"}));
}

TEST(InitPlayingTables, ACommentOnlyFileReportsTheSplittingTable) {
  TempDir dir;
  dir.Write("KVT_SC.INI", "SCRFILE = strat.tbl\r\n");
  // A file without any statement compiles without an error of its own; the stop comes from the
  // check for mandatory tables that follows.
  dir.Write("strat.tbl", "// nothing but comments\r\n\r\n   \r\n");
  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "REP", "POST"});
  auto stop = StopOf([] { InitPlayingTables(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop).back(), "    Definition of Splitting table is missing");
}

TEST(PressAnyKeyAndStop, PromptThenStatusOne) {
  FreshEngine();
  auto stop = StopOf([] { PressAnyKeyAndStop(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->status, 1);
  // The raw lines are compared because the prompt itself is under test; the expectations built on
  // MessageLines do not list it.
  EXPECT_EQ(stop->lines, (std::vector<std::string>{"", "", "", "            Press any key to continue"}));
}
