// The JSON Schema in docs/ describes real twins: a twin of a real run validates, and a twin with a
// required key missing or a figure of the wrong type does not. The validator is python3's
// jsonschema when it is installed; otherwise a check in C++ of the schema's required keys and types
// for the top level, the count rows and the main statistics.
#include <gtest/gtest.h>

#include <fstream>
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

bool HavePythonJsonschema() {
  return RunProgram("/usr/bin/env", {"python3", "-c", "import jsonschema"}, ".").status == 0;
}

bool TypeMatches(const Json& value, const Json& type) {
  if (type.is_array()) {
    for (const Json& t : type)
      if (TypeMatches(value, t)) return true;
    return false;
  }
  const std::string t = type.get<std::string>();
  if (t == "null") return value.is_null();
  if (t == "number") return value.is_number();
  if (t == "integer") return value.is_number_integer();
  if (t == "string") return value.is_string();
  if (t == "boolean") return value.is_boolean();
  if (t == "array") return value.is_array();
  if (t == "object") return value.is_object();
  return false;
}

// Required keys and the types of properties of one object against its schema (references to
// $defs/num resolved), for the C++ fallback.
std::string CheckObject(const Json& value, const Json& schema, const Json& root, const std::string& where) {
  if (!value.is_object()) return where + " is not an object";
  for (const Json& key : schema.value("required", Json::array()))
    if (!value.contains(key.get<std::string>())) return where + " lacks " + key.get<std::string>();
  for (const auto& [key, sub] : schema["properties"].items()) {
    if (!value.contains(key)) continue;
    const Json& s = sub.contains("$ref") ? root["$defs"]["num"] : sub;
    if (s.contains("type") && !TypeMatches(value[key], s["type"])) return where + "." + key + " has the wrong type";
  }
  return "";
}

// Empty text when the twin validates, otherwise the validator's complaint.
std::string Validate(const Json& twin, const std::string& dir) {
  const std::string file = dir + "/twin-under-test.json";
  std::ofstream(file) << twin.dump();
  if (HavePythonJsonschema()) {
    const ProgramResult r = RunProgram(
        "/usr/bin/env",
        {"python3", "-c",
         "import json,sys,jsonschema\n"
         "s=json.load(open(sys.argv[1]));d=json.load(open(sys.argv[2]))\n"
         "jsonschema.Draft202012Validator.check_schema(s)\n"
         "e=list(jsonschema.Draft202012Validator(s).iter_errors(d))\n"
         "print('\\n'.join(x.message[:200] for x in e[:5]));sys.exit(1 if e else 0)",
         kSchemaPath, file},
        ".");
    return r.status == 0 ? "" : "invalid: " + r.output;
  }
  const Json schema = Schema();
  std::string problem = CheckObject(twin, schema, schema, "twin");
  if (!problem.empty()) return problem;
  for (const Json& row : twin["counts"]) {
    problem = CheckObject(row, schema["properties"]["counts"]["items"], schema, "count row");
    if (!problem.empty()) return problem;
  }
  if (twin["main"].is_object())
    problem = CheckObject(twin["main"], schema["properties"]["main"]["anyOf"][1], schema, "main");
  return problem;
}

TEST(ResultsSchema, ARealTwinValidatesAndAFaultyOneDoesNot) {
  std::printf("validator: %s\n", HavePythonJsonschema() ? "python3 jsonschema" : "required keys and types (C++)");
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
