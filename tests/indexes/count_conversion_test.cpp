// The count an index run bins a hand by is the engine's: the running count over the decks not
// seen, estimated to the deck resolution, then truncated or rounded with ties to even.
#include <gtest/gtest.h>

#include "indexes/count_conversion.h"

namespace {

IndexSettings Counter(int tcType, int resolution, bool rounding) {
  IndexSettings s;
  s.tcType = tcType;
  s.deckResolution = resolution;
  s.rounding = rounding;
  return s;
}

struct CountCase {
  int tcType, resolution;
  bool rounding;
  int rc;
  long unseen;
  double real;
  int bin;
};

// Worked by hand: 130 cards are 2.5 decks, 104 two; to the half deck 100 cards are 3.85 halves,
// rounded to 4, so 2 decks; per half deck 156 cards are 6 halves.
const CountCase kCases[] = {
    {1, 0, false, 5, 130, 2.0, 2},     // +5 over 2.5 decks
    {1, 0, false, 7, 104, 3.5, 3},     // +3.5 truncates to 3
    {1, 0, true, 7, 104, 3.5, 4},      // and rounds to 4 (ties to even)
    {1, 0, true, 5, 104, 2.5, 2},      // 2.5 rounds to 2 (ties to even)
    {1, 0, false, -7, 104, -3.5, -3},  // truncation is toward zero
    {1, 0, true, -7, 104, -3.5, -4},
    {1, 0, false, -1, 104, -0.5, 0},
    {1, 2, false, 6, 100, 3.0, 3},     // 100 cards estimated as 4 half decks: 6 / 2
    {1, 2, false, 5, 100, 2.5, 2},
    {2, 0, false, 6, 156, 1.0, 1},     // per half deck: 6 / 6
    {0, 0, false, -13, 200, -13, -13},  // no conversion: the running count itself
    {1, 0, false, 0, 52, 0, 0},
};

TEST(IndexCount, AsTheEngineComputesIt) {
  for (const CountCase& c : kCases) {
    const CountAt at = CountOf(Counter(c.tcType, c.resolution, c.rounding), c.rc, c.unseen);
    EXPECT_NEAR(at.real, c.real, 1e-6) << c.rc << " over " << c.unseen;
    EXPECT_EQ(at.bin, c.bin) << c.rc << " over " << c.unseen << (c.rounding ? " rounded" : " truncated");
  }
}

// A shoe of six standard decks adds up to 0 in Hi-Lo and to +24 in KO, which starts at -24.
TEST(IndexCount, StartCountOfTheFullShoe) {
  ExactRules rules;
  rules.decks = 6;
  const std::array<int, 11> hilo = {0, -1, 1, 1, 1, 1, 1, 0, 0, 0, -1};
  const std::array<int, 11> ko = {0, -1, 1, 1, 1, 1, 1, 1, 0, 0, -1};
  EXPECT_EQ(DefaultStartCount(hilo, rules), 0);
  EXPECT_EQ(DefaultStartCount(ko, rules), -24);
}

}  // namespace
