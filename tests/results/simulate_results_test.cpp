// simulate and the results twins: the run's inputs in the twin, the PERFORMANCE block after the
// report, summary with other figures, rerun reproducing its report, inputs carried across a
// postponement, and the refusals of bad files and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// SIM_BIN_DIR and SIM_SOURCE_DIR must expand to string literals, because they are joined to the
// text beside them at compile time. kSource ends in a slash, so callers append a relative path
// such as examples/hilo.tbl directly.
const std::string kSimulate = SIM_BIN_DIR "/simulate";
const std::string kSource = SIM_SOURCE_DIR "/";

// Binary mode keeps the bytes as they are, so a carriage return before a line end survives and the
// byte comparisons and text searches below see it. A file that cannot be opened gives an empty
// text rather than an error here; TwinOf then fails in the JSON parser.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A short Hi-Lo game of the examples for this build, in dir.
std::string HiLoSettings(int shoes, const std::string& name = "HILO") {
  // The shoe count becomes maxShoes, which the tests find again as shoesPlayed, and the fixed seed
  // makes two runs of the same settings comparable. The largest bet of 12 and smallest of 1 are
  // where the expected default spread of 1-12 comes from. The betsByCount value is also compared
  // as text with the twin, so a change here, even of spacing, must be repeated there.
  return "decks = 6\nshufflePoint = 234\n"
         "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame, lateSurrender\n"
         "tableName = HILO\nsystemName = HILO\ndeckResolution = 2\n"
         "betsByCount = -90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12\n"
         "coverBets.won = -90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12\n"
         "coverBets.lost = -90..1: 1, 2: 2, 3: 3, 4: 6, 5..90: 8\n"
         "coverBets.pushed = -90..90: 99\n"
         "leaveSegments = 1\nleaveCount = -1.01\n"
         "startBank = 1000\naimBank = 2000\nmaxSessions = 0\nmaxShoes = " +
         std::to_string(shoes) + "\nrandomSeed = 4242\nreportName = " + name + "\n";
}

// The program runs inside dir, so relative names in args and in its messages, such as
// reports/HILO.001, refer to the test's own directory. Errors are captured apart from the output,
// which lets a test look for a refusal in errors and for the figures in output. keys is what the
// program reads on its standard input.
ProgramResult Simulate(const TempDir& dir, std::vector<std::string> args, const std::string& keys = "") {
  ProgramInput input;
  input.stdinText = keys;
  input.separateErrors = true;
  return RunProgram(kSimulate, args, dir.path(), input);
}

// Overwrites game.settings in dir and plays it with the example tables and counting systems. The
// status is returned unchecked, so each caller asserts it before reading a report. A first run in
// a fresh directory is numbered 001, and a later one of the same report name takes the next
// number.
ProgramResult NewRun(const TempDir& dir, const std::string& settings, const std::string& keys = "") {
  dir.Write("game.settings", settings);
  return Simulate(dir,
                  {"--build", kProgramName, "--ini", kSource + "examples/hilo-s17-das-ls.ini", "game.settings",
                   kSource + "examples/hilo.tbl", kSource + "examples/COUNTS.DAT"},
                  keys);
}

// A missing, empty or malformed file makes the parser throw, which gtest reports as a failure of
// the running test.
Json TwinOf(const std::string& path) { return Json::parse(Read(path)); }

// The report's bytes without its two time lines (each with its line end).
std::string Timeless(const std::string& path) {
  // Walks the text line by line and copies each line with its own line end, so what is kept stays
  // byte for byte comparable.
  const std::string text = Read(path);
  std::string kept;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    // One past the newline, so the line end belongs to the line; a last line without one ends at
    // the text's size, which also ends the loop. For "ab\ncd" the pieces are 0 to 3 and 3 to 5.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(start, end - start);
    // rfind with position 0 can match at the very start alone, so this asks whether the line
    // begins with the words; a line that has them further on is kept.
    if (line.rfind("Simulation started", 0) != 0 && line.rfind("Simulation finished", 0) != 0) kept += line;
    start = end;
  }
  return kept;
}

// sha256sum prints 64 hexadecimal digits and then the file name, so the first 64 characters are
// the digest. Taking it from a separate tool checks the program's hash against something other
// than itself.
std::string Sha256Sum(const std::string& path) {
  const ProgramResult r = RunProgram("/usr/bin/env", {"sha256sum", path}, ".");
  return r.output.substr(0, 64);
}

