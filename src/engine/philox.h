// The counter-based generator of sharded runs: Philox4x32-10 keyed by the user's seed and the
// shard's index. Shards with different indices draw from disjoint streams by construction (the key
// differs), and each stream is a plain counter, so no two shards can overlap however long they run.
#pragma once
#include <cstdint>

#include "core/types.h"

struct PhiloxStream {
  std::uint32_t key[2] = {0, 0};
  std::uint64_t counter = 0;   // blocks of four words drawn so far
  std::uint32_t block[4] = {0, 0, 0, 0};
  int next = 4;                // next unused word of block; 4 = block used up
};

// True when the run draws its random numbers from Philox instead of the record's generator.
extern bool philoxActive;
extern PhiloxStream philox;

// Keys the stream with the seed and the shard index and restarts its counter; a shuffle under way
// is forgotten.
void SeedPhilox(std::uint32_t seed, std::uint32_t shardIndex);
// The stream placed at the first block of shoe `shoe`'s own stretch, blocks shoe x 2^32 on: the
// shuffle of every shoe draws from there, so that a shoe's cards depend on the key and the shoe's
// number alone, not on how many draws the shoes before it took (a shard has fewer than 2^31 shoes,
// and a shoe draws far fewer than 2^32 blocks).
void PhiloxSeekShoe(PhiloxStream& stream, std::uint64_t shoe);
// The next 32-bit word of the stream.
std::uint32_t PhiloxWord();
// A uniform whole number in 0..n-1 (n >= 1), without bias: a multiply-shift with rejection of the
// few products that would favour some results.
std::uint32_t PhiloxBelow(std::uint32_t n);
// A uniform real in [0, 1) with 32 random bits.
Real PhiloxReal();
// A uniform real in [0, 1) drawn beside the stream and leaving it untouched: the first word of block
// `counter` of a second stream, keyed as this one with its first key word complemented.
Real PhiloxSideReal(std::uint64_t counter);

// Whether the block function may use the processor's AVX2 instructions: set on start-up from the
// processor's features; a test clears it to compare with the portable path.
extern bool vectorPhilox;
// Blocks first .. first + blocks - 1 of the stream keyed by key, all four words of each, in the order
// PhiloxWord gives them: out[4 * blocks]. The AVX2 path computes four blocks an instruction.
void PhiloxBlocks(const std::uint32_t key[2], std::uint64_t first, int blocks, std::uint32_t* out);
