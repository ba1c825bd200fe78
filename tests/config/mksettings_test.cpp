// mksettings: the record it writes (checked at the offsets), its dump, the round trip and its refusals.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "config/settings_conversion.h"
#include "config_fixture.h"
#include "platform/files.h"

namespace {

// Runs mksettings as a separate process inside the fixture's temporary directory and checks its
// files, exit status and two output streams. Most tests write a settings text, convert it to a
// binary record, and then read that record at fixed offsets, dump it back to text, or load it into
// the simulation state. Run replaces out_ and err_ each time, so a test that needs earlier output
// must copy it before the next call. Exit status 0 means success, 1 a refused input and 2 a wrong
// command line.
class MksettingsTest : public ConfigTest {
 protected:
  // Runs mksettings with the arguments; returns its exit status and keeps its output.
  int Run(const std::string& args) {
    // The quotes keep a program path with blanks in one piece. The arguments stay unquoted on
    // purpose of use: the shell splits them and acts on any redirection or backslash they hold.
    const std::string command = std::string("'") + SIM_BIN_DIR + "/mksettings' " + args + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    // Both files lie in the working directory of the test, which the child process inherits from
    // SetUp.
    out_ = ReadAll("out.txt");
    err_ = ReadAll("err.txt");
    // A process ended by a signal has no exit status of its own; -1 differs from 0, 1 and 2, so it
    // fails the status checks.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A file that cannot be read gives an empty vector, so check the size or the exit status before
  // indexing into the result.
  static std::vector<std::uint8_t> Bytes(const std::string& name) { return ReadFileBytes(name).value_or(std::vector<std::uint8_t>{}); }
  // The string at the offset: its length byte and characters.
  static std::string TextAt(const std::vector<std::uint8_t>& b, int offset) {
    // The byte at the offset is the length n and the text is the n bytes after it: the bytes 1,
    // '2' at offset 2 give "2". The record must reach past the last character, as nothing here
    // checks the bounds.
    return std::string(b.begin() + offset + 1, b.begin() + offset + 1 + b[std::size_t(offset)]);
  }
  std::string out_, err_;
};

// Shared by three tests, whose expected values must change along with it. It mixes single counts
// and ranges, flag lists, a quoted name with a leading blank, and a trailing comment. The count
// tables cover -90 to 90 without a gap, since a missing count is refused.
const char* const kSettingsText = R"(# two decks, a counting system and a bet ramp
decks = 2
shufflePoint = 78      # three quarters
players = 3
counterPosition = 2
ruleBits = doubleAnyTwo, dealerHitsSoft17, holeCardGame, noSplitDifferentTens
faceDown = yes
tableName = " BASIC"
systemName = hilo
maxShoes = 5000
betsByCount = -90..1: 1, 2: 2, 3..90: 4
coverBets.lost = -90..90: 1
coverBets.pushed = -90..0: 1, 1..90: 99
coverBets.won = -90..90: 8
handsByCount = -90..0: 1, 1..90: 2
leaveSegments = 2
segmentDepths = 1: 0.5, 2: 0.0016, 3..9: 0
segmentLeaveCounts = 1: -1.5, 2..9: 0
acMult = 4
minObs = -10
maxObs = 30
randomSeed = 12345
reportName = RAMP
reportOptions = reportAcCorr, reportVariables
)";

TEST_F(MksettingsTest, WritesTheFieldsAtTheirOffsets) {
  WriteText("in.txt", kSettingsText);
  ASSERT_EQ(Run("in.txt rec"), 0) << err_;
  const auto b = Bytes("rec");
  ASSERT_EQ(b.size(), 3188u);
  EXPECT_EQ(TextAt(b, off::decks), "2");
  EXPECT_EQ(TextAt(b, off::shufflePoint), "78");
  EXPECT_EQ(TextAt(b, off::players), "3");
  EXPECT_EQ(TextAt(b, off::counterPosition), "2");
  // The two bytes form a 16-bit word, low byte first. The four flags named in the text are bits 1,
  // 6, 7 and 15.
  EXPECT_EQ(b[off::ruleBits] | (b[off::ruleBits + 1] << 8), (1 << 1) | (1 << 6) | (1 << 7) | (1 << 15));
  EXPECT_EQ(b[off::faceDown], 1);
  EXPECT_EQ(TextAt(b, off::tableName), " BASIC");
  EXPECT_EQ(TextAt(b, off::systemName), "hilo");
  EXPECT_EQ(TextAt(b, off::maxShoes), "5000");
  EXPECT_EQ(TextAt(b, off::betsByCount + 3 * (1 + 90)), "1");
  EXPECT_EQ(TextAt(b, off::betsByCount + 3 * (2 + 90)), "2");
  EXPECT_EQ(TextAt(b, off::betsByCount + 3 * (3 + 90)), "4");
  // Each cover table takes 543 bytes, 181 counts of 3 bytes, in the order lost, pushed, won. Count
  // 1 of the pushed table is therefore at 672 + 543 + 3 * 91 = 1488.
  EXPECT_EQ(TextAt(b, off::coverBets + 543 * 1 + 3 * (1 + 90)), "99");
  EXPECT_EQ(TextAt(b, off::coverBets + 543 * 2 + 3 * (-90 + 90)), "8");
  EXPECT_EQ(TextAt(b, off::handsByCount + 3 * (1 + 90)), "2");
  EXPECT_EQ(TextAt(b, off::segmentDepths), "0.5");
  // Entries take 6 bytes, a length and five characters, so + 6 is segment 2. "0.0016" has six
  // characters and fits only without its leading zero.
  EXPECT_EQ(TextAt(b, off::segmentDepths + 6), ".0016") << "shortened to fit five characters";
  EXPECT_EQ(TextAt(b, off::segmentLeaveCounts), "-1.5");
  EXPECT_EQ(TextAt(b, off::randomSeed), "12345");
  EXPECT_EQ(TextAt(b, off::reportName), "RAMP");
  // Bits 0 and 2, for reportAcCorr and reportVariables: 1 + 4 = 5.
  EXPECT_EQ(b[off::reportOptions], 5);
  // Omitted fields take the six-deck defaults.
  EXPECT_EQ(TextAt(b, off::blackjackPayHalves), "3");
  EXPECT_EQ(TextAt(b, off::startBank), "10000");
  // Reserved bytes are zeros.
  EXPECT_EQ(b[0], 0);
  EXPECT_EQ(b[31], 0);
  EXPECT_EQ(b[79], 0);
  // The report options end at byte 3010, so this covers the rest of the 3188 bytes.
  for (std::size_t i = 3011; i < 3188; ++i) EXPECT_EQ(b[i], 0) << i;
}

TEST_F(MksettingsTest, RecordReadsIntoTheState) {
  WriteText("in.txt", kSettingsText);
  // The backslashes reach the shell, which would otherwise replace $$ with its process number. The
  // file is thus named Settings.$$$, the record ReadSettingsRecord then loads.
  ASSERT_EQ(Run("in.txt Settings.\\$\\$\\$"), 0) << err_;
  ReadSettingsRecord();
  ConvertSettings();
  CheckSettingsLimits();
  EXPECT_EQ(sim.decks, 2);
  EXPECT_EQ(sim.cardsInShoe, 104);
  EXPECT_EQ(sim.shufflePoint, 78);
  // The single flag doubleAnyTwo in the text has to switch on all three doubling fields.
  EXPECT_TRUE(sim.doubleAnyTwo && sim.hardDoubleAnyTwo && sim.softDoubling);
  EXPECT_FALSE(sim.faceUp);
  EXPECT_EQ(sim.maxShoes, 5000);
  EXPECT_EQ(sim.maxSessions, 1);
  // The bet rows come from different tables in the two builds. With cover betting, row 0 is the
  // pushed table and row 1 the won table; otherwise row 0 holds betsByCount.
  if constexpr (kCoverBetting) {
    EXPECT_EQ(sim.betUnits[0][1], 99);
    EXPECT_EQ(sim.betUnits[1][0], 8);
  } else {
    EXPECT_EQ(sim.betUnits[0][2], 2);
    EXPECT_EQ(sim.betUnits[0][3], 4);
  }
  // Depths are fractions of the shoe: 0.5 * 104 = 52. For segment 2, 0.0016 * 104 = 0.17 rounds to
  // 0, and the expected cut card is then the whole shoe, 104.
  EXPECT_EQ(sim.cutCards[1], 52);
  EXPECT_EQ(sim.cutCards[2], 104) << "0.0016 of 104 cards rounds to 0";
  EXPECT_EQ(sim.leaveCounts[1], -1.5f);
  // The text gives 0 for segment 2, and the state must hold -99 in its place.
  EXPECT_EQ(sim.leaveCounts[2], -99.0f);
  // The state does not keep the seed as written: the expected number equals 2 * 12345 + 1 -
  // 2147483648.
  EXPECT_EQ(sim.randomSeed, -2147458957);
  EXPECT_EQ(sim.reportName, "RAMP");
  EXPECT_TRUE(sim.reportAcCorr);
  EXPECT_TRUE(sim.reportVariables);
}

TEST_F(MksettingsTest, DumpGivesBackTheSameFields) {
  WriteText("in.txt", kSettingsText);
  ASSERT_EQ(Run("in.txt rec"), 0) << err_;
  ASSERT_EQ(Run("--dump rec"), 0) << err_;
  // Copied because the next Run overwrites out_.
  const std::string dump = out_;
  for (const char* line :
       {"decks = 2\n", "shufflePoint = 78\n", "ruleBits = doubleAnyTwo, dealerHitsSoft17, holeCardGame, noSplitDifferentTens\n",
        "faceDown = yes\n", "tableName = \" BASIC\"\n", "systemName = hilo\n",
        "betsByCount = -90..1: 1, 2: 2, 3..90: 4\n", "coverBets.pushed = -90..0: 1, 1..90: 99\n",
        "segmentDepths = 1: 0.5, 2: .0016, 3..9: 0\n", "reportOptions = reportAcCorr, reportVariables\n",
        "deckOptions =\n", "blackjackPayHalves = 3\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  // Notes mark stored values that do not read as written, and this record has none.
  EXPECT_EQ(dump.find("# note"), std::string::npos) << dump;
  WriteText("dump.txt", dump);
  ASSERT_EQ(Run("dump.txt rec2"), 0) << err_;
  // Comparing whole records also covers the fields that the list of lines above leaves out.
  EXPECT_EQ(Bytes("rec2"), Bytes("rec"));
}

TEST_F(MksettingsTest, TemplateIsTheDumpOfTheDefaults) {
  // An empty input is valid: every field then takes its default.
  WriteText("empty.txt", "");
  ASSERT_EQ(Run("empty.txt rec"), 0) << err_;
  ASSERT_EQ(Run("--dump rec"), 0);
  std::string dumped;
  std::istringstream dumpLines(out_);
  for (std::string line; std::getline(dumpLines, line);)
    if (line.rfind("#", 0) != 0) dumped += line + "\n";
  ASSERT_EQ(Run("--template"), 0);
  std::string templ;
  std::istringstream templLines(out_);
  // The template's settings lines, without its comments and the blank lines between fields.
  for (std::string line; std::getline(templLines, line);)
    if (line.rfind("#", 0) != 0 && !line.empty()) templ += line + "\n";
  EXPECT_EQ(dumped, templ);
  EXPECT_NE(templ.find("decks = 6\n"), std::string::npos);
}

TEST_F(MksettingsTest, DefaultRecordRunsTheEngineSetUp) {
  WriteText("empty.txt", "");
  ASSERT_EQ(Run("empty.txt Settings.\\$\\$\\$"), 0) << err_;
  ReadSettingsRecord();
  ConvertSettings();
  CheckSettingsLimits();
  EXPECT_EQ(sim.decks, 6);
  // Six decks of 52 cards.
  EXPECT_EQ(sim.cardsInShoe, 312);
  EXPECT_EQ(sim.players, 1);
  EXPECT_EQ(sim.handsByCount[0], 1);
  EXPECT_EQ(sim.betUnits[kRowHi][0], 1);
  EXPECT_EQ(sim.maxSessions, 1);
  EXPECT_EQ(sim.maxShoes, 1000);
}

TEST_F(MksettingsTest, RefusalsNameTheLineAndWriteNothing) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"decks = 6\nplayrs = 3\n", "in.txt:2: unknown setting \"playrs\""},
      {"Decks = 6\n", "in.txt:1: unknown setting \"Decks\" (did you mean decks?)"},
      {"\n\ndecks 6\n", "in.txt:3: malformed line \"decks 6\": expected name = value"},
      {"decks = 100\n", "in.txt:1: decks: 100 is outside the field's range 0..99"},
      {"decks = six\n", "in.txt:1: decks: \"six\" is not a whole number"},
      {"betViewLow = -100\n", "betViewLow: -100 is outside the field's range -99..127"},
      {"startBank = 65536\n", "startBank: 65536 is outside the field's range 0..65535"},
      {"randomSeed = -1\n", "randomSeed: -1 is outside the field's range 0..2147483647"},
      {"tableName = TOOLONGNAME\n", "tableName: \"TOOLONGNAME\" has 11 characters; the field holds at most 8"},
      {"systemName = \"unclosed\n", "systemName: the quoted text has no closing \""},
      {"ruleBits = doubleAfterSplit, lateSurender\n", "ruleBits: unknown flag \"lateSurender\""},
      {"faceDown = maybe\n", "faceDown: \"maybe\" is not yes or no"},
      {"leaveCount = 0.00016\n", "leaveCount: 0.00016 does not fit in 5 characters"},
      {"leaveCount = 1.2.3\n", "leaveCount: \"1.2.3\" is not a number"},
      {"betsByCount = -90..1: 1, 3..90: 4\n", "betsByCount: no value for count 2"},
      {"betsByCount = -90..90: 1, 5: 2\n", "betsByCount: count 5 is given twice"},
      {"handsByCount = -90..91: 1\n", "handsByCount: count -90..91 is outside -90..90"},
      {"handsByCount = 5..1: 1\n", "handsByCount: the range 5..1 runs backwards"},
      {"handsByCount = -90..90 1\n", "handsByCount: \"-90..90 1\" is not an entry"},
      {"coverBets.won = -90..90: 100\n", "coverBets.won at count -90..90: 100 is outside the field's range 0..99"},
      {"cardsOfValue = 2..10: 4\n", "cardsOfValue: card value 2..10 is outside 2..9"},
      {"decks = 6\ndecks = 4\n", "in.txt:2: decks is given twice (first on line 1)"},
  };
  for (const auto& c : cases) {
    WriteText("in.txt", c.text);
    // Written afresh for each case, so that any change to an existing output file shows up.
    WriteText("rec", "old");
    EXPECT_EQ(Run("in.txt rec"), 1) << c.text;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.text << "\n" << err_;
    EXPECT_NE(err_.find("nothing written"), std::string::npos) << err_;
    EXPECT_EQ(ReadAll("rec"), "old") << "the output file is left as it was";
  }
}

