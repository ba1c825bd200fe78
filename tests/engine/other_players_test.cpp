// Other players: face-down cards counted only when turned up, the fixed strategy, dealerUnneeded.
#include <gtest/gtest.h>

#include "engine/other_players.h"
#include "engine/shoe.h"
#include "engine_table.h"

using namespace engine_test;

namespace {

struct OtherCase {
  const char* name;
  std::vector<int> cards;  // the player's two cards, then the cards the player draws
  int up;
  bool faceUp;
  int runningCount;   // after the turn
  int pendingCards;   // after the turn
  int cardsDrawn;
  int dealerUnneeded;
  bool holeCard = true, das = true, late = false, early = false;
};

class OtherPlayer : public ::testing::TestWithParam<OtherCase> {};

TEST_P(OtherPlayer, PlaysAndCounts) {
  const OtherCase& k = GetParam();
  StandardTable();
  sim.faceUp = k.faceUp;
  sim.holeCardGame = k.holeCard;
  sim.doubleAfterSplit = k.das;
  sim.lateSurrender = k.late || k.early;
  sim.earlySurrender = k.early;
  sim.players = 2;
  ScriptShoe(k.cards);
  sim.otherCard1[1] = DrawCard(k.faceUp);
  sim.otherCard2[1] = DrawCard(k.faceUp);
  sim.dealerUp = Byte(k.up);
  sim.dealerUnneeded = 1;
  PlayOtherPlayer(1);
  EXPECT_EQ(sim.runningCount, k.runningCount);
  EXPECT_EQ(sim.pendingCards, k.pendingCards);
  EXPECT_EQ(sim.dealPos - 3, k.cardsDrawn);
  EXPECT_EQ(sim.dealerUnneeded, k.dealerUnneeded);
}

// Hi-Lo values; the dealer's up card is set, not dealt, so it is not counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, OtherPlayer,
    ::testing::Values(
        // A face-down player who stands keeps both cards hidden.
        OtherCase{"FaceDownStands", {10, 7}, 6, false, 0, 2, 0, 0},
        OtherCase{"FaceUpStands", {10, 7}, 6, true, -1, 0, 0, 0},
        // Doubling shows the first two cards and hides the doubling card.
        OtherCase{"FaceDownDoubles", {5, 6, 10}, 6, false, 2, 1, 1, 0},
        OtherCase{"FaceUpDoubles", {5, 6, 10}, 6, true, 1, 0, 1, 0},
        // Hard doubling ignores the table's doubling restrictions: 9 against 3.
        OtherCase{"NineDoublesAgainstThree", {5, 4, 2}, 3, true, 3, 0, 1, 0},
        // 8,8 against a ten in a European game is hit, not split.
        OtherCase{"EightsEuropeanHit", {8, 8, 3}, 10, false, 1, 2, 1, 0, false},
        // 8,8 against an ace surrenders with early surrender: both cards shown, nothing drawn.
        OtherCase{"EightsSurrenderEarly", {8, 8}, 11, false, 0, 0, 0, 1, true, true, false, true},
        OtherCase{"SixteenSurrenders", {10, 6}, 10, false, 0, 0, 0, 1, true, true, true},
        // 4,4 against a 5 is split with DAS: each 4 takes a 6 and doubles 10 (doubling card hidden).
        OtherCase{"FoursSplitAndDouble", {4, 4, 6, 2, 6, 3}, 5, false, 4, 2, 4, 0},
        OtherCase{"FoursWithoutDasHit", {4, 4, 10}, 5, true, 1, 0, 1, 0, true, false},
        // A bust or a blackjack leaves the dealer's hand unneeded.
        OtherCase{"BustKeepsDealerUnneeded", {10, 6, 10}, 10, true, -1, 0, 1, 1},
        OtherCase{"BlackjackKeepsDealerUnneeded", {11, 10}, 10, true, -2, 0, 0, 1},
        // Split aces take one card each and need the dealer.
        OtherCase{"AcesSplitOneCardEach", {11, 11, 9, 10}, 6, true, -3, 0, 2, 0},
        // Soft 18 hits against a ten: A,7 takes a 10 (18 hard) and stands.
        OtherCase{"SoftEighteenHitsAgainstTen", {11, 7, 10}, 10, true, -2, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
