// The plain-words rules line of a twin, from its rules and bets.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "results/rules_line.h"

using Json = nlohmann::ordered_json;

namespace {

// Checks the one-line rules text against exact strings. The rules object is wrapped in a bare twin
// with cover betting off and handed to RulesLineOfTwin; a second twin changes the first one's
// rules to bring out the other wordings.
Json Twin(Json rules) { return Json{{"coverBetting", false}, {"rules", rules}}; }

TEST(RulesLine, SaysTheGameAsCountersWriteIt) {
  const Json sixDeck = {{"decks", 6},          {"useShufflePoint", true}, {"penetration", 75.0},
                        {"players", 1},        {"systemName", "HILO"},    {"blackjackPays", "3:2"},
                        {"holeCardGame", true}, {"surrender", "late"},    {"dealerHitsSoft17", false},
                        {"doubleAnyTwo", true}, {"doubleAfterSplit", true}, {"resplitAces", false},
                        {"unitMult", 1},       {"bets", {{"bet", {1, 1, 2, 4, 8, 12}}}}};
  // One player, a hole card, doubling on any two cards and no resplitting of aces add no words;
  // the spread runs from the smallest bet, 1, to the largest, 12.
  EXPECT_EQ(RulesLineOfTwin(Twin(sixDeck)), "6 decks, S17, DAS, late surrender, 3:2, 75 % penetration; Hi-Lo; spread 1-12");
  // 208 of 312 cards is 66.67 %; doubling on 10 and 11 only; flat bets of basic strategy.
  Json other = sixDeck;
  // update replaces whole top-level keys, so the new bets drop the old row, while unitMult and
  // useShufflePoint carry over.
  other.update({{"decks", 8}, {"penetration", 200.0 * 100 / 300}, {"players", 2}, {"systemName", "BASIC"},
                {"blackjackPays", "6:5"}, {"holeCardGame", false}, {"surrender", "none"}, {"dealerHitsSoft17", true},
                {"doubleAnyTwo", false}, {"hardDouble10to11", true}, {"doubleAfterSplit", false},
                {"resplitAces", true}, {"bets", {{"bet", {1, 1, 1}}}}});
  EXPECT_EQ(RulesLineOfTwin(Twin(other)),
            "8 decks, H17, no DAS, double 10-11, no surrender, RSA, no hole card, 6:5, 2 players, 66.7 % penetration; "
            "basic strategy; flat bets");
}

}  // namespace
