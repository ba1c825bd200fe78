/*
 * Holds the shoe's life cycle, the main random generator and the arithmetic that turns running
 * counts into bets, decisions and statistics indices. BuildShoe lays out the start order, and
 * NewShoe resets the counts and shuffles. Under Philox the shuffle settles in chunks as the deal
 * reaches dealLimit, while the other generator shuffles the whole shoe at once. Face-down cards
 * wait in the pending counts until RevealCard or CloseRoundCounts moves them to the running count.
 * The functions ending in At compute from a count and depth passed in, and their callers look in
 * the precomputed tables first where these cover the case.
 */
#include "engine/shoe.h"

#include <algorithm>
#include <cmath>

#include "engine/count_tables.h"
#include "engine/philox.h"
#include "engine/shuffle.h"

namespace {

// Saturates a true count to a signed byte so that a count past the byte cannot flip its sign.
ShortInt SaturateToShortInt(long v) {
  // A bare cast would turn 200 into -56 and reverse the decision. The range is symmetric, so -128
  // is not returned.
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
  // Noted so that DeckUnits rebuilds the table only when unitsPerCard changes; the initial -1
  // forces the first build.
  deckUnitsFactor = sim.unitsPerCard;
}

}  // namespace


void RenewShoeAtLastCard() {
  NewShoe();
  // NewShoe has restarted the running count, so the old shoe's face-down cards must not reach it
  // through CloseRoundCounts.
  sim.pendingCount = 0;
  if (sim.aceSideCount) sim.pendingAces = 0;
  if (sim.dealerDrawing) {
    // The dealer's hand spans both shoes: its size stays right and its cards stay out.
    sim.dealerUnneeded = 0;
  } else {
    // With no hits on record, PlayRound does not call ReturnDealerDraws, whose positions would
    // refer to the old shoe.
    sim.dealerHits = 0;
    sim.dealerDrawPos = 1;
  }
  // The caller's increment then leaves dealPos at 1.
  sim.dealPos = Word(sim.dealPos - 1);
}

// Cards at positions below this can be taken without a test. PlayRound relies on it: with dealPos
// 10 and six first cards, positions 10 to 15 need a limit of at least 16.
Word dealLimit = 0;

namespace {
int nextChunkCards = kNextChunkCards;  // the present shoe's
}  // namespace

// Settles further chunks until the limit lies past dealPos or the whole shoe is settled, and only
// then asks whether the shoe is at its last card. One call may settle several chunks.
void DealLimitReached() {
  int settled = PhiloxShuffleSettled(sim.shoe.data, sim.cardsInShoe);  // data[k] is shoe[k + 1]
  while (settled <= int(sim.dealPos) && settled < int(sim.cardsInShoe))
    settled = SettlePhiloxShuffle(philox, nextChunkCards);
  dealLimit = Word(settled);
  if (sim.dealPos >= sim.cardsInShoe) RenewShoeAtLastCard();
}

// A limit of 0 lies at or below every dealPos, so the next limit test fires and DealLimitReached
// works out the real limit.
void ResetDealLimit() {
  DropPhiloxShuffle();
  dealLimit = 0;
}

void SettleShoeBytes() {
  EndPhiloxShuffle();
  dealLimit = sim.cardsInShoe;
}

namespace {
ShoeEndCheck shoeEndCheck = nullptr;
}

void SetShoeEndCheck(ShoeEndCheck check) { shoeEndCheck = check; }

void SetRandomSeed(std::uint32_t seed) { sim.randSeed = seed; }

// Unsigned arithmetic wraps modulo 2^32, and with this multiplier and odd increment the seed runs
// through all 2^32 values before repeating.
static inline void AdvanceSeed() { sim.randSeed = sim.randSeed * 134775813u + 1u; }

Word Random(Word n) {
  if (philoxActive) return Word(PhiloxBelow(n));
  AdvanceSeed();
  // The high half of the product scales the seed to 0..n-1: seed 2^31 with n = 52 gives 26.
  return Word((std::uint64_t(sim.randSeed) * n) >> 32);
}

Real RandomReal() {
  if (philoxActive) return PhiloxReal();
  AdvanceSeed();
  // The seed is read as signed and shifted up by 2^31, so seed 0 gives 0.5 and seed 2^31 gives 0.
  // The result stays below 1.
  return (Real(static_cast<std::int32_t>(sim.randSeed)) + 2147483648.0L) / 4294967296.0L;
}

long DeckUnits(long cards) {
  if (cards < 0 || cards > kMaxCards + 1) return RoundTiesToEven(Real(cards) * Real(sim.unitsPerCard));
  if (deckUnitsFactor != sim.unitsPerCard) BuildDeckUnitsTable();
  return deckUnitsTable[cards];
}