TEST(SimulateResults, TheTwinHoldsTheRunsInputsAndPerformanceFollowsTheReport) {
  TempDir dir;
  const ProgramResult r = NewRun(dir, HiLoSettings(300));
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::size_t written = r.output.find("simulate: report written to reports/HILO.001\n");
  ASSERT_NE(written, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("report written to reports/HILO.001.json"), std::string::npos);
  const std::size_t block = r.output.find("PERFORMANCE", written);
  ASSERT_NE(block, std::string::npos) << r.output;
  for (const char* label : {"win per round:", "SD per 100 rounds:", "DI:", "SCORE:", "N0:", "risk of ruin:",
                            "bank for 13.5 % risk:", "bank for 5 % risk:", "BET RAMPS", "SCORE-optimal:"})
    EXPECT_NE(r.output.find(label, block), std::string::npos) << label;

  const Json twin = TwinOf(dir.path() + "/reports/HILO.001.json");
  const Json& inputs = twin["inputs"];
  ASSERT_TRUE(inputs.is_object());
  EXPECT_EQ(inputs["settings"]["maxShoes"], "300");
  EXPECT_EQ(inputs["settings"]["betsByCount"], "-90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12");
  EXPECT_EQ(inputs["iniVariables"], (Json{{"H17", false}, {"DAS", true}, {"SURRENDER", true}}));
  EXPECT_EQ(inputs["tables"]["name"], "hilo.tbl");
  EXPECT_EQ(inputs["tables"]["text"], Read(kSource + "examples/hilo.tbl"));
  EXPECT_EQ(inputs["tables"]["sha256"], Sha256Sum(kSource + "examples/hilo.tbl"));
  EXPECT_EQ(inputs["countingSystem"].get<std::string>().substr(0, 4), "HILO");
  EXPECT_EQ(inputs["seed"], 4242);
  EXPECT_EQ(twin["seed"], 4242);
  EXPECT_EQ(twin["shards"], 1);
  EXPECT_EQ(twin["generator"], "lcg");
  // The optimal bets' default spread is the run's own, 1 to 12 (a cover row's 99 sends the spot to
  // another row and is no bet).
  EXPECT_EQ(twin["optimalBets"]["spread"], (Json{{"min", 1}, {"max", 12}}));
  EXPECT_NE(r.output.find("spread 1-12"), std::string::npos) << r.output;
  // The block prints the twin's figures, each at the precision it shows: every number of every
  // line against the key it stands for.
  const Json& p = twin["performance"];
  const Json& o = twin["optimalBets"];
  const Json percent = p["riskOfRuin"].get<double>() * 100;
  const std::vector<std::pair<std::string, std::vector<Json>>> lines = {
      {"  win per round: ", {p["winPerRound"], p["winPerRoundMoney"]}},
      {"  win per 100 rounds: ", {p["winPer100"], p["winPer100Money"]}},
      {"  SD per round: ", {p["sdPerRound"], p["sdPerRoundMoney"]}},
      {"  SD per 100 rounds: ", {p["sdPer100"], p["sdPer100Money"]}},
      {"  DI: ", {p["di"], p["diSe"]}},
      {"  SCORE: ", {p["score"]}},
      {"  N0: ", {p["n0"]}},
      {"  per hour (", {p["roundsPerHour"], p["hourlyWinMoney"], p["hourlySdMoney"]}},
      {"  risk of ruin: ", {percent, p["bank"]}},
      {"  bank for 13.5 % risk: ", {p["bankForRisk"][0]["bank"], p["bankForRisk"][0]["bankMoney"]}},
      {"  bank for 5 % risk: ", {p["bankForRisk"][1]["bank"], p["bankForRisk"][1]["bankMoney"]}},
      // The twin's optimal bets are the Kelly ramp of the start bank.
      {"  Kelly (bank ", {o["bank"], o["optimal"]["di"], o["optimal"]["score"], o["optimal"]["n0"], o["optimal"]["winPerRound"]}},
      {"  run's own: ", {o["run"]["di"], o["run"]["score"], o["run"]["n0"], o["run"]["winPerRound"]}},
  };
  // A line too long for 80 columns goes on in lines indented further; read as one (a settings line
  // "NAME = VALUE" under a ramp is a line of its own).
  const std::string blockText = std::regex_replace(r.output.substr(block), std::regex("\n {4,}(?![\\w.]+ = )"), " ");
  for (const auto& [label, values] : lines) {
    const std::size_t at = blockText.find("\n" + label);
    ASSERT_NE(at, std::string::npos) << label << "\n" << blockText;
    const std::size_t from = at + 1 + label.size();
    // A line too long for 80 columns goes on below, indented by four.
    std::string line = blockText.substr(from, blockText.find('\n', from) - from);
    for (std::size_t next = blockText.find('\n', from); blockText.compare(next + 1, 4, "    ") == 0 &&
                                                        blockText.compare(next + 5, 1, " ") != 0 &&
                                                        blockText.find(" = ", next + 1) > blockText.find('\n', next + 1);
         next = blockText.find('\n', next + 1))
      line += " " + blockText.substr(next + 5, blockText.find('\n', next + 1) - next - 5);
    // Numbers standing alone (not the 0 of "N0").
    static const std::regex number(R"((^|[^\w.])(-?\d+(\.\d+)?))");
    std::vector<std::string> printed;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it)
      printed.push_back((*it)[2].str());
    ASSERT_EQ(printed.size(), values.size()) << line;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::size_t dot = printed[i].find('.');
      const int decimals = dot == std::string::npos ? 0 : int(printed[i].size() - dot - 1);
      EXPECT_NEAR(std::stod(printed[i]), values[i].get<double>(), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9))
          << line << ": number " << i + 1;
    }
  }
}

TEST(SimulateResults, SummaryGivesTheFiguresForAnotherUnitBankAndRisk) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(400)).status, 0);
  const std::string file = dir.path() + "/reports/HILO.001.json";
  const Json twin = TwinOf(file);
  const ProgramResult r =
      Simulate(dir, {"summary", file, "--unit", "25", "--bank", "400", "--ror", "0.2", "--spread", "1-8",
                     "--rounds-per-hour", "64"});
  ASSERT_EQ(r.status, 0) << r.errors;
  // Works out the expected figures from the main statistics instead of the twin's performance
  // block. The advantage is in percent of the initial bet, so 0.5 % at an average bet of 2 units
  // gives 0.01 units a round. That is 1 unit per 100 rounds, or 25 in money at the 25 per unit
  // given above, hence the factor 2500.
  const double win = twin["main"]["initialBetAdvantage"].get<double>() / 100 * twin["main"]["averageBet"].get<double>();
  const double sd = twin["main"]["sdPerRound"].get<double>();
  char expected[160];
  std::snprintf(expected, sizeof expected, "win per 100 rounds:   %.3f units (%.2f money)", 100 * win, 2500 * win);
  EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  // Over 64 rounds the win grows 64 times but the standard deviation by the square root, 8; both
  // are multiplied by 25 for money.
  std::snprintf(expected, sizeof expected, "per hour (64 rounds): win %.2f, SD %.2f money", 64 * 25 * win, 8 * 25 * sd);
  EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  // The risk formulas hold for a winning game alone: with no win the exponent would not be
  // negative and the bank would be divided by zero or come out negative.
  if (win > 0) {
    // Risk is exp(-2 * win * bank / sd^2). With a win of 0.01, an SD of 2 and a bank of 400 the
    // exponent is -2, which prints as 13.534 %.
    std::snprintf(expected, sizeof expected, "risk of ruin:         %.3f %% for a bank of 400 units",
                  100 * std::exp(-2 * win * 400 / (sd * sd)));
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    // The same formula solved for the bank: with a win of 0.01 and an SD of 2, a risk of 0.2 needs
    // 1.609 * 4 / 0.02, about 322 units.
    std::snprintf(expected, sizeof expected, "bank for 20 %% risk: %.0f units", -std::log(0.2) * sd * sd / (2 * win));
    EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
  }
  EXPECT_EQ(r.output.find("13.5 %"), std::string::npos);  // --ror replaces the default risks
  EXPECT_NE(r.output.find("spread 1-8"), std::string::npos);
  // Every optimal bet lies within the spread.
  const std::regex line(R"((betsByCount|coverBets\.won) = (.*))");
  std::smatch m;
  // Asserted because m is read next and holds no ramp when nothing matched. The pattern takes
  // either name, since a plain program prints betsByCount and a cover one coverBets.won.
  ASSERT_TRUE(std::regex_search(r.output, m, line)) << r.output;
  const std::string ramp = m[2];
  // A bet is the number after a colon, the count range stands before it: from "-90..1: 1, 2: 8"
  // this collects 1 and 8 and leaves the bounds out.
  const std::regex bets(R"(: (\d+))");
  for (auto it = std::sregex_iterator(ramp.begin(), ramp.end(), bets); it != std::sregex_iterator(); ++it) {
    const int bet = std::stoi((*it)[1]);
    EXPECT_GE(bet, 1);
    EXPECT_LE(bet, 8);
  }
}

