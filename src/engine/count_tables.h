// Tabulated true counts: the results of the count formulas (shoe.h) for every running count and depth
// a run meets, computed once per set of counting settings, so that a round evaluates no extended-
// precision formula. A state outside the tables falls back to the formulas, so a table only ever
// gives the formula's own result.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "engine/shoe.h"

struct CountTableKey {
  bool tcOn = false, aceSideCount = false;
  Byte deckResolution = 0, acMult = 0, insuranceDivisor = 0, decks = 0;
  ShortInt aceAdjust = 0, minObs = 0, maxObs = 0, minObsTc = 0, maxObsTc = 0, startCount = 0;
  Word cardsInShoe = 0;
  Single unitsPerCard = 0, tcUnitFactor = 0, tcCardFactor = 0, acUnitFactor = 0, acCardFactor = 0,
         aceTermAc = 0;
  std::array<ShortInt, 10> countValues{};  // cards 2..11
  std::array<Byte, 10> composition{};
  bool operator==(const CountTableKey&) const = default;
};

// deckUnitsLeft of an entry whose betting count does not divide by the remaining decks: the state's
// value stands (no depth reaches it).
inline constexpr Word kDeckUnitsKept = 0xFFFF;

// The betting count of a running count and depth, without the ace side count, and the remaining decks
// it notes.
struct BettingValues {
  Single countNow = 0;
  Integer betCount = 0;
  Word deckUnitsLeft = kDeckUnitsKept;
};

struct CountTableSet {
  bool enabled = true;   // false: every count by the formulas (for comparisons)
  bool built = false;    // the tables hold the results for key
  bool active = false;   // in use by the running simulation
  bool servesBetting = false;  // active, and the betting count tabulated (no ace side count)
  long builds = 0;       // times the tables were built
  CountTableKey key{};
  // Running counts rcLo .. rcLo + rcCount - 1 by depths 0 .. depths - 1, one row of running counts per
  // depth: the entry of running count rc at depth D is D x rcCount + rc - rcLo.
  long rcLo = 0, rcCount = 0, depths = 0;
  // For every number of cards the tables serve (0 .. cardsServed - 1): the first entry of the row of
  // its depth, CountDepth(cards).
  std::vector<std::uint32_t> rowOfCards;
  unsigned long cardsServed = 0;
  // Without the ace side count: countNow and betCount of the betting count.
  std::vector<BettingValues> betting;
  // With the ace side count: sideCount.
  std::vector<Integer> sideCount;
  std::vector<PostDealValues> postDeal;
  std::vector<ShortInt> decisionCount;
};

extern CountTableSet countTables;

// Builds the tables for the state's counting settings unless they are built for them already.
void PrepareCountTables();

// The tables in use while a simulation runs: prepared on entry, left on every way out.
// Puts the built tables in use or out of use.
inline void UseCountTables(bool on) {
  countTables.active = on && countTables.built;
  countTables.servesBetting = countTables.active && !countTables.key.aceSideCount;
}

struct CountTablesInUse {
  CountTablesInUse() {
    PrepareCountTables();
    UseCountTables(true);
  }
  ~CountTablesInUse() { UseCountTables(false); }
  CountTablesInUse(const CountTablesInUse&) = delete;
  CountTablesInUse& operator=(const CountTablesInUse&) = delete;
};

inline bool CountTablesActive() { return countTables.active; }

// The entry of running count rc with a number of cards left (not dealt or not seen), or -1 outside
// the tables.
inline long CountTableEntry(int rc, long cards) {
  const unsigned long r = static_cast<unsigned long>(long(rc) - countTables.rcLo);
  const unsigned long c = static_cast<unsigned long>(cards);
  if (r >= static_cast<unsigned long>(countTables.rcCount) || c >= countTables.cardsServed) return -1;
  return long(countTables.rowOfCards[c] + r);
}

inline constexpr int kNoTabulatedCount = -32768;

// The betting count of the round without the extended-precision formula: from the tables, or the
// running count itself without a true count. Sets countNow and deckUnitsLeft as BettingCount does and
// returns betCount; kNoTabulatedCount (nothing set) when the tables do not serve the state.
int BettingFromTables();
