// The cells an index run can generate and the names --plays takes.
#include <gtest/gtest.h>

#include "exact/analysis.h"
#include "exact/dealer.h"
#include "indexes/deviations.h"

namespace {

BasicStrategy BasicOf(const ExactRules& rules) {
  const DealerTable dealer(rules.hitSoft17);
  Analyzer a(rules, dealer);
  a.ChooseStrategy();
  return a.Strategy();
}

ExactRules SixDecks(bool lateSurrender) {
  ExactRules r;
  r.decks = 6;
  for (int t = 4; t <= 21; ++t) r.hardDouble[t] = true;
  r.lateSurrender = lateSurrender;
  return r;
}

std::vector<std::string> Names(const std::vector<Deviation>& v) {
  std::vector<std::string> n;
  for (const Deviation& d : v) n.push_back(d.Name());
  return n;
}

TEST(IndexCells, TheEighteenAndTheFour) {
  const ExactRules rules = SixDecks(true);
  const BasicStrategy b = BasicOf(rules);
  const std::vector<std::string> i18 = {"insurance",  "16vT",       "15vT",       "TTv5 split", "TTv6 split",
                                        "10vT double", "12v3",      "12v2",       "11vA double", "9v2 double",
                                        "10vA double", "9v7 double", "16v9",      "13v2",       "12v4",
                                        "12v5",       "12v6",       "13v3"};
  EXPECT_EQ(Names(Illustrious18(rules, b)), i18);
  EXPECT_EQ(Names(Fab4(rules, b)),
            (std::vector<std::string>{"14vT surrender", "15vT surrender", "15v9 surrender", "15vA surrender"}));
  // Basic strategy hits 16 against a ten and stands on 12 against a 4 (six decks, S17).
  const std::vector<Deviation> v = Illustrious18(rules, b);
  EXPECT_FALSE(v[1].basicPlays);
  EXPECT_TRUE(v[14].basicPlays);
}

TEST(IndexCells, PlaysListSelects) {
  const ExactRules rules = SixDecks(true);
  const BasicStrategy b = BasicOf(rules);
  std::vector<Deviation> v;
  std::string error;
  ASSERT_TRUE(SelectDeviations("16vT,A7v2,88vT,insurance,16vt", rules, b, v, error)) << error;
  // 16 against a ten stands or surrenders; A,7 against a 2 stands or doubles; 8,8 splits (the cell
  // compares the other way round); the repeated 16vT adds nothing.
  EXPECT_EQ(Names(v), (std::vector<std::string>{"16vT", "16vT surrender", "A7v2", "A7v2 double", "88vT split",
                                                "insurance"}));
  EXPECT_TRUE(v[4].reversed);
}

TEST(IndexCells, RefusesWhatTheRulesDoNotAllow) {
  ExactRules rules = SixDecks(false);
  for (int t = 4; t <= 21; ++t) rules.hardDouble[t] = t == 10 || t == 11;
  const BasicStrategy b = BasicOf(rules);
  struct Case {
    const char* list;
    const char* says;
  } cases[] = {
      {"fab4", "allow no surrender"},
      {"A5vT", "no deviation for this hand"},  // soft 16 hits at every count: no cell
      {"16vX", "not i18, fab4"},
      {"", "no deviation named"},
  };
  for (const Case& c : cases) {
    std::vector<Deviation> v;
    std::string error;
    EXPECT_FALSE(SelectDeviations(c.list, rules, b, v, error)) << c.list;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.list << ": " << error;
  }
  // Doubling 9 is not allowed: 9 against a 2 is only the standing cell... which 9 does not have.
  std::vector<Deviation> v;
  std::string error;
  EXPECT_FALSE(SelectDeviations("9v2", rules, b, v, error));
}

}  // namespace