TEST(SimulateResults, BadFilesAndValuesAreRefusedAndNothingIsWritten) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(100)).status, 0);
  const std::string good = dir.path() + "/reports/HILO.001.json";
  Json other = TwinOf(good);
  other["schema"] = 2;
  dir.Write("other.json", other.dump());
  dir.Write("notjson.json", "HILO.001 is a report, not JSON\n");
  Json empty = TwinOf(good);
  // A well-formed twin of a run without rounds, as opposed to the one below whose main key is
  // gone: the two must be refused with different messages.
  empty["played"] = false;
  empty["main"] = nullptr;
  dir.Write("empty.json", empty.dump());
  // Damaged twins: cut short, a count row's index as a text, no main statistics, run inputs of the
  // wrong types.
  const std::string goodText = Read(good);
  // Half of the text leaves the outer object unclosed, so the parser has to fail however the
  // twin's content changes.
  dir.Write("cut.json", goodText.substr(0, goodText.size() / 2));
  Json textIndex = TwinOf(good);
  textIndex["counts"][0]["index"] = "-10";
  dir.Write("textindex.json", textIndex.dump());
  Json noMain = TwinOf(good);
  noMain.erase("main");
  dir.Write("nomain.json", noMain.dump());
  Json badTables = TwinOf(good);
  badTables["inputs"]["tables"]["text"] = 7;
  dir.Write("badtables.json", badTables.dump());
  Json badVariable = TwinOf(good);
  badVariable["inputs"]["iniVariables"]["DAS"] = "yes";
  dir.Write("badvariable.json", badVariable.dump());
  // Kept for the comparison after the loop: the loop compares file names, which would not show a
  // report rewritten in place.
  const std::string report = Read(dir.path() + "/reports/HILO.001");
  // args is the command line, with at least two entries because the failure message prints
  // args[1]; says is a piece of text the error output must contain.
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Bare names are found in the directory the program runs in, while good is an absolute path. The
  // same damaged file is given to summary, plot and rerun in turn, because each command has to
  // refuse it. The spread that starts with a minus sign is joined to its option by an equals sign,
  // so that it is part of the same argument.
  const std::vector<Case> cases = {
      {{"summary", "notjson.json"}, "is not JSON"},
      {{"summary", "other.json"}, "schema 2"},
      {{"summary", "empty.json"}, "played no round"},
      {{"summary", "missing.json"}, "cannot read"},
      {{"summary", good, "--spread", "8-2"}, "above its largest"},
      {{"summary", good, "--spread=-1-4"}, "negative"},
      {{"summary", good, "--ror", "1.5"}, "above 0 and below 1"},
      {{"summary", good, "--ror", "0"}, "above 0 and below 1"},
      {{"summary", good, "--unit", "-3"}, "above 0"},
      {{"rerun", "other.json"}, "schema 2"},
      {{"rerun", good, "--shoes", "0"}, "--shoes"},
      {{"rerun", "empty.json"}, "played no round"},
      {{"plot", "notjson.json"}, "is not JSON"},
      {{"plot", "other.json"}, "schema 2"},
      {{"plot", "empty.json"}, "played no round"},
      {{"plot", good, "--ror", "1"}, "above 0 and below 1"},
      {{"rerun", good, "--spread", "2-1"}, "above its largest"},
      {{"plot", good, "--spread", "3-1"}, "above its largest"},
      {{"summary", "cut.json"}, "cut.json is not JSON"},
      {{"plot", "cut.json"}, "cut.json is not JSON"},
      {{"rerun", "cut.json"}, "cut.json is not JSON"},
      {{"summary", "textindex.json"}, "textindex.json: its count row 1"},
      {{"plot", "textindex.json"}, "textindex.json: its count row 1"},
      {{"rerun", "textindex.json"}, "textindex.json: its count row 1"},
      {{"summary", "nomain.json"}, "nomain.json: it has no \"main\""},
      {{"plot", "nomain.json"}, "nomain.json: it has no \"main\""},
      {{"rerun", "nomain.json"}, "nomain.json: it has no \"main\""},
      {{"rerun", "badtables.json"}, "badtables.json has damaged run inputs"},
      {{"rerun", "badvariable.json"}, "badvariable.json has damaged run inputs (the ini variable DAS)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> namesBefore;
    // Listed anew for each case, so a file left by one refusal is blamed on that case and not on
    // the ones after it.
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) namesBefore.push_back(e.path().string());
    const ProgramResult r = Simulate(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.args[1] << ": " << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.says << " not in: " << r.errors;
    std::vector<std::string> namesAfter;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) namesAfter.push_back(e.path().string());
    EXPECT_EQ(namesAfter, namesBefore) << c.args[0];
  }
  EXPECT_EQ(Read(dir.path() + "/reports/HILO.001"), report);  // the report itself is untouched
  // Outside the table because the status differs: 1 is a file or value that is refused, 2 a
  // command line that is itself wrong.
  EXPECT_EQ(Simulate(dir, {"summary"}).status, 2);  // no file: a bad command line
}

