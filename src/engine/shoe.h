// The shoe, the random generator, shuffling, dealing and the counter's counts.
#pragma once
#include "core/sim_state.h"

// The 32-bit linear congruential generator: seed := seed x 134775813 + 1 (mod 2^32).
void SetRandomSeed(std::uint32_t seed);
Word Random(Word n);  // 0..n-1, for 1 <= n <= 65535
Real RandomReal();    // [0, 1)

// True count to integer: truncation toward zero, or rounding with ties to even in the rounding builds.
inline int CountToInt(Real x);

void BuildShoe();
// A new shoe: the next shoe's counts and shuffle, unless the end-of-shoe check (when one is set)
// ends the run at this shoe; the round then goes on from the top of the unshuffled shoe.
void NewShoe();
// Asked at every new shoe before its shuffle; true ends the run with its report. The run sets the
// running screen's key poll and a shard's end here; without one, every shoe is played.
using ShoeEndCheck = bool (*)();
void SetShoeEndCheck(ShoeEndCheck check);
void ShuffleShoe();
inline Byte DrawCard(bool faceUp);
inline void CountSeen(Byte card);
inline void CountFaceDown(Byte card);
void RevealCard(Byte card);
void CloseRoundCounts();

// The real betting count before a round; also stored into countNow.
Real BettingCount();
void ComputeSideCount();
// The post-deal counts; returns the decision count of the same state when the tables gave them (the
// decision table's entry of that state), else kNoFirstHandDecision.
int PostDealCounts();
void PlayingTrueCount();

// The decision count of the post-deal state, kept by the round for the counter's first hand when no
// card can be seen between the post-deal counts and that hand (no one plays before the counter, and
// side bets, insurance and surrender draw nothing): PlayingTrueCount takes it once instead of looking
// it up again. Set only while a round is played.
inline constexpr int kNoFirstHandDecision = -1000;
extern int firstHandDecision;

// Remaining decks in 1/deckResolution units for a number of cards, rounded with ties to even.
long DeckUnits(long cards);

// Cards not yet dealt, and cards the counter has not seen (those plus the round's face-down cards).
inline long CardsNotDealt() { return long(sim.cardsInShoe) + 1 - long(sim.dealPos); }
inline long CardsNotSeen() { return CardsNotDealt() + sim.pendingCards; }

// The count formulas on explicit inputs: rc a running count, D a depth (the remaining decks in
// 1/deckResolution units when deckResolution > 0, otherwise the cards), aces the aces left. The
// operations above apply them to the state; the count tables hold their results.
long CountDepth(long cards);
Real BettingCountAt(int rc, long D, int aces);
// betCount from the real betting count: converted, then clamped to the observed counts.
Integer BetCountOf(Single countNow);
// sideCount with the ace side count: the betting count without the ace term, clamped.
Integer SideCountAt(int rc, long D);
struct PostDealValues {
  bool setsCountNow = false;  // false for a running count of 0, which leaves countNow alone
  Single countNow = 0;
  Integer insuranceCount = 0;
  ShortInt playCount = 0;
  Integer postDealCount = 0;
};
PostDealValues PostDealCountsAt(int rc, long D);
ShortInt PlayingTrueCountAt(int rc, long D);

// The end of the shoe, met when the last card has just been taken: the shoe is renewed in the middle
// of the round.
[[gnu::cold]] void RenewShoeAtLastCard();

