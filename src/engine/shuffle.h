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

// The sharded runs' Fisher-Yates shuffle: for i = cards down to 2, card i (1-based) exchanged with
// card Below(i) + 1, every order equally likely. Below(n) takes the stream's words as 16-bit halves,
// low half first (a word begun is used up): h x n / 2^16, the halves whose product's low half is
// below 2^16 mod n drawn again, so that the draw is exact. The stream goes on after the last word
// taken. On processors with AVX2 sixteen draws are taken at once; the order and the stream's place
// do not depend on the way they were computed.
void ShufflePhiloxCards(PhiloxStream& stream, Byte* card, int cards);