// Twins edited by hand: a shape the figures cannot read is refused naming what is wrong, never read
// out of bounds or ended by an uncaught exception or an overflow; a bet of any size is read.
TEST(SimulateResults, SummaryRefusesTwinsOfAShapeItCannotRead) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(50)).status, 0);
  const Json good = TwinOf(dir.path() + "/reports/HILO.001.json");
  ASSERT_TRUE(good["rules"]["bets"].is_object());
  // Takes the name of whichever bet row comes first, so the edits below do not depend on how the
  // rows are called. The assertion before it guarantees an object to take the key from.
  const std::string betRow = good["rules"]["bets"].begin().key();
  struct Case {
    const char* what;
    std::function<void(Json&)> edit;
    const char* says;  // nullptr: read, with the PERFORMANCE block
  };
  // Each edit breaks one thing in an otherwise good twin, so the message can be tied to it. The
  // numbers sit at the limits: 1e300 fits a double but no int, and -2147483648 is the smallest
  // int, whose negation no longer fits in one. The last two edits capture betRow by reference,
  // which is fine as it outlives the list.
  const std::vector<Case> cases = {
      {"coverBetting a number", [](Json& t) { t["coverBetting"] = 3; }, "\"coverBetting\""},
      {"inputs a number", [](Json& t) { t["inputs"] = 5; }, "\"inputs\""},
      {"no inputs", [](Json& t) { t.erase("inputs"); }, "it has no \"inputs\" key"},
      {"a count row a number", [](Json& t) { t["counts"][0] = 5; }, "its count row 1 is not an object"},
      {"an index beyond an int", [](Json& t) { t["counts"][0]["index"] = 1e300; }, "its count row 1"},
      {"spots below an int's room", [](Json& t) { t["counts"][0]["spots"] = -2147483648LL; }, "\"spots\""},
      {"unitMult beyond a byte", [](Json& t) { t["rules"]["unitMult"] = 2147483647; }, "\"unitMult\""},
      {"no bets", [](Json& t) { t["rules"].erase("bets"); }, "have no \"bets\""},
      {"a bet row a number", [&](Json& t) { t["rules"]["bets"][betRow] = 5; }, "are not a list"},
      {"a bet beyond any unit", [&](Json& t) { t["rules"]["bets"][betRow][0] = 1e300; }, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, otherwise the damage of earlier edits would pile up and an
    // earlier message could hide the one expected.
    Json twin = good;
    c.edit(twin);
    dir.Write("edited.json", twin.dump());
    const ProgramResult r = Simulate(dir, {"summary", "edited.json"});
    if (c.says == nullptr) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.errors;
      EXPECT_NE(r.output.find("PERFORMANCE"), std::string::npos) << c.what << ": " << r.output;
    } else {
      EXPECT_EQ(r.status, 1) << c.what << ": " << r.errors;
      EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.what << ": " << r.errors;
    }
  }
}

// Twins that would crash the readers or mislead them: JSON nested a million levels deep inside the
// inputs, count rows repeated or not adding up to the run's totals, figures no run can give. Each
// reader refuses them naming the file and the first field that is wrong, and writes nothing.
TEST(SimulateResults, TwinsTooDeepOrNotAddingUpAreRefusedByEveryReader) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(50)).status, 0);
  const Json good = TwinOf(dir.path() + "/reports/HILO.001.json");
  ASSERT_EQ(good["rules"]["minObs"], good["counts"][0]["index"]);
  ASSERT_GT(good["counts"][10]["roundsDealt"].get<long long>(), 0);  // true count 0
  // A million arrays, each holding the next: 2 MB of text.
  const int kLevels = 1000000;
  std::string deep = good.dump();
  const std::string inputsKey = "\"inputs\":{";
  ASSERT_NE(deep.find(inputsKey), std::string::npos);
  deep.insert(deep.find(inputsKey) + inputsKey.size(),
              "\"deep\":" + std::string(kLevels, '[') + std::string(kLevels, ']') + ",");
  dir.Write("deep.json", deep);
  struct Case {
    const char* file;
    std::function<void(Json&)> edit;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"deep.json", nullptr, "deep.json: its arrays and objects nest deeper than 64 levels"},
      {"repeated.json",
       [](Json& t) {
         const Json rows = t["counts"];
         for (int copy = 0; copy < 2; ++copy)
           for (const Json& row : rows) t["counts"].push_back(row);
       },
       "repeated.json: its count row 22 repeats the count index -10"},
      {"missingrow.json", [](Json& t) { t["counts"].erase(t["counts"].size() - 1); }, "missingrow.json: its \"counts\" hold 20 rows"},
      {"dealt.json",
       [](Json& t) { t["counts"][10]["roundsDealt"] = t["counts"][10]["roundsDealt"].get<long long>() + 1; },
       "dealt.json: its count rows' \"roundsDealt\" add up to"},
      {"stake.json", [](Json& t) { t["counts"][10]["stake"] = t["counts"][10]["stake"].get<long long>() + 1; },
       "stake.json: its count rows' \"stake\" add up to"},
      {"advantage.json", [](Json& t) { t["main"]["initialBetAdvantage"] = 1e308; },
       "advantage.json: its \"main\" has \"initialBetAdvantage\" 1e+308, outside"},
      {"rowadvantage.json", [](Json& t) { t["counts"][3]["advantage"] = -2e4; },
       "rowadvantage.json: its count row 4 has \"advantage\" -20000.0, outside"},
      {"share.json", [](Json& t) { t["counts"][2]["percentDealt"] = 101.5; },
       "share.json: its count row 3 has \"percentDealt\" 101.5, outside"},
  };
  for (const Case& c : cases) {
    if (c.edit) {
      Json twin = good;
      c.edit(twin);
      dir.Write(c.file, twin.dump());
    }
    for (const char* command : {"summary", "plot", "rerun"}) {
      std::vector<std::string> namesBefore;
      for (const auto& e : fs::recursive_directory_iterator(dir.path())) namesBefore.push_back(e.path().string());
      const ProgramResult r = Simulate(dir, {command, c.file});
      EXPECT_EQ(r.status, 1) << command << " " << c.file << ": " << r.errors;
      EXPECT_NE(r.errors.find(c.says), std::string::npos) << command << ": " << c.says << " not in: " << r.errors;
      std::vector<std::string> namesAfter;
      for (const auto& e : fs::recursive_directory_iterator(dir.path())) namesAfter.push_back(e.path().string());
      EXPECT_EQ(namesAfter, namesBefore) << command << " " << c.file;
    }
  }
}

