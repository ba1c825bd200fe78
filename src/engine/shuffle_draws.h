// The random draws of a shuffle, computed before the cards are exchanged: on processors with AVX2,
// eight draws at a time. They are the draws of the generator's single steps, in the same order, so
// the shuffle and the final seed do not depend on the way they were computed.
#pragma once
#include <cstdint>

#include "run/sim_state.h"

// Room for the draws of the largest shoe, rounded up to whole groups of eight.
inline constexpr int kMaxShuffleDraws = (kMaxCards + 7) / 8 * 8;

// Whether ShuffleDraws may use the processor's eight-lane instructions: set on start-up from the
// processor's features; a test clears it to compare with the one-at-a-time draws.
extern bool vectorShuffleDraws;

// draws[k] = Random(n - k) for k = 0 .. n - 1 (n <= kMaxCards), the generator stepped from seed
// once per draw; returns the seed after the n steps.
std::uint32_t ShuffleDraws(std::uint32_t seed, int n, std::uint32_t* draws);
