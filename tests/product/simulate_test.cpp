// The simulate front end: its command line, the checks of its inputs before the engine starts,
// the working directory it prepares, the engine's parameters and status, and the files it keeps.
// The engine and mksettings are stand-ins written by the test, which record how they were run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The real simulate binary is run here; only the programs it starts are replaced, through the
// --bin option that Run adds.
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

// Binary mode writes the bytes exactly as given, which the START marker with its zero byte needs.
// The stream closes when the function returns, so a program started afterwards reads the complete
// file.
void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Drops one carriage return before each line end, so text with either kind of line end compares
// equal: "a\r\nb\n" gives {"a", "b"}. The final newline adds no empty last element, and an empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The empty check must come first, because back() on an empty string is undefined.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Records its name, directory, parameters, the files it found and a line of its stdin, copies
// its inputs, then does what the FAKE_ variables ask, names the report it wrote where the
// extension reportNameFile says, as the engine does, and exits with FAKE_STATUS.
const char* kFakeEngine = R"SH(#!/bin/sh
log="$FAKE_LOG"
{
  echo "prog=${0##*/}"
  echo "cwd=$(pwd)"
  for a in "$@"; do echo "arg=$a"; done
  for f in *; do [ -e "$f" ] && echo "file=$f"; done
} > "$log"
[ -f KVT_SC.INI ] && cp KVT_SC.INI "$log.ini"
[ -f TABLES.TBL ] && cp TABLES.TBL "$log.tbl"
[ -f COUNTS.DAT ] && cp COUNTS.DAT "$log.dat"
[ -f 'Extensions.$$$' ] && cp 'Extensions.$$$' "$log.ext"
IFS= read -r line && echo "stdin=$line" >> "$log"
twins=; grep -qx 'resultsTwins = 1' 'Extensions.$$$' 2>/dev/null && twins=1
[ -n "$FAKE_REPORT" ] && echo report > "$2$FAKE_REPORT"
[ -n "$FAKE_REPORT" ] && [ -n "$twins" ] && { echo '{}' > "$2$FAKE_REPORT.json"; echo index > "$2$FAKE_REPORT.counts.csv"; }
[ -n "$FAKE_REPORT_TMP" ] && echo tmp > REPORT.TMP
[ -n "$FAKE_PARTIAL" ] && echo part > "$2$FAKE_PARTIAL"
[ -n "$FAKE_REPORT_TMP" ] && [ -n "$twins" ] && { echo '{"tmp":1}' > REPORT.TMP.json; echo tmp > REPORT.TMP.counts.csv; }
[ -n "$FAKE_POSTPONE_HERE" ] && { echo p > POSTPONE.000; printf '\000\000' > START.000; }
[ -n "$FAKE_CONSUME" ] && rm -f "$3POSTPONE.$4"
name=; [ -n "$FAKE_REPORT" ] && name="$2$FAKE_REPORT"; [ -n "$FAKE_PARTIAL" ] && name="$2${FAKE_PARTIAL%.partial}"
[ -n "$FAKE_REPORT_TMP" ] && name=REPORT.TMP
told=$(sed -n 's/^reportNameFile = //p' 'Extensions.$$$' 2>/dev/null)
[ -n "$name" ] && [ -n "$told" ] && echo "$name" > "$told"
exit "${FAKE_STATUS:-0}"
)SH";

// Makes a record of 3188 bytes, a short one for a text holding SHORT, refuses a text holding REFUSE
// with a message of its own, is ended by SIGTERM on a text holding SIGNAL (a stop sent to simulate
// while it converts), and on a text holding DEAF sends simulate SIGTERM, which it then ignores.
const char* kFakeMksettings = R"SH(#!/bin/sh
echo "$1|$2|$(pwd)" > "$FAKE_LOG.mk"
if grep -q REFUSE "$1"; then echo "$1, line 1: refused by mksettings" >&2; exit 1; fi
if grep -q SIGNAL "$1"; then kill -TERM $$; fi
if grep -q DEAF "$1"; then trap '' TERM; kill -TERM $PPID; sleep 0.2; fi
if grep -q SHORT "$1"; then head -c 100 /dev/zero > "$2"; exit 0; fi
head -c 3188 /dev/zero > "$2"
)SH";

