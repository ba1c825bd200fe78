#include "engine/shoe.h"

#include <cmath>

#include "console/running_screen.h"
#include "shard/philox.h"
#include "shard/shard_mode.h"

namespace {

// Saturates a true count to a signed byte so that a count past the byte cannot flip its sign.
ShortInt SaturateToShortInt(long v) {
  if (v > 127) return 127;
  if (v < -127) return -127;
  return static_cast<ShortInt>(v);
}

// Remaining decks in 1/deckResolution units for every number of cards, built once per factor.
Single deckUnitsFactor = -1;
Word deckUnitsTable[kMaxCards + 2];

void BuildDeckUnitsTable() {
  for (long cards = 0; cards <= kMaxCards + 1; ++cards)
    deckUnitsTable[cards] = Word(RoundTiesToEven(Real(cards) * Real(sim.unitsPerCard)));
  deckUnitsFactor = sim.unitsPerCard;
}

long CardsNotDealt() { return long(sim.cardsInShoe) + 1 - long(sim.dealPos); }
long CardsNotSeen() { return CardsNotDealt() + sim.pendingCards; }

}  // namespace

void RenewShoeAtLastCard() {
  NewShoe();
  sim.pendingCount = 0;
  if (sim.aceSideCount) sim.pendingAces = 0;
  if (sim.dealerDrawing) {
    // The dealer's hand spans both shoes: its size stays right and its cards stay out.
    sim.dealerUnneeded = 0;
  } else {
    sim.dealerHits = 0;
    sim.dealerDrawPos = 1;
  }
  // The caller's increment then leaves dealPos at 1.
  sim.dealPos = Word(sim.dealPos - 1);
}

void SetRandomSeed(std::uint32_t seed) { sim.randSeed = seed; }

static inline void AdvanceSeed() { sim.randSeed = sim.randSeed * 134775813u + 1u; }

Word Random(Word n) {
  if (philoxActive) return Word(PhiloxBelow(n));
  AdvanceSeed();
  return Word((std::uint64_t(sim.randSeed) * n) >> 32);
}

Real RandomReal() {
  if (philoxActive) return PhiloxReal();
  AdvanceSeed();
  return (Real(static_cast<std::int32_t>(sim.randSeed)) + 2147483648.0L) / 4294967296.0L;
}

long DeckUnits(long cards) {
  if (cards < 0 || cards > kMaxCards + 1) return RoundTiesToEven(Real(cards) * Real(sim.unitsPerCard));
  if (deckUnitsFactor != sim.unitsPerCard) BuildDeckUnitsTable();
  return deckUnitsTable[cards];
}

void BuildShoe() {
  int pos = 1;
  auto put = [&pos](int value) {
    for (int i = 0; i < int(sim.composition[value]) * int(sim.decks) && pos <= kMaxCards; ++i)
      sim.shoe[pos++] = Byte(value);
  };
  put(11);
  put(10);
  for (int v = 2; v <= 9; ++v) put(v);
}

void NewShoe() {
  sim.shoesPlayed += 1;
  sim.runningCount = sim.startCount;
  if (DispatchKey() == KeyOutcome::kEndWithReport || (shardMode && ShardEndsAtThisShoe())) {
    sim.savedShoesPlayed = sim.shoesPlayed;
    sim.shoesPlayed = Counter(sim.maxShoes) + 1;
    // A round in progress goes on from the top of the unshuffled shoe; the run ends before the next.
    sim.dealPos = 1;
    return;
  }
  if (sim.aceSideCount) sim.acesRemaining = sim.acesInShoe;
  ShuffleShoe();
  sim.dealPos = 1;
  sim.roundsInShoe = 1;
}

void ShuffleShoe() {
  if (philoxActive) {
    PhiloxShuffleShoe();
    return;
  }
  // The generator is stepped in a local copy of the seed (the same draws as Random(i - 1)), so that
  // the loop does not store the seed into the state at every card.
  std::uint32_t seed = sim.randSeed;
  for (int i = sim.cardsInShoe; i >= 2; --i) {
    seed = seed * 134775813u + 1u;
    int j = int((std::uint64_t(seed) * std::uint32_t(i - 1)) >> 32) + 1;
    Byte t = sim.shoe[i];
    sim.shoe[i] = sim.shoe[j];
    sim.shoe[j] = t;
  }
  sim.randSeed = seed;
}

void RevealCard(Byte card) {
  sim.pendingCards = Byte(sim.pendingCards - 1);
  sim.pendingCount = Integer(sim.pendingCount - sim.countValues[card]);
  sim.runningCount = Integer(sim.runningCount + sim.countValues[card]);
  if (sim.aceSideCount && card == 11) {
    sim.pendingAces = Byte(sim.pendingAces - 1);
    sim.acesRemaining = Byte(sim.acesRemaining - 1);
  }
}

