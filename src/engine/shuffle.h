// The shuffle's work: for i = N down to 2, card i exchanged with card Random(i - 1) + 1 (shoe.h's
// ShuffleShoe). On processors with AVX2 the draws are taken eight at a time. Either way the draws
// are those of the generator's single steps in the same order, so the new order and the final seed
// do not depend on the way they were computed.
#pragma once
#include <cstdint>

#include "core/sim_state.h"
#include "engine/philox.h"

// Whether the shuffle may use the processor's eight-lane instructions: set on start-up from the
// processor's features; a test clears it to compare with the draws taken one at a time.
extern bool vectorShuffle;

// Shuffles card[0 .. cards - 1] (cards <= kMaxCards) with the generator stepped from seed once per
// draw; returns the seed after the last draw.
std::uint32_t ShuffleCards(std::uint32_t seed, Byte* card, int cards);

// The sharded runs' Fisher-Yates shuffle, forward and taken lazily: draw k (k = 0 .. cards - 2) has
// bound cards - k and exchanges card k with card k + Below(cards - k), so that draw k settles card k
// (the last draw the last two), every order equally likely. Below(n) takes the stream's words as
// 16-bit halves, low half first (a word begun is used up): h x n / 2^16, the halves whose product's
// low half is below 2^16 mod n drawn again, so that the draw is exact. The draws are taken in chunks,
// each ending where a word's halves end (or at the last draw), so that chunks taken one after the
// other with no other draw between give the order and stream place of one whole shuffle. On
// processors with AVX2 sixteen draws are taken at once; the order and the stream's place do not
// depend on the way they were computed.
//
// One shuffle is under way at a time: its cards are kept as words between chunks, and the bytes of
// the cards not yet settled are not theirs until EndPhiloxShuffle writes them.

// Begins the shuffle of card[0 .. cards - 1] (cards <= kMaxCards), its cards' present order, and
// settles at least its first `settle` cards; returns the cards settled (cards when all are).
int BeginPhiloxShuffle(PhiloxStream& stream, Byte* card, int cards, int settle);
// BeginPhiloxShuffle for a new shoe of card[0 .. cards - 1], shuffled from the shoe's start order
// instead of the order the last shoe left: its cards in ascending value, read from the bytes at the
// first shoe after DropPhiloxShuffle (a run's shoes hold the same cards in some order). With the
// stream at the shoe's own blocks (PhiloxSeekShoe), a shoe's order is then a function of the key and
// its number alone: how far the shoes before it were dealt, and so how many of their cards were
// settled, changes nothing.
int BeginPhiloxShoeShuffle(PhiloxStream& stream, Byte* card, int cards, int settle);
// Settles at least `more` (at least one) further cards of the shuffle under way; returns the cards
// settled.
int SettlePhiloxShuffle(PhiloxStream& stream, int more);
// The cards settled of the shuffle under way of card[0 .. cards - 1]; cards when there is none.
int PhiloxShuffleSettled(const Byte* card, int cards);
// The shuffle under way ends where it is: the unsettled cards' bytes take their present order, so
// that the bytes hold every card (the draws not taken are never taken).
void EndPhiloxShuffle();
// The shuffle under way and the shoe's start order forgotten, the unsettled bytes left as they are
// (the cards were replaced).
void DropPhiloxShuffle();
// A shuffle taken up with `settled` of card's cards settled and the rest in the bytes' order (that
// EndPhiloxShuffle gave them); nothing is under way when settled >= cards - 1.
void ResumePhiloxShuffle(Byte* card, int cards, int settled);
// The whole shuffle of card[0 .. cards - 1] at once.
void ShufflePhiloxCards(PhiloxStream& stream, Byte* card, int cards);