// What one run of simulate left behind. The status stays -1 until Run copies the real one in, and
// the two streams are kept apart so that a test can tell which one a message went to.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class SimulateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = root_ / "bin";
    user_ = root_ / "user";
    tmp_ = root_ / "tmp";
    fs::create_directories(bin_);
    fs::create_directories(user_);
    for (const char* name : {"simstd", "simcov", "simstdr"}) AddProgram(name, kFakeEngine);
    AddProgram("mksettings", kFakeMksettings);
    WriteAll(user_ / "game.txt", "decks = 6\n");
    WriteAll(user_ / "tables.tbl", "DEFTBL SHT ( 1 , 2 )\n");
    WriteAll(user_ / "counts.dat", "HILO ( 1, 1, 1, 1, 1, 0, 0, 0, -1, -1 ) 1\n");
    log_ = root_ / "engine.log";
  }

  // The script is written first and then given owner permissions, since a newly written file is
  // not executable and simulate could not start it.
  void AddProgram(const std::string& name, const char* script) {
    WriteAll(bin_ / name, script);
    fs::permissions(bin_ / name, fs::perms::owner_all);
  }

  // Runs simulate in the user's directory with the stand-ins, stdin from the given text.
  Outcome Run(std::vector<std::string> args, const std::vector<std::string>& extraEnv = {},
              const std::string& input = "typed line\n") {
    // --bin goes in front so that it is always read as an option. At the end it would be swallowed
    // as the value in a case such as {s, t, c, "--build"}, or be taken for a file name after "--".
    args.insert(args.begin(), {"--bin", bin_.string()});
    ProgramInput how;
    how.stdinText = input;
    how.env = {"TMPDIR=" + tmp_.string(), "FAKE_LOG=" + log_.string()};
    how.env.insert(how.env.end(), extraEnv.begin(), extraEnv.end());
    how.separateErrors = true;
    const ProgramResult r = RunProgram(kSimulate, args, user_.string(), how);
    Outcome result;
    result.status = r.status;
    result.out = r.output;
    result.err = r.errors;
    return result;
  }

  std::vector<std::string> NewArgs() {
    return {(user_ / "game.txt").string(), (user_ / "tables.tbl").string(), (user_ / "counts.dat").string()};
  }
  bool EngineStarted() const { return fs::exists(log_); }
  std::vector<std::string> EngineLog() const { return Lines(FileText(log_)); }
  // Holds only for working directories made under TMPDIR. Nothing else in the fixture writes to
  // tmp_, so any entry there is one that simulate did not remove.
  bool WorkDirsLeft() const { return !fs::is_empty(tmp_); }

  ScratchDir scratch_{"simulate_test"};
  const fs::path root_ = scratch_.path();
  fs::path bin_, user_, tmp_, log_;
};