// A payoff the settings record cannot hold goes through an extension and a finer money unit; the
// rerun starts again from the settings text as given.
TEST(SimulateResults, RerunOfASixToFivePayoffReproducesItsReport) {
  TempDir dir;
  // The pushed row of the cover programs sends the spot to another row (99), which a finer unit
  // would overflow: here it has bets of its own.
  const std::string settings = std::regex_replace(HiLoSettings(150), std::regex("coverBets.pushed = [^\n]*"),
                                                  "coverBets.pushed = -90..1: 1, 2: 2, 3..90: 4");
  const ProgramResult run = NewRun(dir, settings + "blackjackPays = 6:5\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // The optimal bets are written in the units of the settings text, not in the finer units of the
  // record: within the run's spread of 1 to 12.
  const Json twin = TwinOf(dir.path() + "/reports/HILO.001.json");
  // A bet written in the record's finer units would be a larger number than the same bet in
  // settings units, so one above 12 reveals the wrong unit.
  for (const Json& line : twin["optimalBets"]["settingsLines"]) {
    const std::string text = line.get<std::string>();
    const std::regex bet(R"(: (\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), bet); it != std::sregex_iterator(); ++it)
      EXPECT_LE(std::stoi((*it)[1]), 12) << text;
  }
  // A separate report directory starts its own numbering, so the rerun is again HILO.001 and the
  // original stays in place to be compared.
  const ProgramResult r = Simulate(dir, {"rerun", "reports/HILO.001.json", "--reports", "again"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string first = Timeless(dir.path() + "/reports/HILO.001");
  // Without this the comparison below could pass with the payoff lost in both runs. The search
  // includes carriage returns, so it also holds the line to its full text.
  EXPECT_NE(first.find("\r\nBLACKJACK PAYOFF IS 6:5\r\n"), std::string::npos) << "the payoff line";
  EXPECT_EQ(Timeless(dir.path() + "/again/HILO.001"), first);
}

TEST(SimulateResults, RerunReproducesItsReport) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(250)).status, 0);
  const ProgramResult r = Simulate(dir, {"rerun", "reports/HILO.001.json", "--reports", "again"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("report written to again/HILO.001"), std::string::npos) << r.output;
  // Byte for byte but the two time lines, which are there in both.
  const std::string original = Read(dir.path() + "/reports/HILO.001");
  // Compares the whole files, time lines included, so those lines must add up to the same length
  // in both reports even though their content differs.
  ASSERT_EQ(original.size(), Read(dir.path() + "/again/HILO.001").size());
  const std::string timeless = Timeless(dir.path() + "/reports/HILO.001");
  // Shows that Timeless removed exactly two lines. Were the time lines renamed or missing, the
  // next comparison would no longer mean what it says.
  EXPECT_EQ(std::count(original.begin(), original.end(), '\n') - std::count(timeless.begin(), timeless.end(), '\n'), 2);
  EXPECT_EQ(Timeless(dir.path() + "/again/HILO.001"), Timeless(dir.path() + "/reports/HILO.001"));
  const Json first = TwinOf(dir.path() + "/reports/HILO.001.json");
  const Json second = TwinOf(dir.path() + "/again/HILO.001.json");
  EXPECT_EQ(second["inputs"]["settings"], first["inputs"]["settings"]);
  EXPECT_EQ(second["inputs"]["tables"]["sha256"], first["inputs"]["tables"]["sha256"]);
  EXPECT_EQ(second["counts"], first["counts"]);

  // Another seed and number of shoes: the inputs say so and the play differs.
  ASSERT_EQ(Simulate(dir, {"rerun", "reports/HILO.001.json", "--reports", "other", "--seed", "99", "--shoes", "120"})
                .status,
            0);
  const Json third = TwinOf(dir.path() + "/other/HILO.001.json");
  EXPECT_EQ(third["seed"], 99);
  EXPECT_EQ(third["inputs"]["settings"]["maxShoes"], "120");
  EXPECT_EQ(third["main"]["shoesPlayed"], 120);
}

TEST(SimulateResults, APostponedRunKeepsItsInputsForTheResume) {
  TempDir dir;
  // The text reaches the running program as key presses, and the checks below show their effect:
  // the run stops early and is kept under number 7.
  const ProgramResult postponed = NewRun(dir, HiLoSettings(400), "PY7\r");
  ASSERT_EQ(postponed.status, 3) << postponed.errors;  // postponed
  ASSERT_TRUE(fs::exists(dir.path() + "/reports/POSTPONE.007")) << postponed.output;
  const std::string kept = dir.path() + "/reports/POSTPONE.007.inputs.json";
  ASSERT_TRUE(fs::exists(kept));
  // This file holds the inputs object by itself, so tables is at its top level and not under
  // inputs as in a twin.
  EXPECT_EQ(Json::parse(Read(kept))["tables"]["sha256"], Sha256Sum(kSource + "examples/hilo.tbl"));
  // No settings, tables or counting systems are given here, so the inputs found in the resumed
  // run's twin must come from what the postponement kept. LATER is the new report name and starts
  // at 001.
  const ProgramResult resumed = Simulate(dir, {"--resume", "7", "LATER"});
  ASSERT_EQ(resumed.status, 0) << resumed.errors;
  EXPECT_NE(resumed.output.find("PERFORMANCE"), std::string::npos) << resumed.output;
  const Json twin = TwinOf(dir.path() + "/reports/LATER.001.json");
  EXPECT_EQ(twin["inputs"]["settings"]["maxShoes"], "400");
  // The shoes before and after the postponement together make up the 400 asked for; a resume that
  // began again or lost its progress would not agree.
  EXPECT_EQ(twin["main"]["shoesPlayed"], 400);
  EXPECT_FALSE(fs::exists(kept));  // the resumed run has consumed them
}

// The engine's screen as one text: its lines wrap at 80 columns, long paths among them.
std::string Unwrapped(std::string screen) {
  std::erase(screen, '\n');
  std::erase(screen, '\r');
  return screen;
}

// A postponed file without its digest is refused before the engine starts, naming the missing
// file; with --unverified it is resumed, the engine says so on the screen and in the twin, and the
// report is the one a checked resume of the same file writes.
TEST(SimulateResults, APostponedFileWithoutItsDigestIsResumedOnlyWhenAcceptedUnverified) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(400), "PY7\r").status, 3);
  const std::string reports = dir.path() + "/reports";
  fs::copy(reports, dir.path() + "/checked", fs::copy_options::recursive);
  fs::remove(reports + "/POSTPONE.007.sum");
  const std::string before = Read(reports + "/POSTPONE.007");

  const ProgramResult refused = Simulate(dir, {"--resume", "7", "LATER"});
  EXPECT_EQ(refused.status, 1) << refused.output << refused.errors;
  EXPECT_NE(refused.errors.find("has no digest file POSTPONE.007.sum"), std::string::npos) << refused.errors;
  EXPECT_NE(refused.errors.find("--unverified"), std::string::npos) << refused.errors;
  EXPECT_EQ(Read(reports + "/POSTPONE.007"), before);
  EXPECT_TRUE(fs::exists(reports + "/POSTPONE.007.inputs.json"));
  EXPECT_FALSE(fs::exists(reports + "/LATER.001"));

  const ProgramResult unverified = Simulate(dir, {"--resume", "7", "LATER", "--unverified"});
  ASSERT_EQ(unverified.status, 0) << unverified.output << unverified.errors;
  EXPECT_NE(Unwrapped(unverified.output).find("POSTPONE.007 is resumed unverified:"), std::string::npos)
      << unverified.output;
  const Json twin = TwinOf(reports + "/LATER.001.json");
  EXPECT_EQ(twin.value("unverified", false), true);
  EXPECT_EQ(twin["inputs"]["settings"]["maxShoes"], "400");

  const ProgramResult checked = Simulate(dir, {"--resume", "7", "LATER", "--reports", "checked"});
  ASSERT_EQ(checked.status, 0) << checked.output << checked.errors;
  EXPECT_FALSE(TwinOf(dir.path() + "/checked/LATER.001.json").contains("unverified"));
  EXPECT_EQ(Timeless(reports + "/LATER.001"), Timeless(dir.path() + "/checked/LATER.001"));

  // The option belongs to a resume.
  EXPECT_EQ(Simulate(dir, {"--unverified", "game.settings", kSource + "examples/hilo.tbl",
                           kSource + "examples/COUNTS.DAT"})
                .status,
            2);
}