// The deal's limit: the last card of the shoe whose place is settled. It is cardsInShoe on the
// record generator's path and once a shoe is wholly shuffled; the sharded runs' shuffle settles the
// shoe a chunk at a time (shuffle.h), and the limit is then the chunk's last card. The card at the
// limit is dealt as any other, then DealLimitReached shuffles the next chunk or, at the shoe's last
// card, renews the shoe. 0 before the first shoe, so that the first card checks it.
extern Word dealLimit;
// The deal has just taken the card at the limit: the next chunk, or the shoe renewed at its last
// card. A limit that does not match the shoe (set before the shoe was replaced) is set right first.
[[gnu::cold]] void DealLimitReached();
// Cards of the sharded runs' shuffle settled at a new shoe beyond the cut card, and at each later
// chunk (both rounded up to whole groups of sixteen draws), chosen by measurement: a first chunk
// that ends a few cards past the cut card holds the last round of most shoes that reach it, and each
// further chunk costs about as much as 30 draws beyond its own. When shoes may end well before the
// cut card (the counter may leave the shoe, or a round limit is set), the first chunk and each later
// one are at most kEarlyEndChunkCards: on Hi-Lo 1-12, whose counter leaves over half of the shoes
// before card 128, this measured 1.5 % faster than one chunk to the cut card. Without a cut card the
// shoe is settled at once. A shoe's order does not depend on the chunks (shuffle.h).
inline constexpr int kCardsPastCut = 6;
inline constexpr int kNextChunkCards = 32;
inline constexpr int kEarlyEndChunkCards = 128;
// The limit set to 0 and a sharded shuffle under way forgotten, for a shoe put in place by other means
// than a shuffle: the next card dealt sets the limit from the shoe as it is then.
void ResetDealLimit();
// The shoe's bytes made whole (the sharded shuffle's unsettled cards in their present order) and the
// limit set to the shoe's end: the postponed file's save does it before it writes the shoe, and a
// new shoe at which the run ends, whose round goes on from the top of the shoe.
void SettleShoeBytes();

// The functions below run for every card or every decision, so they are inline; the drawing and
// counting of a card are forced inline, since the compiler would otherwise keep some of them calls.

// Long double to a whole number without the x87 rounding-mode switches that stall the pipeline: the
// value is truncated through double (an SSE conversion), then the result, at most one away from the
// exact one, is corrected by comparing it with the long double value.
inline long TruncateTowardZero(Real x) {
  long n = static_cast<long>(static_cast<double>(x));
  if (x >= 0 ? Real(n) > x : Real(n) < x) n += (x >= 0 ? -1 : 1);
  return n;
}

inline long RoundTiesToEven(Real x) {
  long n = static_cast<long>(static_cast<double>(x));
  Real diff = x - Real(n);
  if (diff > 0.5L || (diff == 0.5L && (n & 1))) {
    n += 1;
  } else if (diff < -0.5L || (diff == -0.5L && (n & 1))) {
    n -= 1;
  }
  return n;
}

inline int CountToInt(Real x) {
  // Counts far outside any table are held at +-30000 so that the conversion stays defined.
  if (!(x < 30000)) return 30000;
  if (!(x > -30000)) return -30000;
  if constexpr (kRoundTrueCount) {
    return static_cast<int>(RoundTiesToEven(x));
  } else {
    return static_cast<int>(TruncateTowardZero(x));
  }
}

// Whether a card is an ace, 1 or 0: added without a branch, since it cannot be predicted. The side
// count's own switch, fixed for a run, is a branch that is always predicted.
inline int AceValue(Byte card) { return int(card == 11); }

// The counting of a card seen and of a card dealt face down, without the end-of-shoe test.
[[gnu::always_inline]] inline void AddSeen(Byte card) {
  sim.runningCount = Integer(sim.runningCount + sim.countValues[card]);
  if (sim.aceSideCount) sim.acesRemaining = Byte(sim.acesRemaining - AceValue(card));
}

[[gnu::always_inline]] inline void AddFaceDown(Byte card) {
  sim.pendingCards = Byte(sim.pendingCards + 1);
  sim.pendingCount = Integer(sim.pendingCount + sim.countValues[card]);
  if (sim.aceSideCount) sim.pendingAces = Byte(sim.pendingAces + AceValue(card));
}

[[gnu::always_inline]] inline void CountSeen(Byte card) {
  AddSeen(card);
  if (sim.dealPos >= dealLimit) DealLimitReached();
}

[[gnu::always_inline]] inline void CountFaceDown(Byte card) {
  AddFaceDown(card);
  if (sim.dealPos >= dealLimit) DealLimitReached();
}

[[gnu::always_inline]] inline Byte DrawCard(bool faceUp) {
  Byte card = sim.shoe[sim.dealPos];
  if (faceUp)
    CountSeen(card);
  else
    CountFaceDown(card);
  sim.dealPos = Word(sim.dealPos + 1);
  return card;
}