void BuildShoe() {
  // Done before the cards are rewritten, so that no shuffle under way goes on over the new order.
  ResetDealLimit();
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
  // Raised before the shuffle, because ShuffleShoe uses the number to find the shoe's place in the
  // Philox stream.
  sim.shoesPlayed += 1;
  sim.runningCount = sim.startCount;
  // The end check may save the shoe, which settles its bytes first (SettleShoeBytes); the next shuffle
  // starts from the start order and leaves them alone.
  if (shoeEndCheck != nullptr && shoeEndCheck()) {
    if (philoxActive) SettleShoeBytes();
    sim.savedShoesPlayed = sim.shoesPlayed;
    // One past maxShoes marks the run as over; the true number is kept in savedShoesPlayed.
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
    // Every shoe from the start order, at its own place in the stream: its cards depend on its
    // number alone, so that the chunks the deal took of the shoes before it change nothing.
    int first = sim.useShufflePoint ? int(sim.shufflePoint) + kCardsPastCut : int(sim.cardsInShoe);
    nextChunkCards = kNextChunkCards;
    // Such shoes can end well before the cut, so smaller chunks avoid shuffling cards that are not
    // dealt.
    if (sim.leaveOn || sim.useRoundsPerShoe) {
      first = std::min(first, kEarlyEndChunkCards);
      nextChunkCards = kEarlyEndChunkCards;
    }
    PhiloxSeekShoe(philox, std::uint64_t(sim.shoesPlayed));
    dealLimit = Word(BeginPhiloxShoeShuffle(philox, sim.shoe.data, sim.cardsInShoe, first));
    return;
  }
  sim.randSeed = ShuffleCards(sim.randSeed, sim.shoe.data, sim.cardsInShoe);  // data[k] is shoe[k + 1]
  dealLimit = sim.cardsInShoe;
}

// The card must already be in the pending counts. It moves from there to the running count, so
// CloseRoundCounts does not add it twice.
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

// Gives the depth D that the At functions expect: deck units when deckResolution is set, otherwise
// plain cards.
long CountDepth(long cards) { return sim.deckResolution > 0 ? DeckUnits(cards) : cards; }

Real BettingCountAt(int rcount, long D, int aces) {
  const Real rc = rcount;
  const Real V = sim.deckResolution;
  const Real M = sim.acMult;
  const Real A = sim.aceAdjust;
  if (!sim.tcOn) return M * rc;
  if (sim.aceSideCount) {
    const Real E = aces;
    if (sim.deckResolution > 0) {
      const long U = D;
      // Four aces a deck make 4U/V expected: with V = 2 and U = 6 that is 12, so 13 aces left, A =
      // 1 and a running count of -1 cancel to exactly 0.
      if (A * (E - (4 / V) * Real(U)) + rc == 0) return 0;
      if (U > 0) return (E * A + rc) * Real(sim.acUnitFactor) / Real(U) - Real(sim.aceTermAc);
      Integer product =
          Integer(2 * int(sim.deckResolution) * int(sim.acMult) * (aces * int(sim.aceAdjust) + rcount));
      return Real(product) - Real(sim.aceTermAc);
    }
    const long R = D;
    if (A * (E - Real(R) / 13) + rc == 0) return 0;
    return (E * A + rc) / Real(R) * Real(sim.acCardFactor) - Real(sim.aceTermAc);
  }
  if (rcount == 0) return 0;
  if (sim.deckResolution > 0) {
    const long U = D;
    if (U > 0) return rc * Real(sim.acUnitFactor) / Real(U);
    // When the depth rounds to 0 units, half a unit stands in as divisor: a count of 3 with V = 2
    // and M = 1 gives 12, which is 3 over a quarter deck.
    return Real(Integer(rcount * 2 * int(sim.deckResolution) * int(sim.acMult)));
  }
  return rc / Real(D) * Real(sim.acCardFactor);
}

// Held to minObs..maxObs because the result indexes the statistics; the clamp comes before the
// narrowing to Integer.
Integer BetCountOf(Single countNow) {
  int c = CountToInt(countNow);
  if (c > sim.maxObs) c = sim.maxObs;
  if (c < sim.minObs) c = sim.minObs;
  return Integer(c);
}

Integer SideCountAt(int rcount, long D) {
  const Real rc = rcount;
  int value;
  if (rcount == 0) {
    value = 0;
  } else if (!sim.tcOn) {
    value = rcount;
  } else if (sim.deckResolution > 0) {
    const long U = D;
    if (U > 0)
      value = CountToInt(rc * Real(sim.acUnitFactor) / Real(U));
    else
      value = Integer(rcount * 2 * int(sim.deckResolution) * int(sim.acMult));
  } else {
    value = CountToInt(rc / Real(D) * Real(sim.acCardFactor));
  }
  Integer side = Integer(value);
  if (side > sim.maxObs) side = sim.maxObs;
  if (side < sim.minObs) side = sim.minObs;
  return side;
}