// The digest covers the marker: a marker rewritten to the other rounding's build makes simulate
// start that build, which refuses the file instead of resuming it with the other rounding.
TEST(SimulateResults, AMarkerRewrittenToAnotherBuildIsRefused) {
  // The build of the other rounding, which the rewritten marker names, must be there to refuse it
  // (the sanitizer stage builds two of the four programs only).
  const std::string name = kProgramName;
  const std::string other = kRoundTrueCount ? name.substr(0, name.size() - 1) : name + "r";
  if (!fs::exists(fs::path(SIM_BIN_DIR) / other)) GTEST_SKIP() << other << " is not built";
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(400), "PY7\r").status, 3);
  const std::string reports = dir.path() + "/reports";
  std::string marker = Read(reports + "/START.007");
  ASSERT_EQ(marker.size(), 2u);
  marker[0] = marker[0] != 0 ? 0 : 1;
  std::ofstream(reports + "/START.007", std::ios::binary) << marker;
  const std::string before = Read(reports + "/POSTPONE.007");

  const ProgramResult r = Simulate(dir, {"--resume", "7", "LATER"});
  EXPECT_EQ(r.status, 1) << r.output << r.errors;
  EXPECT_NE(Unwrapped(r.output).find("POSTPONE.007 cannot be resumed."), std::string::npos) << r.output;
  EXPECT_NE(Unwrapped(r.output).find("START.007 is damaged: they do not match the digest saved with them"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(Read(reports + "/POSTPONE.007"), before);
  EXPECT_EQ(Read(reports + "/START.007"), marker);
  EXPECT_FALSE(fs::exists(reports + "/LATER.001"));
}

// Inputs kept beside a postponed file that are empty, cut short or not inputs are refused before
// the engine starts, naming the file; the files stay as they are.
TEST(SimulateResults, DamagedKeptInputsAreRefusedBeforeTheEngineStarts) {
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(400), "PY7\r").status, 3);
  const std::string reports = dir.path() + "/reports";
  const std::string kept = reports + "/POSTPONE.007.inputs.json";
  const std::string whole = Read(kept);
  const std::pair<std::string, std::string> cases[] = {
      {"", "it is empty"},
      {whole.substr(0, whole.size() / 2), "it is not JSON"},
      {"[1, 2]", "it is not a JSON object"},
      {"{\"settings\": {}}", "it has no \"iniVariables\""},
  };
  for (const auto& [text, problem] : cases) {
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << text;
    const ProgramResult r = Simulate(dir, {"--resume", "7", "LATER"});
    EXPECT_EQ(r.status, 1) << problem << ": " << r.output << r.errors;
    EXPECT_NE(r.errors.find("reports/POSTPONE.007.inputs.json, are damaged: " + problem), std::string::npos)
        << r.errors;
    EXPECT_EQ(Read(kept), text);
    EXPECT_TRUE(fs::exists(reports + "/POSTPONE.007"));
    EXPECT_FALSE(fs::exists(reports + "/LATER.001"));
  }
  // Whole again, it resumes with its inputs.
  std::ofstream(kept, std::ios::binary | std::ios::trunc) << whole;
  const ProgramResult r = Simulate(dir, {"--resume", "7", "LATER"});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  EXPECT_EQ(TwinOf(reports + "/LATER.001.json")["inputs"]["settings"]["maxShoes"], "400");
}

