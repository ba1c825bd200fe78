// The shuffle's work: for i = N down to 2, card i exchanged with card Random(i - 1) + 1 (shoe.h's
// ShuffleShoe). On processors with AVX2 the draws are taken eight at a time. Either way the draws
// are those of the generator's single steps in the same order, so the new order and the final seed
// do not depend on the way they were computed.
#pragma once
#include <cstdint>

#include "core/sim_state.h"

// Whether the shuffle may use the processor's eight-lane instructions: set on start-up from the
// processor's features; a test clears it to compare with the draws taken one at a time.
extern bool vectorShuffle;

// Shuffles card[0 .. cards - 1] (cards <= kMaxCards) with the generator stepped from seed once per
// draw; returns the seed after the last draw.
std::uint32_t ShuffleCards(std::uint32_t seed, Byte* card, int cards);
