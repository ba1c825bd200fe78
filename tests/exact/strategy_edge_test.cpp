// House edges off the top against the published combinatorial figures, and the six-deck basic
// strategy against the published chart.
#include <gtest/gtest.h>

#include <string>

#include "exact/analysis.h"

namespace {

constexpr int kAce = 1, kTen = 10;

ExactRules Game(int decks, bool das, bool h17 = false) {
  ExactRules r;
  r.decks = decks;
  r.doubleAfterSplit = das;
  r.hitSoft17 = h17;
  return r;
}

struct PublishedEdge {
  int decks;
  bool das;
  double edge;  // per cent
};

// Published off-the-top house edges (double any two, split to four hands, no resplit of aces, one
// card to split aces, peek, 3:2). They are reproduced by play on the exact cards; the tables'
// total-dependent strategy gives up a little more, most in two decks.
TEST(HouseEdge, PublishedFiguresWithinAHundredthOfAPoint) {
  for (const PublishedEdge c : {PublishedEdge{6, true, 0.403}, PublishedEdge{6, false, 0.545},
                                PublishedEdge{8, true, 0.431}, PublishedEdge{2, true, 0.178}}) {
    const ExactRules rules = Game(c.decks, c.das);
    const DealerTable dealer(rules.hitSoft17);
    Analyzer exact(rules, dealer, true);
    const double cd = 100 * exact.Edge().edge;
    EXPECT_NEAR(cd, c.edge, 0.01) << c.decks << " decks, DAS " << c.das;
    Analyzer basic(rules, dealer);
    basic.ChooseStrategy();
    const EdgeParts td = basic.Edge();
    // Fixed tables can only lose against choices made on the exact cards.
    EXPECT_GE(100 * td.edge, cd - 1e-9);
    EXPECT_GE(100 * td.edge, 100 * td.cdEdge - 1e-9);
    EXPECT_GE(100 * td.cdEdge, cd - 1e-9);
    if (c.decks >= 6) EXPECT_NEAR(100 * td.edge, c.edge, 0.01) << c.decks << " decks, DAS " << c.das;
    else EXPECT_NEAR(100 * td.edge, c.edge, 0.03) << c.decks << " decks, DAS " << c.das;
  }
}

// The player's blackjack chance 32n / (13 (52n - 1)) and the dealer's, the same off the top.
TEST(HouseEdge, BlackjackFrequencies) {
  for (int n : {1, 2, 6, 8}) {
    const ExactRules rules = Game(n, true);
    const DealerTable dealer(false);
    Analyzer a(rules, dealer);
    a.ChooseStrategy();
    const EdgeParts e = a.Edge();
    const double expected = 32.0 * n / (13.0 * (52.0 * n - 1));
    EXPECT_NEAR(e.blackjackFreq, expected, 1e-12) << n;
    EXPECT_NEAR(e.dealerBlackjackFreq, expected, 1e-12) << n;
    EXPECT_NEAR(e.blackjackFreq + e.doubleFreq + e.splitFreq + e.surrenderFreq + e.otherFreq, 1, 1e-12);
    EXPECT_NEAR(-e.edge, e.blackjackEv + e.doubleEv + e.splitEv + e.surrenderEv + e.otherEv, 1e-12);
  }
}

// Effects of single rules on six decks, as published: no DAS +0.14, late surrender -0.09,
// resplitting aces -0.07, hitting split aces -0.18, doubling 10-11 only +0.20, 6:5 +1.36.
TEST(HouseEdge, PublishedEffectsOfSingleRules) {
  const ExactRules base = Game(6, true);
  auto edge = [](const ExactRules& r) {
    const DealerTable dealer(r.hitSoft17);
    Analyzer a(r, dealer, true);
    return 100 * a.Edge().edge;
  };
  const double e0 = edge(base);
  ExactRules r = base;
  r.doubleAfterSplit = false;
  EXPECT_NEAR(edge(r) - e0, 0.14, 0.02);
  r = base;
  r.lateSurrender = true;
  EXPECT_NEAR(edge(r) - e0, -0.09, 0.02);
  r = base;
  r.resplitAces = true;
  EXPECT_NEAR(edge(r) - e0, -0.07, 0.02);
  r = base;
  r.hitSplitAces = true;
  EXPECT_NEAR(edge(r) - e0, -0.18, 0.03);
  r = base;
  r.hardDouble.fill(false);
  r.hardDouble[10] = r.hardDouble[11] = true;
  r.softDouble = false;
  EXPECT_NEAR(edge(r) - e0, 0.20, 0.03);
  r = base;
  r.blackjackPays = 1.2;
  EXPECT_NEAR(edge(r) - e0, 1.36, 0.02);
}

// Letters by up card 2..9, ten, ace: the published chart for four to eight decks.
std::string Row(const std::array<bool, 11>& row) {
  std::string s;
  for (int u = 2; u <= 11; ++u) s += row[u == 11 ? kAce : u] ? 'x' : '.';
  return s;
}

TEST(BasicStrategy, SixDecksMatchesThePublishedChart) {
  for (bool h17 : {false, true}) {
    for (bool das : {true, false}) {
      ExactRules rules = Game(6, das, h17);
      rules.lateSurrender = true;
      const DealerTable dealer(h17);
      Analyzer a(rules, dealer);
      a.ChooseStrategy();
      const BasicStrategy& s = a.Strategy();
      const std::string where = std::string(h17 ? "H17" : "S17") + (das ? " DAS" : " no DAS");
      //                               2345678 9TA
      EXPECT_EQ(Row(s.hardStand[12]), "..xxx.....") << where;
      for (int t = 13; t <= 16; ++t) EXPECT_EQ(Row(s.hardStand[t]), "xxxxx.....") << where << " " << t;
      EXPECT_EQ(Row(s.hardStand[17]), "xxxxxxxxxx") << where;
      EXPECT_EQ(Row(s.hardDouble[7]), "..........") << where;
      EXPECT_EQ(Row(s.hardDouble[8]), "..........") << where;
      EXPECT_EQ(Row(s.hardDouble[9]), ".xxxx.....") << where;
      EXPECT_EQ(Row(s.hardDouble[10]), "xxxxxxxx..") << where;
      EXPECT_EQ(Row(s.hardDouble[11]), h17 ? "xxxxxxxxxx" : "xxxxxxxxx.") << where;
      EXPECT_EQ(Row(s.softDouble[13]), "...xx.....") << where;
      EXPECT_EQ(Row(s.softDouble[14]), "...xx.....") << where;
      EXPECT_EQ(Row(s.softDouble[15]), "..xxx.....") << where;
      EXPECT_EQ(Row(s.softDouble[16]), "..xxx.....") << where;
      EXPECT_EQ(Row(s.softDouble[17]), ".xxxx.....") << where;
      EXPECT_EQ(Row(s.softDouble[18]), h17 ? "xxxxx....." : ".xxxx.....") << where;
      EXPECT_EQ(Row(s.softDouble[19]), h17 ? "....x....." : "..........") << where;
      EXPECT_EQ(Row(s.softDouble[20]), "..........") << where;
      EXPECT_EQ(Row(s.soft18Stand), "xxxxxxx...") << where;
      EXPECT_EQ(Row(s.split[2]), das ? "xxxxxx...." : "..xxxx....") << where;
      EXPECT_EQ(Row(s.split[3]), das ? "xxxxxx...." : "..xxxx....") << where;
      EXPECT_EQ(Row(s.split[4]), das ? "...xx....." : "..........") << where;
      EXPECT_EQ(Row(s.split[5]), "..........") << where;
      EXPECT_EQ(Row(s.split[6]), das ? "xxxxx....." : ".xxxx.....") << where;
      EXPECT_EQ(Row(s.split[7]), "xxxxxx....") << where;
      EXPECT_EQ(Row(s.split[8]), "xxxxxxxxxx") << where;
      EXPECT_EQ(Row(s.split[9]), "xxxxx.xx..") << where;
      EXPECT_EQ(Row(s.split[kTen]), "..........") << where;
      EXPECT_EQ(Row(s.split[kAce]), "xxxxxxxxxx") << where;
      // Late surrender: 16 against 9, ten, ace; 15 against ten [H17: 15 and 17 against an ace too].
      EXPECT_EQ(Row(s.surrender[16]), ".......xxx") << where;
      EXPECT_EQ(Row(s.surrender[15]), h17 ? "........xx" : "........x.") << where;
      EXPECT_EQ(Row(s.surrender[17]), h17 ? ".........x" : "..........") << where;
      for (int t = 12; t <= 14; ++t) EXPECT_EQ(Row(s.surrender[t]), "..........") << where << " " << t;
    }
  }
}

}  // namespace

namespace {

// The edge grows with the decks about as a - b / decks; six and eight decks extrapolated that way
// land on the infinite deck's edge.
TEST(HouseEdge, InfiniteDeckIsTheLimitOfMoreDecks) {
  auto edge = [](int decks, bool infinite) {
    ExactRules r = Game(decks, true);
    r.infinite = infinite;
    const DealerTable dealer(false);
    Analyzer a(r, dealer);
    a.ChooseStrategy();
    return 100 * a.Edge().edge;
  };
  const double six = edge(6, false), eight = edge(8, false), infinite = edge(1, true);
  const double b = (eight - six) / (1.0 / 6 - 1.0 / 8);
  EXPECT_NEAR(eight + b / 8, infinite, 0.005);
  EXPECT_GT(infinite, eight + 0.05);
}

}  // namespace