TEST(SimulateResults, AShardedRunsMergedReportHasItsTwinsWithTheInputs) {
  TempDir dir;
  dir.Write("game.settings", HiLoSettings(200, "SHARDS"));
  const ProgramResult r = Simulate(dir, {"--build", kProgramName, "--jobs", "2", "--shards", "2", "--ini",
                                         kSource + "examples/hilo-s17-das-ls.ini", "game.settings",
                                         kSource + "examples/hilo.tbl", kSource + "examples/COUNTS.DAT"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(r.output.find("report written to reports/SHARDS.001\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("report written to reports/SHARDS.001.json"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("PERFORMANCE"), std::string::npos) << r.output;
  const Json twin = TwinOf(dir.path() + "/reports/SHARDS.001.json");
  EXPECT_EQ(twin["shards"], 2);
  EXPECT_EQ(twin["generator"], "philox");
  // The 200 shoes are the total over both shards, not the number for each one.
  EXPECT_EQ(twin["main"]["shoesPlayed"], 200);
  EXPECT_EQ(twin["inputs"]["tables"]["sha256"], Sha256Sum(kSource + "examples/hilo.tbl"));
}

// A report directory that cannot take the JSON twin (a directory stands in its place): the report
// and the CSV are written, simulate names the twin it lacks and ends with status 1; for a plain
// and for a sharded run.
TEST(SimulateResults, AReportWithoutItsTwinIsAFailureThatKeepsTheReport) {
  const std::vector<std::vector<std::string>> ways = {{}, {"--jobs", "2", "--shards", "2"}};
  for (const auto& way : ways) {
    // A new directory for each way, so that both runs write HILO.001 and meet the obstacle; in a
    // shared one the second could take another number.
    TempDir dir;
    // Creates reports as well. A directory of the twin's name cannot be opened as a file for
    // writing, which makes that one write fail while the report beside it can still be written.
    fs::create_directories(dir.path() + "/reports/HILO.001.json");
    dir.Write("game.settings", HiLoSettings(100));
    std::vector<std::string> args = {"--build", kProgramName, "--ini", kSource + "examples/hilo-s17-das-ls.ini"};
    args.insert(args.end(), way.begin(), way.end());
    args.insert(args.end(), {"game.settings", kSource + "examples/hilo.tbl", kSource + "examples/COUNTS.DAT"});
    const ProgramResult r = Simulate(dir, args);
    const std::string how = way.empty() ? "plain" : "sharded";
    EXPECT_EQ(r.status, 1) << how << ": " << r.errors;
    EXPECT_NE(r.output.find("report written to reports/HILO.001\n"), std::string::npos) << how << ": " << r.output;
    EXPECT_NE(r.errors.find("reports/HILO.001.json"), std::string::npos) << how << ": " << r.errors;
    // Finding the line with the number of shoes shows that the report reached its statistics and
    // was not merely begun.
    const std::vector<std::string> lines = FileLines(dir.path() + "/reports/HILO.001");
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("Number of shoes played:", 0) == 0; }),
              lines.end())
        << how << ": the report is whole";
    EXPECT_TRUE(fs::exists(dir.path() + "/reports/HILO.001.counts.csv")) << how;
  }
}

// Under a file-size limit (40 KiB: the inputs and the report fit, the JSON twin does not) the
// programs are not killed: the failed write is said, the status is 1, the report is kept and no
// half-written twin is left.
TEST(SimulateResults, AFileSizeLimitFailsTheTwinWithAMessage) {
  TempDir dir;
  dir.Write("game.settings", HiLoSettings(100));
  ProgramInput input;
  input.separateErrors = true;
  // The limit is set in the shell and inherited by the program. exec replaces the shell, so the
  // status that comes back is simulate's own.
  const std::string command = "ulimit -f 40; exec " + kSimulate + " --build " + kProgramName + " --ini " + kSource +
                              "examples/hilo-s17-das-ls.ini game.settings " + kSource + "examples/hilo.tbl " +
                              kSource + "examples/COUNTS.DAT";
  const ProgramResult r = RunProgram("/bin/sh", {"-c", command}, dir.path(), input);
  // Going over the limit raises a signal that by default kills the process, so a plain status of 1
  // shows that the write failed as an ordinary error and the program went on to report it.
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("HILO.001.json could not be written"), std::string::npos) << r.errors;
  EXPECT_FALSE(FileLines(dir.path() + "/reports/HILO.001").empty());
  EXPECT_FALSE(fs::exists(dir.path() + "/reports/HILO.001.json"));
}

