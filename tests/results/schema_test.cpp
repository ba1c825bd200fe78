// The JSON Schema in docs/ describes real twins: a twin of a real run (of this build's program, a
// plain or a cover one) validates, and a twin with a required key missing, a figure of the wrong
// type or a key the schema does not list does not. The validator is python3's jsonschema (Debian
// python3-jsonschema). Every key the schema lists is named in docs/results.md.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "results/twin_test_support.h"
#include "support/run_program.h"

using Json = nlohmann::ordered_json;

namespace {

const std::string kSchemaPath = SIM_SOURCE_DIR "/docs/results-schema.json";

Json Schema() {
  std::ifstream in(kSchemaPath);
  return Json::parse(in);
}

// A python3 that has jsonschema: Debian's first, then the one on the PATH; empty when none has.
std::string PythonWithJsonschema() {
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (RunProgram("/usr/bin/env", {python, "-c", "import jsonschema"}, ".").status == 0) return python;
  return "";
}

// Empty text when the twin validates, otherwise the validator's complaint.
std::string Validate(const Json& twin, const std::string& dir) {
  const std::string python = PythonWithJsonschema();
  if (python.empty()) return "no validator: install the Debian package python3-jsonschema";
  const std::string file = dir + "/twin-under-test.json";
  std::ofstream(file) << twin.dump();
  const ProgramResult r = RunProgram(
      "/usr/bin/env",
      {python, "-c",
       "import json,sys,jsonschema\n"
       "s=json.load(open(sys.argv[1]));d=json.load(open(sys.argv[2]))\n"
       "jsonschema.Draft202012Validator.check_schema(s)\n"
       "e=list(jsonschema.Draft202012Validator(s).iter_errors(d))\n"
       "print('\\n'.join(x.message[:200] for x in e[:5]));sys.exit(1 if e else 0)",
       kSchemaPath, file},
      ".");
  return r.status == 0 ? "" : "invalid: " + r.output;
}

TEST(ResultsSchema, ARealTwinValidatesAndAFaultyOneDoesNot) {
  const TwinRun run = RunWithTwins(R"(decks = 6
shufflePoint = 234
tableName = HILO
systemName = HILO
deckResolution = 2
betsByCount = -90..1: 1, 2: 2, 3: 4, 4..90: 8
coverBets.won = -90..1: 1, 2: 2, 3: 4, 4..90: 8
coverBets.lost = -90..1: 1, 2: 2, 3..90: 4
coverBets.pushed = -90..90: 99
maxSessions = 0
maxShoes = 300
startBank = 1000
aimBank = 2000
reportName = SCHEMA
reportOptions = reportAcCorr, reportUpCardBj
)");
  ASSERT_EQ(run.status, 0) << run.output;
  const Json twin = run.Twin();
  EXPECT_EQ(Validate(twin, run.dir->path()), "");

  Json missing = twin;
  missing.erase("counts");
  EXPECT_NE(Validate(missing, run.dir->path()), "");
  Json wrongType = twin;
  wrongType["counts"][0]["advantage"] = "high";
  EXPECT_NE(Validate(wrongType, run.dir->path()), "");
  Json wrongMain = twin;
  wrongMain["main"]["roundsPlayed"] = 1.5;
  EXPECT_NE(Validate(wrongMain, run.dir->path()), "");
  // A key the schema does not list, at the top, in a count row and in the decision figures.
  for (const char* where : {"top", "count row", "performance"}) {
    Json extra = twin;
    Json& object = std::string(where) == "top" ? extra : (where[0] == 'c' ? extra["counts"][0] : extra["performance"]);
    object["undocumentedFigure"] = 1;
    EXPECT_NE(Validate(extra, run.dir->path()), "") << where;
  }
}

// Collects the names of the properties the schema lists, at any depth.
void PropertyNames(const Json& schema, std::set<std::string>& names) {
  if (schema.is_object()) {
    if (schema.contains("properties") && schema["properties"].is_object())
      for (const auto& [name, sub] : schema["properties"].items()) names.insert(name);
    for (const auto& [key, sub] : schema.items()) PropertyNames(sub, names);
  } else if (schema.is_array()) {
    for (const Json& sub : schema) PropertyNames(sub, names);
  }
}

TEST(ResultsSchema, EveryKeyIsDocumented) {
  std::ifstream in(SIM_SOURCE_DIR "/docs/results.md");
  std::stringstream text;
  text << in.rdbuf();
  const std::string docs = text.str();
  std::set<std::string> names;
  PropertyNames(Schema(), names);
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names)
    EXPECT_NE(docs.find("`" + name + "`"), std::string::npos) << "docs/results.md does not name `" << name << "`";
}

// The key of a run resumed without its postponed file's digest: true, or absent.
TEST(ResultsSchema, TheUnverifiedKeyIsTrueOrAbsent) {
  const TwinRun run = RunWithTwins("decks = 6\nmaxShoes = 2\n");
  ASSERT_EQ(run.status, 0) << run.output;
  Json twin = run.Twin();
  EXPECT_FALSE(twin.contains("unverified"));
  twin["unverified"] = true;
  EXPECT_EQ(Validate(twin, run.dir->path()), "");
  twin["unverified"] = false;
  EXPECT_NE(Validate(twin, run.dir->path()), "");
}

TEST(ResultsSchema, ATwinWithoutRoundsValidates) {
  // Without a counting system the count stays 0, so a bet from +10 on is never placed.
  const TwinRun run = RunWithTwins("decks = 6\nbetsByCount = -90..9: 0, 10..90: 1\ncoverBets.lost = -90..9: 0, 10..90: 1\n"
                                   "coverBets.pushed = -90..9: 0, 10..90: 1\ncoverBets.won = -90..9: 0, 10..90: 1\n"
                                   "maxShoes = 2\n");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Validate(run.Twin(), run.dir->path()), "");
}

}  // namespace