PostDealValues PostDealCountsAt(int rcount, long D) {
  if (rcount == 0) return PostDealValues{};
  const Real rc = rcount;
  Real T;
  if (!sim.tcOn) {
    T = rc;
  } else if (sim.deckResolution > 0) {
    const long Up = D;
    if (Up > 0)
      T = rc * Real(sim.tcUnitFactor) / Real(Up);
    else
      T = Real(Integer(rcount * 2 * int(sim.deckResolution)));
  } else {
    T = rc / Real(D) * Real(sim.tcCardFactor);
  }
  // Clamped once here, so the insurance, play and post-deal counts all derive from the same
  // bounded value.
  if (T > sim.maxObsTc) T = sim.maxObsTc;
  if (T < sim.minObsTc) T = sim.minObsTc;
  PostDealValues v;
  v.setsCountNow = true;
  v.countNow = Single(T);
  v.insuranceCount = Integer(CountToInt(Real(sim.insuranceDivisor) * T));
  v.playCount = SaturateToShortInt(CountToInt(T));
  v.postDealCount = Integer(CountToInt(Real(sim.acMult) * T));
  return v;
}

ShortInt PlayingTrueCountAt(int rcount, long D) {
  if (rcount == 0) return 0;
  const Real rc = rcount;
  long value;
  if (!sim.tcOn) {
    value = rcount;
  } else if (sim.deckResolution > 0) {
    const long Up = D;
    if (Up > 0)
      value = CountToInt(rc * Real(sim.tcUnitFactor) / Real(Up));
    else
      value = long(rcount) * 2 * long(sim.deckResolution);
  } else {
    value = CountToInt(rc / Real(D) * Real(sim.tcCardFactor));
  }
  // Unlike the post-deal counts, this is not held to the observed range, only to what a signed
  // byte can carry.
  return SaturateToShortInt(value);
}

Real BettingCount() {
  const long R = CardsNotDealt();
  // The remaining decks are noted whenever the formula divides by them.
  if (sim.tcOn && sim.deckResolution > 0 && (sim.aceSideCount || sim.runningCount != 0))
    sim.deckUnitsLeft = Word(DeckUnits(R));
  const Real result = BettingCountAt(sim.runningCount, CountDepth(R), sim.acesRemaining);
  sim.countNow = Single(result);
  return result;
}

void ComputeSideCount() {
  if (!sim.aceSideCount) {
    sim.sideCount = sim.betCount;
    return;
  }
  if (CountTablesActive()) {
    const long e = CountTableEntry(sim.runningCount, CardsNotDealt());
    // A negative entry means the tables do not cover this count and depth, and the value is
    // computed instead.
    if (e >= 0) {
      sim.sideCount = countTables.sideCount[std::size_t(e)];
      return;
    }
  }
  sim.sideCount = SideCountAt(sim.runningCount, CountDepth(CardsNotDealt()));
}

void StorePostDealValues(const PostDealValues& v) {
  // A zero running count clears the three indices but leaves countNow as it was.
  if (!v.setsCountNow) {
    sim.insuranceCount = 0;
    sim.playCount = 0;
    sim.postDealCount = 0;
    return;
  }
  sim.countNow = v.countNow;
  sim.insuranceCount = v.insuranceCount;
  sim.playCount = v.playCount;
  sim.postDealCount = v.postDealCount;
}

// The decision count PostDealCounts found in the tables, kept for the counter's first decision.
// PlayRound sets it only when no other player acts first, since their cards would change the
// count.
int firstHandDecision = kNoFirstHandDecision;

// The tables hold the results of a running count of 0 too, so they are looked at first.
int PostDealCounts() {
  if (CountTablesActive()) {
    const long e = CountTableEntry(sim.runningCount, CardsNotSeen());
    if (e >= 0) {
      StorePostDealValues(countTables.postDeal[std::size_t(e)]);
      return countTables.decisionCount[std::size_t(e)];
    }
  }
  if (sim.runningCount == 0) {
    StorePostDealValues(PostDealValues{});
    return kNoFirstHandDecision;
  }
  StorePostDealValues(PostDealCountsAt(sim.runningCount, CountDepth(CardsNotSeen())));
  return kNoFirstHandDecision;
}

void PlayingTrueCount() {
  if (CountTablesActive()) {
    if (firstHandDecision != kNoFirstHandDecision) {
      sim.decisionCount = ShortInt(firstHandDecision);
      // Used once: cards drawn after the first decision change the count, so later calls must look
      // it up afresh.
      firstHandDecision = kNoFirstHandDecision;
      return;
    }
    const long e = CountTableEntry(sim.runningCount, CardsNotSeen());
    if (e >= 0) {
      sim.decisionCount = countTables.decisionCount[std::size_t(e)];
      return;
    }
  }
  if (sim.runningCount == 0) {
    sim.decisionCount = 0;
    return;
  }
  sim.decisionCount = PlayingTrueCountAt(sim.runningCount, CountDepth(CardsNotSeen()));
}