// Every way of merging shards leaves the twins beside the report under its number: simulate
// --jobs, simulate merge of shards run alone, and simulate-mpi when it is built; the K = 2 runs
// agree, and the merged twin carries the figure options of the run.
TEST(SimulateResults, MergedReportsHaveTheirTwinsUnderTheirNumber) {
  TempDir dir;
  dir.Write("game.settings", HiLoSettings(120));
  const std::vector<std::string> inputs = {"--build", kProgramName, "--ini", kSource + "examples/hilo-s17-das-ls.ini",
                                           "game.settings", kSource + "examples/hilo.tbl",
                                           kSource + "examples/COUNTS.DAT"};
  // options is taken by value and extended, so the shared inputs stay unchanged for the next call
  // and the options come before the files.
  auto with = [&inputs](std::vector<std::string> options) {
    options.insert(options.end(), inputs.begin(), inputs.end());
    return options;
  };
  // HILO.001: a plain run; HILO.002: --jobs; HILO.003: shards run alone, then merged.
  ASSERT_EQ(Simulate(dir, with({})).status, 0);
  const ProgramResult jobs = Simulate(dir, with({"--jobs", "2", "--shards", "2", "--unit", "25"}));
  ASSERT_EQ(jobs.status, 0) << jobs.errors;
  EXPECT_NE(jobs.output.find("one unit = 25.00"), std::string::npos) << jobs.output;
  // The first character of "0/2" names the state, giving s0 and s1. The std::string around "s" is
  // needed: a literal plus a char would move the pointer instead of joining text.
  for (const char* shard : {"0/2", "1/2"}) {
    const ProgramResult alone = Simulate(dir, with({"--shard", shard, "--state", std::string("s") + shard[0]}));
    ASSERT_EQ(alone.status, 0) << alone.errors;
  }
  // The states are given in reverse order, so the comparison with the --jobs run below also shows
  // that the order of merging does not change the result. The number 003 shows that the shards run
  // alone took no report number.
  const ProgramResult merged = Simulate(dir, {"merge", "s1", "s0"});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  EXPECT_NE(merged.output.find("report written to reports/HILO.003\n"), std::string::npos) << merged.output;
  EXPECT_NE(merged.output.find("PERFORMANCE"), std::string::npos) << merged.output;
  std::vector<std::string> reports = {"HILO.002", "HILO.003"};
  const std::string mpi = SIM_BIN_DIR "/simulate-mpi";
  // Both the program and mpirun must be there. Otherwise the MPI run is left out with a note, and
  // the list keeps the two reports that do exist.
  if (fs::exists(mpi) && fs::exists("/usr/bin/mpirun")) {
    std::vector<std::string> args = {"--oversubscribe", "--allow-run-as-root", "-np", "2", mpi, "--shards", "2"};
    args.insert(args.end(), inputs.begin(), inputs.end());
    ProgramInput input;
    input.separateErrors = true;
    input.env = {"ASAN_OPTIONS=detect_leaks=0"};  // OpenMPI leaves its own allocations at exit
    const ProgramResult r = RunProgram("/usr/bin/mpirun", args, dir.path(), input);
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    reports.push_back("HILO.004");
  } else {
    std::printf("simulate-mpi or mpirun is missing: its twins are not checked\n");
  }
  // HILO.002 is the reference. The plain HILO.001 is not compared, because it uses another
  // generator and so other cards.
  const Json first = TwinOf(dir.path() + "/reports/HILO.002.json");
  for (const std::string& name : reports) {
    const Json twin = TwinOf(dir.path() + "/reports/" + name + ".json");
    EXPECT_EQ(twin["report"], name);
    EXPECT_EQ(twin["shards"], 2) << name;
    EXPECT_TRUE(fs::exists(dir.path() + "/reports/" + name + ".counts.csv")) << name;
    EXPECT_EQ(Timeless(dir.path() + "/reports/" + name), Timeless(dir.path() + "/reports/HILO.002")) << name;
    // Compared exactly, without a tolerance: the same two shards must merge to identical figures
    // whichever way they were run. The performance block is not compared, as --unit was given to
    // one of the runs alone.
    EXPECT_EQ(twin["counts"], first["counts"]) << name;
    EXPECT_EQ(twin["main"], first["main"]) << name;
  }
}

// The printed optimal ramp of a Hi-Lo 1-12 run, rerun as the settings text takes it (the same
// seed, so the same cards), does at least as well by DI as the 1-12 ramp it came from, within its
// standard error.
TEST(SimulateResults, TheOptimalRampOfAHiLoRunDoesAtLeastAsWell) {
  // The variable must be exactly 1 to skip; any other value, or none, plays the long run. The null
  // check comes first because a std::string cannot be made from a null pointer.
  if (const char* skip = std::getenv("SIM_SKIP_LONG"); skip != nullptr && std::string(skip) == "1")
    GTEST_SKIP() << "long run";
  if (kCoverBetting) GTEST_SKIP() << "the plain programs' ramp";
  TempDir dir;
  ASSERT_EQ(NewRun(dir, HiLoSettings(100000, "BASE")).status, 0);
  const Json base = TwinOf(dir.path() + "/reports/BASE.001.json");
  const std::string line = base["optimalBets"]["settingsLines"][0].get<std::string>();
  // The line replaces the whole betsByCount line below, so it has to begin with that name;
  // otherwise the settings would lose their ramp.
  ASSERT_EQ(line.rfind("betsByCount = ", 0), 0u);
  std::string settings = HiLoSettings(100000, "KELLY");
  // The pattern stops at the line end, so the other settings stay as they were and the two runs
  // differ in ramp and report name.
  settings = std::regex_replace(settings, std::regex("betsByCount = [^\n]*"), line);
  dir.Write("kelly.settings", settings);
  // Shows that mksettings accepts the printed line as it stands, before a long run is spent on it.
  // The record it writes is not used further.
  ASSERT_EQ(RunProgram(SIM_BIN_DIR "/mksettings", {"kelly.settings", "kelly.rec"}, dir.path()).status, 0);
  // The report name KELLY gives this run its own 001 beside BASE.001 in the same directory.
  ASSERT_EQ(NewRun(dir, settings).status, 0);
  const Json kelly = TwinOf(dir.path() + "/reports/KELLY.001.json");
  const double diBase = base["performance"]["di"].get<double>();
  const double diKelly = kelly["performance"]["di"].get<double>(), seKelly = kelly["performance"]["diSe"].get<double>();
  // Allows the new ramp to fall short by one standard error of its own DI: with a base of 5.00 and
  // an error of 0.10 anything from 4.90 passes.
  EXPECT_GE(diKelly, diBase - seKelly)
      << "base " << diBase << ", Kelly " << diKelly << " +- " << seKelly << " with " << line;
}

}  // namespace