TEST_F(MksettingsTest, EveryRefusedLineIsListed) {
  WriteText("in.txt", "decks = 6\nfoo = 1\nplayers = 12\n# fine\nmaxSplits = 3\nbar\n");
  EXPECT_EQ(Run("in.txt rec"), 1);
  EXPECT_NE(err_.find("in.txt:2:"), std::string::npos) << err_;
  EXPECT_NE(err_.find("in.txt:3:"), std::string::npos) << err_;
  EXPECT_NE(err_.find("in.txt:6:"), std::string::npos) << err_;
  EXPECT_NE(err_.find("3 lines refused"), std::string::npos) << err_;
  EXPECT_FALSE(Exists("rec"));
}

TEST_F(MksettingsTest, CommentsQuotesAndEscapes) {
  // The lines end in CR LF, and the CR must not end up in a value. After the C++ escapes are
  // resolved, the file itself holds \" and \x41, which mksettings turns into a quote and the
  // letter A.
  WriteText("in.txt",
            "reportName = \"a#b\"   # the hash inside quotes is kept\r\n"
            "systemName = \"say \\\"hi\\\"\"\r\n"
            "tableName = \"\\x41 B\"\r\n"
            "   # an indented comment\r\n");
  ASSERT_EQ(Run("in.txt rec"), 0) << err_;
  const auto b = Bytes("rec");
  EXPECT_EQ(TextAt(b, off::reportName), "a#b");
  EXPECT_EQ(TextAt(b, off::systemName), "say \"hi\"");
  EXPECT_EQ(TextAt(b, off::tableName), "A B");
  ASSERT_EQ(Run("--dump rec"), 0);
  EXPECT_NE(out_.find("reportName = \"a#b\"\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("systemName = \"say \\\"hi\\\"\"\n"), std::string::npos) << out_;
  WriteText("dump.txt", out_);
  ASSERT_EQ(Run("dump.txt rec2"), 0) << err_;
  // The dump has to quote and escape again whatever needs it, or the second record would differ.
  EXPECT_EQ(Bytes("rec2"), b);
}

