// The pure parts of simulate sweep and compare: reading --vary, the cross product of the points,
// the CSV of the rows, and the comparison of twins with the errors of their differences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "simulate/compare_command.h"
#include "simulate/sweep_points.h"

using Json = nlohmann::ordered_json;

namespace {

// ParseVary takes the text, the names of the variables, the fields varied so far, and fills the
// field or the error. The kind follows from the name before the equals sign: a setting, a variable
// of the given set, or spread.
TEST(SweepVary, ReadsFieldsVariablesAndSpreads) {
  const std::set<std::string> tested = {"H17", "DAS"};
  SweepField field;
  std::string error;
  ASSERT_TRUE(ParseVary("penetration=60 %, 75 %,90 %", tested, {}, field, error)) << error;
  EXPECT_EQ(field.kind, SweepFieldKind::kSetting);
  // The blank after a comma is dropped, but the one inside "60 %" is part of the value.
  EXPECT_EQ(field.values, (std::vector<std::string>{"60 %", "75 %", "90 %"}));
  // Values holding commas are separated by |.
  ASSERT_TRUE(ParseVary("ruleBits=doubleAnyTwo, holeCardGame|doubleAnyTwo, dealerHitsSoft17, holeCardGame", tested, {},
                        field, error))
      << error;
  // The same field held three values after the first call, so a size of 2 also shows that
  // ParseVary replaces the list and does not add to it.
  EXPECT_EQ(field.values.size(), 2u);
  // The truth values are read in either case.
  ASSERT_TRUE(ParseVary("H17=true,FALSE", tested, {}, field, error)) << error;
  EXPECT_EQ(field.kind, SweepFieldKind::kVariable);
  ASSERT_TRUE(ParseVary("spread=1-8,1-12", tested, {}, field, error)) << error;
  EXPECT_EQ(field.kind, SweepFieldKind::kSpread);
}

TEST(SweepVary, RefusesWhatItCannotSweepNamingIt) {
  const std::set<std::string> tested = {"H17"};
  SweepField decks;
  std::string error;
  // This field is kept for the end of the test, where it stands for a --vary already given.
  ASSERT_TRUE(ParseVary("decks=6,8", tested, {}, decks, error));
  // The messages are fragments, found anywhere in the error. Names are matched with their case:
  // Decks is refused, with decks suggested.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"decs=6,8", "--vary decs=6,8: no field is called \"decs\""},
      {"Decks=6,8", "(did you mean decks?)"},
      {"decks=", "--vary decks=: the list of values is empty"},
      {"decks=6,,8", "an empty value in the list"},
      {"decks=6,6", "the value 6 is given twice"},
      {"H17=yes", "the variable H17 is TRUE or FALSE, not \"yes\""},
      {"spread=0-8", "a swept spread starts at a bet of 1 or more"},
      {"spread=8-1", "spread"},
      {"decks", "expected FIELD=V1,V2,..."},
  };
  for (const auto& c : cases) {
    SweepField field;
    // Cleared so that a message left by the case before cannot satisfy this one.
    error.clear();
    EXPECT_FALSE(ParseVary(c.text, tested, {}, field, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
  }
  // The name alone makes the clash: 2 and 4 are new values, yet decks is already in the list of
  // varied fields.
  SweepField again;
  EXPECT_FALSE(ParseVary("decks=2,4", tested, {decks}, again, error));
  EXPECT_NE(error.find("decks is varied twice"), std::string::npos) << error;
}

TEST(SweepPoints, AreTheCrossProductWithTheLastFieldFastest) {
  // Two values by three give six points. A point holds indices into each field's values, not the
  // values: {0, 2} is 6 decks at 90 %, and the decks move on only after all three penetrations.
  const std::vector<SweepField> fields = {{"decks", SweepFieldKind::kSetting, {"6", "8"}},
                                          {"penetration", SweepFieldKind::kSetting, {"60 %", "75 %", "90 %"}}};
  const std::vector<std::vector<std::size_t>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
  EXPECT_EQ(SweepPoints(fields), expected);
}

TEST(SweepCsv, QuotesTextsWithCommasAndLeavesNullsEmpty) {
  // score is null and six other columns have no key in the row. Both leave an empty cell, so seven
  // commas follow 0.5 and each row keeps the header's ten columns.
  const Json rows = Json::array({{{"betsByCount", "-90..1: 1, 2..90: 4"}, {"rounds", 1000}, {"advantage", 0.5},
                                  {"score", nullptr}}});
  const std::string csv = SweepCsv({"betsByCount"}, rows);
  EXPECT_EQ(csv,
            "betsByCount,rounds,advantage,advantage_se,win_per_round,sd_per_round,di,score,n0,ror\n"
            "\"-90..1: 1, 2..90: 4\",1000,0.5,,,,,,,\n");
}

// A twin with the keys compare reads: decks in its settings, the advantage and DI with errors.
Json Twin(const std::string& decks, double advantage, double advantageSe, double di, double diSe) {
  // The figures agree with each other: for DI 5 the score is 25 and the win per round 5 x 2.0 /
  // 1000 = 0.01. The decks appear twice, as a number in the rules and as text in the inputs, so
  // the argument must read as a whole number.
  return Json{{"schema", 1},
              {"program", "simstd"},
              {"seed", 7},
              {"rules", {{"decks", std::stoi(decks)}}},
              {"inputs", {{"settings", {{"decks", decks}, {"maxSplits", "3"}}}}},
              {"main", {{"roundsPlayed", 1000}, {"initialBetAdvantage", advantage}, {"initialBetAdvantageSe", advantageSe}}},
              {"performance",
               {{"di", di}, {"diSe", diSe}, {"score", di * di}, {"sdPerRound", 2.0}, {"winPerRound", di * 2.0 / 1000}}}};
}

// The result refers into the comparison, which must outlive it. For an unknown name it is a null
// value, static so that the reference stays valid after the return.
const Json& Figure(const Json& comparison, const std::string& name) {
  for (const Json& f : comparison["figures"])
    if (f["figure"] == name) return f;
  static const Json none;
  return none;
}

TEST(Compare, GivesEachDifferenceItsErrorAndZ) {
  // 1.5 - 1.0 = 0.5 with sqrt(0.2^2 + 0.15^2) = 0.25: z 2, within three errors; 2.0 - 1.0 = 1.0
  // with sqrt(0.04 + 0.01) = 0.2236: z 4.47, beyond. SCORE's error is 2 x DI x DI's: for DI 5 +-
  // 1 it is 10, for DI 7 +- 1 14, so 49 - 25 = 24 has sqrt(100 + 196) = 17.2.
  const Json c = CompareTwins({Twin("6", 1.0, 0.2, 5, 1), Twin("6", 1.5, 0.15, 7, 1), Twin("8", 2.0, 0.1, 5, 1)},
                              {"a.json", "b.json", "c.json"});
  // Differences are taken from the first twin: entry 0 is b less a, entry 1 is c less a.
  const Json& advantage = Figure(c, "advantage");
  EXPECT_DOUBLE_EQ(advantage["differences"][0]["difference"].get<double>(), 0.5);
  EXPECT_NEAR(advantage["differences"][0]["se"].get<double>(), 0.25, 1e-12);
  EXPECT_NEAR(advantage["differences"][0]["z"].get<double>(), 2.0, 1e-12);
  EXPECT_FALSE(advantage["differences"][0]["beyondThreeSe"].get<bool>());
  EXPECT_NEAR(advantage["differences"][1]["z"].get<double>(), 1.0 / std::sqrt(0.05), 1e-12);
  EXPECT_TRUE(advantage["differences"][1]["beyondThreeSe"].get<bool>());
  EXPECT_NEAR(Figure(c, "score")["differences"][0]["se"].get<double>(), std::sqrt(296.0), 1e-9);
  // Only decks differs among the inputs (and the rules line that says it).
  std::vector<std::string> differ;
  // maxSplits is 3 in all the twins and so must stay out of the list; the order of the names is
  // checked too.
  for (const Json& d : c["inputsThatDiffer"]) differ.push_back(d["input"]);
  EXPECT_EQ(differ, (std::vector<std::string>{"rulesLine", "decks"}));
  // The advantage of c lies beyond three errors, so the text has a difference to mark with a star.
  EXPECT_NE(ComparisonText(c).find(" *"), std::string::npos);
}

TEST(Compare, ARunWithItselfDiffersInNothing) {
  const Json twin = Twin("6", 1.0, 0.2, 5, 1);
  const Json c = CompareTwins({twin, twin}, {"a.json", "a.json"});
  EXPECT_TRUE(c["inputsThatDiffer"].empty());
  for (const Json& f : c["figures"]) {
    const Json& d = f["differences"][0];
    // get<double>() throws on a null, so a difference that is no number is left out of the check
    // for 0; its flag must still be false.
    if (d["difference"].is_number()) {
      EXPECT_EQ(d["difference"].get<double>(), 0) << f["figure"];
    }
    EXPECT_FALSE(d["beyondThreeSe"].get<bool>());
  }
}

}  // namespace