TEST_F(SimulateTest, HelpListsEveryOption) {
  const Outcome r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* word : {"--variable NAME=TRUE|FALSE", "--set NAME=TRUE|FALSE", "--ini", "--build", "simcov", "simcovr", "simstd", "simstdr",
                           "--reports", "./reports", "--postpone", "--resume N NAME", "--bin", "--help"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  EXPECT_FALSE(EngineStarted());
}

// A command line and a piece of the message expected on the error stream. The table of bad input
// files uses it too; there the arguments are well formed and the files are at fault.
struct BadCommandLine {
  std::vector<std::string> args;
  std::string message;
};

TEST_F(SimulateTest, BadCommandLinesAreRefusedWithoutStartingTheEngine) {
  const std::string s = (user_ / "game.txt").string(), t = (user_ / "tables.tbl").string(),
                    c = (user_ / "counts.dat").string();
  const std::vector<BadCommandLine> cases = {
      {{}, "expected a settings text, a playing-tables file and a counting-systems file"},
      {{s, t}, "expected a settings text"},
      {{s, t, c, c}, "too many arguments"},
      {{"--frobnicate", s, t, c}, "unknown option --frobnicate"},
      {{s, t, c, "--build"}, "--build needs a value"},
      {{"--build", "simfast", s, t, c}, "--build simfast: the program must be simcov, simcovr, simstd or simstdr"},
      {{"--set", "DAS", s, t, c}, "--set DAS: expected NAME=TRUE or NAME=FALSE"},
      {{"--set", "DAS=YES", s, t, c}, "--set DAS=YES: the value must be TRUE or FALSE"},
      {{"--set", "DAS=", s, t, c}, "the value must be TRUE or FALSE"},
      {{"--set", "=TRUE", s, t, c}, "the variable has no name"},
      {{"--set", "1DAS=TRUE", s, t, c}, "begins with a digit"},
      {{"--set", "D-S=TRUE", s, t, c}, "may hold only letters, digits and _"},
      {{"--set", "IF=TRUE", s, t, c}, "is a key word"},
      {{"--set", "scrfile=TRUE", s, t, c}, "is a key word"},
      {{"--set", "VERYLONGNAME1=TRUE", s, t, c}, "longer than 9 characters"},
      {{"--set", "DAS=TRUE\nSCRFILE=X", s, t, c}, "the value must be TRUE or FALSE"},
      {{"--variable", "DAS", s, t, c}, "--variable DAS: expected NAME=TRUE or NAME=FALSE"},
      {{"--variable=1DAS=TRUE", s, t, c}, "--variable 1DAS=TRUE: the name 1DAS begins with a digit"},
      {{"--reports", "", s, t, c}, "--reports needs a value"},
      // A single-value option given again is named as such, whatever its value.
      {{"--shoes", "5", "--shoes", "6", s, t, c}, "--shoes given twice"},
      {{"--build", "simstd", s, t, c, "--build", "simstd"}, "--build given twice"},
      {{"--seed", "1", "--seed", "2", s, t, c}, "--seed given twice"},
      {{"--reports", "a", "--reports", "b", "--reports", "c", s, t, c}, "--reports given 3 times"},
      {{"--resume", "7", "NAME", "--resume", "8", "OTHER"}, "--resume given twice"},
      {{"--resume", "7"}, "--resume needs N NAME"},
      {{"--resume", "1000", "NAME"}, "the number must be a whole number from 0 to 999"},
      {{"--resume", "x5", "NAME"}, "the number must be a whole number from 0 to 999"},
      {{"--resume", "-1", "NAME"}, "the number must be a whole number from 0 to 999"},
      {{"--resume", "7", "../x"}, "may hold only letters, digits, _ and -"},
      {{"--resume", "7", "TOOLONGNAME"}, "longer than 8 characters"},
      {{"--resume", "7", "NAME", s}, "a resumed simulation takes no settings text"},
      {{"--resume", "7", "NAME", "--set", "DAS=TRUE"}, "--set and --ini have no effect on a resumed simulation"},
      {{"--resume", "7", "NAME", "--variable", "DAS=TRUE"}, "--variable and --ini have no effect on a resumed simulation"},
  };
  for (const BadCommandLine& bad : cases) {
    const Outcome r = Run(bad.args);
    std::string shown;
    for (const std::string& a : bad.args) shown += "[" + a + "] ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find(bad.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_NE(r.err.find("Try 'simulate --help'."), std::string::npos) << shown;
    EXPECT_FALSE(EngineStarted()) << shown;
    EXPECT_FALSE(WorkDirsLeft()) << shown;
  }
}

TEST_F(SimulateTest, MissingOrBadInputsStopBeforeTheEngineStarts) {
  const std::string s = (user_ / "game.txt").string(), t = (user_ / "tables.tbl").string(),
                    c = (user_ / "counts.dat").string(), missing = (user_ / "nothing.txt").string();
  WriteAll(user_ / "bad.ini", "; variables\nDAS = TRUE\nH17 = MAYBE\n");
  WriteAll(user_ / "noeq.ini", "DAS TRUE\n");
  // Texts that simulate's own checks pass but the stand-in mksettings refuses or cuts short.
  WriteAll(user_ / "refused.txt", "# REFUSE\n");
  WriteAll(user_ / "short.txt", "# SHORT\n");
  WriteAll(user_ / "stopped.txt", "# SIGNAL\n");
  WriteAll(user_ / "faulty.txt", "decks = 6\ndecks = many\n");
  WriteAll(user_ / "afile", "x");
  const std::vector<BadCommandLine> cases = {
      {{missing, t, c}, "the settings text " + missing + " does not exist"},
      {{s, user_.string(), c}, "the playing-tables file " + user_.string() + " is not a file"},
      {{s, t, missing}, "the counting-systems file " + missing + " does not exist"},
      {{"--ini", missing, s, t, c}, "the ini file"},
      {{"--ini", (user_ / "bad.ini").string(), s, t, c}, "bad.ini, line 3: the value of H17 must be TRUE or FALSE"},
      {{"--ini", (user_ / "noeq.ini").string(), s, t, c}, "noeq.ini, line 1: expected NAME = TRUE or NAME = FALSE"},
      {{(user_ / "refused.txt").string(), t, c}, "refused.txt was refused (see above); the engine was not started"},
      {{(user_ / "short.txt").string(), t, c}, "a settings record of 100 bytes instead of 3188"},
      {{(user_ / "stopped.txt").string(), t, c},
       "mksettings was ended by signal 15 (Terminated) while it converted the settings text " +
           (user_ / "stopped.txt").string() + "; the engine was not started"},
      {{(user_ / "faulty.txt").string(), t, c}, "faulty.txt:2: decks is given twice (first on line 1)"},
      {{"--build", "simcovr", s, t, c}, "simcovr does not exist"},
      {{"--reports", (user_ / "afile").string(), s, t, c}, "is not a directory"},
      {{"--resume", "7", "NAME"}, "there is no postponed simulation 007 (POSTPONE.007)"},
  };
  for (const BadCommandLine& bad : cases) {
    const Outcome r = Run(bad.args);
    std::string shown;
    for (const std::string& a : bad.args) shown += "[" + a + "] ";
    EXPECT_EQ(r.status, 1) << shown;
    EXPECT_NE(r.err.find(bad.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_FALSE(EngineStarted()) << shown;
    EXPECT_FALSE(WorkDirsLeft()) << shown;
  }
  // mksettings's own message reaches the user.
  const Outcome r = Run({(user_ / "refused.txt").string(), t, c});
  EXPECT_NE(r.err.find("refused.txt, line 1: refused by mksettings"), std::string::npos) << r.err;
}

// A stop that reaches simulate while mksettings converts the settings, and that mksettings does not
// act on, ends simulate before the engine starts, as a stop at any other moment of the set-up does;
// taken by no one, it was lost and the run played on.
TEST_F(SimulateTest, AStopWhileTheSettingsAreConvertedEndsSimulateBeforeTheEngine) {
  WriteAll(user_ / "deaf.txt", "# DEAF\n");
  const Outcome r = Run({(user_ / "deaf.txt").string(), (user_ / "tables.tbl").string(), (user_ / "counts.dat").string()});
  EXPECT_EQ(r.status, -1) << "simulate was not ended by the stop: " << r.err;
  EXPECT_FALSE(EngineStarted());
}

// --variable and its older spelling --set are one list: a later value of a name wins, whichever
// spelling gave it.
TEST_F(SimulateTest, VariableAndSetAreTakenInTheOrderGiven) {
  const Outcome r = Run({"--variable", "DAS=TRUE", "--set", "DAS=FALSE", "--set", "LS=TRUE", "--variable=ls=false",
                         (user_ / "game.txt").string(), (user_ / "tables.tbl").string(), (user_ / "counts.dat").string()},
                        {"FAKE_REPORT=GAME.001"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(FileText(log_.string() + ".ini")),
            (std::vector<std::string>{"; Written by simulate for one run of the engine.", "SCRFILE = TABLES.TBL",
                                      "DAS = FALSE", "LS = FALSE"}));
}

// A variable the tables test that neither the rules nor the user give is warned about, with the
// option that gives it; one the user gives is not.
TEST_F(SimulateTest, AVariableTheTablesTestAndNoOneGivesIsWarnedAbout) {
  WriteAll(user_ / "tables.tbl", "IF ( FOO )\nDEFTBL SHT ( 1 , 2 )\nENDIF\nIF ( BAR )\nENDIF\n");
  const Outcome r = Run({"--variable", "BAR=TRUE", (user_ / "game.txt").string(), (user_ / "tables.tbl").string(),
                         (user_ / "counts.dat").string()},
                        {"FAKE_REPORT=GAME.001"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("the playing tables test FOO, which neither the rules nor --variable or --ini give"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("set it with --variable FOO=TRUE or FALSE"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("test BAR"), std::string::npos) << r.err;
}

TEST_F(SimulateTest, EngineRunsInAFreshDirectoryWithItsFourInputsAndThreeParameters) {
  WriteAll(user_ / "rules.ini", "; comment\n\nSCRFILE = C:\\OTHER.TBL\nh17 = true\nDAS=FALSE\n");
  const Outcome r = Run({"--ini", (user_ / "rules.ini").string(), "--set", "das=TRUE", "--set", "LS=FALSE", "--set",
                         "LS=TRUE", (user_ / "game.txt").string(), (user_ / "tables.tbl").string(),
                         (user_ / "counts.dat").string()},
                        {"FAKE_REPORT=GAME.001"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(EngineStarted());
  const std::string reports = fs::canonical(user_ / "reports").string() + "/";
  const std::vector<std::string> log = EngineLog();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "prog=simstd");
  const std::string cwd = log[1].substr(4);
  EXPECT_EQ(fs::path(cwd).parent_path(), fs::canonical(tmp_));
  const std::vector<std::string> rest(log.begin() + 2, log.end());
  const std::vector<std::string> expected = {"arg=KVT_SC.INI",   "arg=" + reports,   "arg=" + reports,
                                             "file=COUNTS.DAT",  "file=Extensions.$$$", "file=KVT_SC.INI",
                                             "file=RunInputs.$$$", "file=Settings.$$$", "file=TABLES.TBL",
                                             "stdin=typed line"};
  EXPECT_EQ(rest, expected);
  // The ini file names the copied tables and carries the variables, --set winning over --ini.
  EXPECT_EQ(Lines(FileText(log_.string() + ".ini")),
            (std::vector<std::string>{"; Written by simulate for one run of the engine.", "SCRFILE = TABLES.TBL",
                                      "H17 = TRUE", "DAS = TRUE", "LS = TRUE"}));
  EXPECT_EQ(FileText(log_.string() + ".tbl"), FileText(user_ / "tables.tbl"));
  EXPECT_EQ(FileText(log_.string() + ".dat"), FileText(user_ / "counts.dat"));
  // The engine is asked for distinct exit statuses.
  const std::vector<std::string> extensions = Lines(FileText(log_.string() + ".ext"));
  EXPECT_NE(std::find(extensions.begin(), extensions.end(), "exitStatuses = 1"), extensions.end());
  // mksettings got the user's text and wrote the record in the working directory, where it ran.
  EXPECT_EQ(FileText(log_.string() + ".mk"), (user_ / "game.txt").string() + "|Settings.$$$|" + cwd + "\n");
  EXPECT_NE(r.out.find("simulate: report written to reports/GAME.001"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(user_ / "reports" / "GAME.001"));
  EXPECT_FALSE(fs::exists(cwd));
  EXPECT_FALSE(WorkDirsLeft());
}

TEST_F(SimulateTest, ExitsWithTheEnginesStatus) {
  struct End {
    int status;
    std::string out, err;  // a line simulate prints for it, on stdout or stderr
  };
  const std::vector<End> ends = {
      {0, "", ""},
      {1, "", "simulate: simstd ended with status 1"},
      {5, "simulate: the simulation was ended early", ""},
      {7, "", "simulate: simstd ended with status 7"},
  };
  for (const End& end : ends) {
    const Outcome r = Run(NewArgs(), {"FAKE_STATUS=" + std::to_string(end.status), "FAKE_REPORT=GAME.001"});
    EXPECT_EQ(r.status, end.status);
    EXPECT_NE(r.out.find(end.out), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(end.err), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ended with status") != std::string::npos, end.status == 1 || end.status == 7) << r.err;
    // 0 and 5 both leave a report of what was played.
    EXPECT_EQ(r.out.find("simulate: report written to reports/GAME.001") != std::string::npos,
              end.status == 0 || end.status == 5)
        << r.out;
    EXPECT_FALSE(WorkDirsLeft());
    fs::remove(user_ / "reports" / "GAME.001");
  }
}

// What an engine that failed while writing its report left is never announced as a report.
TEST_F(SimulateTest, AReportTheEngineCouldNotFinishIsNotAnnouncedAsWritten) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      // The engine renamed what it wrote.
      {"FAKE_PARTIAL=GAME.001.partial",
       "simulate: the report could not be written whole; what was written is kept as reports/GAME.001.partial"},
      // The engine could neither rename nor remove it.
      {"FAKE_REPORT=GAME.001", "simulate: reports/GAME.001 may not be a whole report"},
  };
  for (const auto& [env, message] : cases) {
    fs::remove_all(user_ / "reports");
    const Outcome r = Run(NewArgs(), {"FAKE_STATUS=1", env});
    EXPECT_EQ(r.status, 1) << env;
    EXPECT_EQ(r.out.find("report written to"), std::string::npos) << env << "\n" << r.out;
    EXPECT_NE(r.err.find(message), std::string::npos) << env << "\n" << r.err;
    EXPECT_FALSE(WorkDirsLeft()) << env;
  }
}

TEST_F(SimulateTest, ASettingsTextNamedLikeAnOptionReachesMksettingsAsAFile) {
  WriteAll(user_ / "-game.txt", "decks = 6\n");
  const Outcome r = Run({"--", "-game.txt", (user_ / "tables.tbl").string(), (user_ / "counts.dat").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string mk = FileText(log_.string() + ".mk");
  EXPECT_EQ(mk.substr(0, mk.find('|')), (user_ / "-game.txt").string());
  EXPECT_TRUE(EngineStarted());
}

TEST_F(SimulateTest, BuildAndDirectoriesAreChosenByOptions) {
  // Neither out/rep nor later exists yet, so simulate has to create them, including the parent
  // directory out.
  const Outcome r = Run({"--build", "simcov", "--reports", "out/rep", "--postpone", "later",
                         (user_ / "game.txt").string(), (user_ / "tables.tbl").string(),
                         (user_ / "counts.dat").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> log = EngineLog();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "prog=simcov");
  // Entries 0 and 1 are the program and its directory, so 3 and 4 are the second and third
  // parameters. canonical throws for a path that does not exist, so these lines also require that
  // the directories were made.
  EXPECT_EQ(log[3], "arg=" + fs::canonical(user_ / "out" / "rep").string() + "/");
  EXPECT_EQ(log[4], "arg=" + fs::canonical(user_ / "later").string() + "/");
}

TEST_F(SimulateTest, AReportTheEngineHadToWriteInItsDirectoryIsKept) {
  fs::create_directories(user_ / "reports");
  // A report of the same name is already there, so the new one has to take a free name,
  // REPORT-1.TMP, and leave this one untouched.
  WriteAll(user_ / "reports" / "REPORT.TMP", "older");
  const Outcome r = Run(NewArgs(), {"FAKE_REPORT_TMP=1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(FileText(user_ / "reports" / "REPORT.TMP"), "older");
  EXPECT_EQ(FileText(user_ / "reports" / "REPORT-1.TMP"), "tmp\n");
  // Its twins go with it, under its new name.
  EXPECT_EQ(FileText(user_ / "reports" / "REPORT-1.TMP.json"), "{\"tmp\":1}\n");
  EXPECT_EQ(FileText(user_ / "reports" / "REPORT-1.TMP.counts.csv"), "tmp\n");
  EXPECT_NE(r.out.find("simulate: report written to reports/REPORT-1.TMP"), std::string::npos) << r.out;
  EXPECT_FALSE(WorkDirsLeft());
}

TEST_F(SimulateTest, APostponementInTheWorkingDirectoryIsMovedToThePostponeDirectory) {
  const Outcome r = Run(NewArgs(), {"FAKE_POSTPONE_HERE=1"});
  EXPECT_EQ(r.status, 0);
  // Without --postpone the files land in the reports directory. The marker START.000 must move
  // along with the state, because a resume reads it to find the build.
  EXPECT_TRUE(fs::exists(user_ / "reports" / "POSTPONE.000"));
  EXPECT_TRUE(fs::exists(user_ / "reports" / "START.000"));
  EXPECT_NE(r.out.find("simulation postponed as reports/POSTPONE.000; resume it with: simulate --resume 000 NAME"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("report written"), std::string::npos) << r.out;
  EXPECT_FALSE(WorkDirsLeft());

  // The resume command names the directories that were chosen.
  std::vector<std::string> args = {"--reports", "out", "--postpone", "later"};
  for (const std::string& a : NewArgs()) args.push_back(a);
  // The number 000 is used again without a clash, since the first run's files are in reports and
  // these go to later.
  const Outcome elsewhere = Run(args, {"FAKE_POSTPONE_HERE=1"});
  EXPECT_TRUE(fs::exists(user_ / "later" / "POSTPONE.000"));
  EXPECT_NE(elsewhere.out.find("simulation postponed as later/POSTPONE.000; resume it with: simulate --reports out "
                               "--postpone later --resume 000 NAME"),
            std::string::npos)
      << elsewhere.out;
}

TEST_F(SimulateTest, ResumeStartsTheBuildThatPostponed) {
  fs::create_directories(user_ / "saved");
  WriteAll(user_ / "saved" / "POSTPONE.007", "state");
  WriteAll(user_ / "saved" / "START.007", std::string("\0\1", 2));  // truncating build with cover betting
  WriteAll(user_ / "saved" / "POSTPONE.007.sum", "digest");          // its digest, read by the engine alone
  const Outcome r = Run({"--postpone", "saved", "--resume", "7", "Game_1"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string reports = fs::canonical(user_ / "reports").string() + "/";
  const std::string saved = fs::canonical(user_ / "saved").string() + "/";
  std::vector<std::string> log = EngineLog();
  ASSERT_GE(log.size(), 2u);
  log.erase(log.begin() + 1);  // the working directory
  // No inputs were kept beside this postponed file: the extensions ask for the results twins alone.
  EXPECT_EQ(log, (std::vector<std::string>{"prog=simcov", "arg=KVT_SC.INI", "arg=" + reports, "arg=" + saved,
                                           "arg=007", "arg=Game_1", "file=Extensions.$$$", "stdin=typed line"}));

  // The postponed file was still there (the stand-in did not read it), so its marker stays.
  EXPECT_TRUE(fs::exists(user_ / "saved" / "START.007"));

  // Another build than the one that postponed is refused before the engine starts.
  fs::remove(log_);
  const Outcome other = Run({"--postpone", "saved", "--build", "simstd", "--resume", "007", "Game_1"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("was postponed by simcov and cannot be resumed by simstd"), std::string::npos) << other.err;
  EXPECT_FALSE(EngineStarted());

  // Once the engine has read and deleted the postponed file, the marker goes too.
  fs::remove(log_);
  const Outcome consumed = Run({"--postpone", "saved", "--resume", "7", "Game_1"}, {"FAKE_CONSUME=1"});
  EXPECT_EQ(consumed.status, 0);
  EXPECT_TRUE(EngineStarted());
  EXPECT_FALSE(fs::exists(user_ / "saved" / "POSTPONE.007"));
  EXPECT_FALSE(fs::exists(user_ / "saved" / "START.007"));
  WriteAll(user_ / "saved" / "POSTPONE.007", "state");

  // Without a marker file the build is the one given, simstd by default.
  const Outcome plain = Run({"--postpone", "saved", "--resume", "007", "Game_1"});
  EXPECT_EQ(plain.status, 0);
  ASSERT_TRUE(EngineStarted());
  EXPECT_EQ(EngineLog()[0], "prog=simstd");
  EXPECT_FALSE(WorkDirsLeft());
}

TEST_F(SimulateTest, AMissingPostponedSimulationNamesThoseThatExist) {
  fs::create_directories(user_ / "reports");
  WriteAll(user_ / "reports" / "POSTPONE.003", "state");
  WriteAll(user_ / "reports" / "POSTPONE.012", "state");
  const Outcome r = Run({"--resume", "5", "GAME"});
  EXPECT_EQ(r.status, 1);
  // Numbers are shown with three digits and in ascending order, whatever order the directory is
  // read in.
  EXPECT_NE(r.err.find("no postponed simulation 005 (POSTPONE.005) in reports; postponed simulations there: 003, 012"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(EngineStarted());
}

}  // namespace