TEST_F(MksettingsTest, DumpNotesTextsThatDoNotReadAsWritten) {
  // Starts from a valid record and plants four values whose stored form differs from what a dump
  // line can express. The dump still succeeds, printing the value as read and a note after it.
  RecordBytes r = RecordBytes::SixDeckGame();
  r.Text(off::decks, 2, " 6");
  r.Text(off::maxSplits, 1, "x");
  // 0x9 sets bits 0 and 3. Bit 0 is reportAcCorr; bit 3 has no name to print, so only the note
  // reports it.
  r.Word16(off::reportOptions, 0x9);
  r.Flag(off::faceDown, 7);
  WriteBytes("rec", r.bytes);
  ASSERT_EQ(Run("--dump rec"), 0) << err_;
  EXPECT_NE(out_.find("decks = 6\n# note: decks: the record holds \" 6\", which reads as 6"), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("maxSplits = 0\n# note: maxSplits: the record holds \"x\", which reads as 0"),
            std::string::npos)
      << out_;
  EXPECT_NE(out_.find("reportOptions = reportAcCorr\n# note: reportOptions: bits 3 are set too"), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("faceDown = yes\n# note: faceDown: the record holds the byte 7"), std::string::npos) << out_;
}

TEST_F(MksettingsTest, DumpRefusesAShortRecord) {
  WriteBytes("rec", std::vector<std::uint8_t>(100, 0));
  EXPECT_EQ(Run("--dump rec"), 1);
  EXPECT_NE(err_.find("holds 100 bytes; a settings record has 3188"), std::string::npos) << err_;
}

TEST_F(MksettingsTest, UsageAndStandardInput) {
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("usage: mksettings IN.txt OUT"), std::string::npos);
  EXPECT_EQ(Run(""), 2);
  EXPECT_NE(err_.find("usage:"), std::string::npos);
  EXPECT_EQ(Run("--bogus x"), 2);
  // The literal is split because a hex escape takes in all hex digits that follow, and the d, e
  // and c of "decks" are such digits.
  WriteText("in.txt", "\xEF\xBB\xBF" "decks = 1\n");  // a byte order mark is passed over
  // A single dash as the input name stands for standard input, which the shell redirects from the
  // file.
  EXPECT_EQ(Run("- rec < in.txt"), 0) << err_;
  EXPECT_EQ(TextAt(Bytes("rec"), off::decks), "1");
}

}  // namespace