void CloseRoundCounts() {
  sim.runningCount = Integer(sim.runningCount + sim.pendingCount);
  if (sim.aceSideCount) sim.acesRemaining = Byte(sim.acesRemaining - sim.pendingAces);
}

Real BettingCount() {
  const Real rc = sim.runningCount;
  const Real V = sim.deckResolution;
  const Real M = sim.acMult;
  const Real A = sim.aceAdjust;
  const long R = CardsNotDealt();
  Real result;
  if (!sim.tcOn) {
    result = M * rc;
  } else if (sim.aceSideCount) {
    const Real E = sim.acesRemaining;
    if (sim.deckResolution > 0) {
      const long U = DeckUnits(R);
      sim.deckUnitsLeft = Word(U);
      if (A * (E - (4 / V) * Real(U)) + rc == 0) {
        result = 0;
      } else if (U > 0) {
        result = (E * A + rc) * Real(sim.acUnitFactor) / Real(U) - Real(sim.aceTermAc);
      } else {
        Integer product = Integer(2 * int(sim.deckResolution) * int(sim.acMult) *
                                  (int(sim.acesRemaining) * int(sim.aceAdjust) + int(sim.runningCount)));
        result = Real(product) - Real(sim.aceTermAc);
      }
    } else {
      if (A * (E - Real(R) / 13) + rc == 0) {
        result = 0;
      } else {
        result = (E * A + rc) / Real(R) * Real(sim.acCardFactor) - Real(sim.aceTermAc);
      }
    }
  } else if (sim.runningCount == 0) {
    result = 0;
  } else if (sim.deckResolution > 0) {
    const long U = DeckUnits(R);
    sim.deckUnitsLeft = Word(U);
    if (U > 0)
      result = rc * Real(sim.acUnitFactor) / Real(U);
    else
      result = Real(Integer(int(sim.runningCount) * 2 * int(sim.deckResolution) * int(sim.acMult)));
  } else {
    result = rc / Real(R) * Real(sim.acCardFactor);
  }
  sim.countNow = Single(result);
  return result;
}

void ComputeSideCount() {
  if (!sim.aceSideCount) {
    sim.sideCount = sim.betCount;
    return;
  }
  const Real rc = sim.runningCount;
  const long R = CardsNotDealt();
  int value;
  if (sim.runningCount == 0) {
    value = 0;
  } else if (!sim.tcOn) {
    value = sim.runningCount;
  } else if (sim.deckResolution > 0) {
    const long U = DeckUnits(R);
    if (U > 0)
      value = CountToInt(rc * Real(sim.acUnitFactor) / Real(U));
    else
      value = Integer(int(sim.runningCount) * 2 * int(sim.deckResolution) * int(sim.acMult));
  } else {
    value = CountToInt(rc / Real(R) * Real(sim.acCardFactor));
  }
  Integer side = Integer(value);
  if (side > sim.maxObs) side = sim.maxObs;
  if (side < sim.minObs) side = sim.minObs;
  sim.sideCount = side;
}

void PostDealCounts() {
  if (sim.runningCount == 0) {
    sim.insuranceCount = 0;
    sim.playCount = 0;
    sim.postDealCount = 0;
    return;
  }
  const Real rc = sim.runningCount;
  const long Rp = CardsNotSeen();
  Real T;
  if (!sim.tcOn) {
    T = rc;
  } else if (sim.deckResolution > 0) {
    const long Up = DeckUnits(Rp);
    if (Up > 0)
      T = rc * Real(sim.tcUnitFactor) / Real(Up);
    else
      T = Real(Integer(int(sim.runningCount) * 2 * int(sim.deckResolution)));
  } else {
    T = rc / Real(Rp) * Real(sim.tcCardFactor);
  }
  if (T > sim.maxObsTc) T = sim.maxObsTc;
  if (T < sim.minObsTc) T = sim.minObsTc;
  sim.countNow = Single(T);
  sim.insuranceCount = Integer(CountToInt(Real(sim.insuranceDivisor) * T));
  sim.playCount = SaturateToShortInt(CountToInt(T));
  sim.postDealCount = Integer(CountToInt(Real(sim.acMult) * T));
}

void PlayingTrueCount() {
  if (sim.runningCount == 0) {
    sim.decisionCount = 0;
    return;
  }
  const Real rc = sim.runningCount;
  const long Rp = CardsNotSeen();
  long value;
  if (!sim.tcOn) {
    value = sim.runningCount;
  } else if (sim.deckResolution > 0) {
    const long Up = DeckUnits(Rp);
    if (Up > 0)
      value = CountToInt(rc * Real(sim.tcUnitFactor) / Real(Up));
    else
      value = long(sim.runningCount) * 2 * long(sim.deckResolution);
  } else {
    value = CountToInt(rc / Real(Rp) * Real(sim.tcCardFactor));
  }
  sim.decisionCount = SaturateToShortInt(value);
}
