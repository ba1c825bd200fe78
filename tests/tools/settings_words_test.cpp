// The settings text in a counter's words: penetration as a share of the shoe, the one-line rules
// summary expanded into its fields, and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings_text.h"

namespace {

struct Read {
  bool ok = false;
  SettingsRecord record{};
  SettingsTextExtras extras;
  std::string errors;
};

Read ReadText(const std::string& text) {
  Read r;
  r.record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  r.ok = ApplySettingsText(text, r.record, errors, r.extras);
  for (const SettingsTextError& e : errors) r.errors += std::to_string(e.line) + ": " + e.message + "\n";
  return r;
}

long Field(const Read& r, const char* name) {
  const std::string n = name;
  if (n == "decks") return IntegerValue(r.record.decks);
  if (n == "shufflePoint") return IntegerValue(r.record.shufflePoint);
  if (n == "maxSplits") return IntegerValue(r.record.maxSplits);
  if (n == "unitMult") return IntegerValue(r.record.unitMult);
  return -1;
}

// ruleBits by bit: doubleAfterSplit 0, doubleAnyTwo 1, softDoubling 2, hardDoubleAnyTwo 3,
// hardDouble9to11 4, hardDouble10to11 5, dealerHitsSoft17 6, holeCardGame 7, lateSurrender 8,
// earlySurrender 9, earlySurrenderVsTen 10, lateSurrenderVsAce 11, resplitAces 12.
unsigned Bits(std::initializer_list<int> bits) {
  unsigned word = 0;
  for (int b : bits) word |= 1u << b;
  return word;
}

TEST(SettingsWords, PenetrationIsTheCutCardAsAShareOfTheShoe) {
  // 75 % of 8 x 52 = 416 cards is 312; 4.5 decks of six is 4.5 x 52 = 234; 2/3 of one deck is
  // 34.67 cards, 35 to the nearest card.
  const struct {
    const char* text;
    long shufflePoint;
  } cases[] = {{"decks = 8\npenetration = 75 %\n", 312},
               {"penetration = 4.5 decks\n", 234},
               {"penetration = 75%\ndecks = 8\n", 312},
               {"decks = 1\npenetration = 66.67 %\n", 35}};
  for (const auto& c : cases) {
    const Read r = ReadText(c.text);
    ASSERT_TRUE(r.ok) << c.text << r.errors;
    EXPECT_EQ(Field(r, "shufflePoint"), c.shufflePoint) << c.text;
  }
}

TEST(SettingsWords, TheRulesLineStandsForItsFields) {
  // 6:5 does not fit the record's halves: the payoff goes to the extension and the money unit is
  // made five times finer.
  Read r = ReadText("rules = 6D H17 DAS LS RSA 6:5\n");
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(Field(r, "decks"), 6);
  EXPECT_EQ(r.record.ruleBits.Value(), Bits({0, 1, 2, 3, 6, 7, 8, 12}));
  EXPECT_EQ(r.extras.blackjackPays, "6:5");
  EXPECT_EQ(Field(r, "unitMult"), 5);
  // Without a hole card, doubling 10 and 11 only, split to two hands; lower case is read too.
  r = ReadText("rules = 2d enhc d10 sp2\n");
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(Field(r, "decks"), 2);
  EXPECT_EQ(Field(r, "maxSplits"), 1);
  EXPECT_EQ(r.record.ruleBits.Value(), Bits({5}));
  // The flags the line does not decide come from ruleBits beside it; the decks it agrees with.
  r = ReadText("decks = 6\nrules = 6D S17 DAS\nruleBits = doubleAfterSplit, doubleAnyTwo, holeCardGame, noSplitDifferentTens\n");
  ASSERT_TRUE(r.ok) << r.errors;
  EXPECT_EQ(r.record.ruleBits.Value(), Bits({0, 1, 2, 3, 7, 15}));
}

TEST(SettingsWords, RefusesUnknownTokensAndContradictionsNamingThem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"rules = 6D H17 DAZ\n", "1: rules: unknown token \"DAZ\""},
      {"rules = H17 S17\n", "1: rules: H17 and S17 both say whether the dealer hits soft 17"},
      {"rules = \n", "1: rules: the line names no rule"},
      {"decks = 8\nrules = 6D\n", "2: rules: 6D contradicts decks on line 1: decks = 8; give the rule once"},
      {"rules = 6D H17\nruleBits = doubleAnyTwo, holeCardGame\n", "1: rules: \"6D H17\" contradicts ruleBits on line 2: dealerHitsSoft17 (the line has it, ruleBits not)"},
      {"blackjackPays = 3:2\nrules = 6:5\n", "2: rules: 6:5 contradicts blackjackPays on line 1: blackjack pays 3:2"},
      {"shufflePoint = 200\npenetration = 75 %\n", "2: penetration and shufflePoint (line 1) both set the cut card"},
      {"penetration = 0 %\n", "1: penetration: \"0 %\" must be a share of the shoe above 0 %"},
      {"penetration = 7 decks\n", "at most the 6 decks of the shoe"},
      {"penetration = deep\n", "1: penetration: \"deep\""},
  };
  for (const auto& c : cases) {
    const Read r = ReadText(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.text << r.errors;
  }
}

}  // namespace
