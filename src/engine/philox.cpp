#include "engine/philox.h"

#include <Random123/philox.h>

#include <algorithm>

#include "core/sim_state.h"
#include "engine/shuffle.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SIM_VECTOR_PHILOX 1
#endif

bool philoxActive = false;
PhiloxStream philox;

namespace {

// One block by the library's own function: the portable path and the reference of the others.
void OneBlock(const std::uint32_t key[2], std::uint64_t counter, std::uint32_t* out) {
  r123::Philox4x32 generator;
  const r123::Philox4x32::ctr_type ctr = {{std::uint32_t(counter), std::uint32_t(counter >> 32), 0, 0}};
  const r123::Philox4x32::key_type k = {{key[0], key[1]}};
  const r123::Philox4x32::ctr_type result = generator(ctr, k);
  for (int i = 0; i < 4; ++i) out[i] = result.v[i];
}

#ifdef SIM_VECTOR_PHILOX

bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The four words of four blocks, one block a 64-bit lane in each of x0 .. x3 (the low halves hold
// the words; the high halves may hold anything), stored in stream order: block by block, words 0..3.
__attribute__((target("avx2"))) inline void StoreFourBlocks(__m256i x0, __m256i x1, __m256i x2, __m256i x3,
                                                            std::uint32_t* out) {
  const __m256i a = _mm256_blend_epi32(x0, _mm256_slli_epi64(x1, 32), 0xAA);  // words 0, 1 of each block
  const __m256i b = _mm256_blend_epi32(x2, _mm256_slli_epi64(x3, 32), 0xAA);  // words 2, 3
  const __m256i even = _mm256_unpacklo_epi64(a, b);                           // blocks 0 and 2
  const __m256i odd = _mm256_unpackhi_epi64(a, b);                            // blocks 1 and 3
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(even, odd, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_permute2x128_si256(even, odd, 0x31));
}

constexpr int kRounds = 10;

// The round keys as vectors: key + r x the Weyl constants, in every 64-bit lane.
struct RoundKeys {
  __m256i k0[kRounds], k1[kRounds];
};

// Philox4x32-10 on 4 x G blocks from first, G groups of four 64-bit lanes computed side by side so
// that one group's multiplications overlap the others'. A round: the products of words 0 and 2 by
// the two multipliers; word 0 := high(product 2) ^ word 1 ^ key 0, word 1 := low(product 2), word 2
// := high(product 0) ^ word 3 ^ key 1, word 3 := low(product 0). The products' low halves are kept
// with their high halves above them, which the next multiplication (of low halves) ignores.
template <int G>
__attribute__((target("avx2"))) inline void Pass(const RoundKeys& keys, std::uint64_t first, std::uint32_t* out) {
  const __m256i m0 = _mm256_set1_epi64x(0xD2511F53), m1 = _mm256_set1_epi64x(0xCD9E8D57);
  __m256i x0[G], x1[G], x2[G], x3[G];
  for (int g = 0; g < G; ++g) {
    const std::uint64_t c = first + std::uint64_t(4 * g);
    x0[g] = _mm256_setr_epi64x(std::int64_t(c), std::int64_t(c + 1), std::int64_t(c + 2), std::int64_t(c + 3));
    x1[g] = _mm256_srli_epi64(x0[g], 32);
    x2[g] = x3[g] = _mm256_setzero_si256();
  }
#pragma GCC unroll 10
  for (int r = 0; r < kRounds; ++r) {
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
      const __m256i p0 = _mm256_mul_epu32(x0[g], m0);
      const __m256i p1 = _mm256_mul_epu32(x2[g], m1);
      x0[g] = _mm256_xor_si256(_mm256_srli_epi64(p1, 32), _mm256_xor_si256(x1[g], keys.k0[r]));
      x2[g] = _mm256_xor_si256(_mm256_srli_epi64(p0, 32), _mm256_xor_si256(x3[g], keys.k1[r]));
      x1[g] = p1;
      x3[g] = p0;
    }
  }
  for (int g = 0; g < G; ++g) StoreFourBlocks(x0[g], x1[g], x2[g], x3[g], out + 16 * g);
}

// Passes of two groups (more groups measured no faster); the last few blocks are computed as a pass
// too, into a scratch row.
__attribute__((target("avx2"))) void BlocksAvx2(const std::uint32_t key[2], std::uint64_t first, int blocks,
                                                std::uint32_t* out) {
  // The round keys of the last key asked for, kept: a shuffle asks for blocks of one key a few
  // times a shoe.
  static RoundKeys keys;
  static std::uint32_t keyed[2] = {0, 0};
  static bool made = false;
  if (!made || keyed[0] != key[0] || keyed[1] != key[1]) {
    std::uint32_t a = key[0], b = key[1];
    for (int r = 0; r < kRounds; ++r) {
      keys.k0[r] = _mm256_set1_epi64x(a);
      keys.k1[r] = _mm256_set1_epi64x(b);
      a += 0x9E3779B9u;
      b += 0xBB67AE85u;
    }
    keyed[0] = key[0];
    keyed[1] = key[1];
    made = true;
  }
  int done = 0;
  for (; done + 8 <= blocks; done += 8) Pass<2>(keys, first + std::uint64_t(done), out + 4 * done);
  if (done < blocks) {
    alignas(32) std::uint32_t scratch[4 * 8];
    Pass<2>(keys, first + std::uint64_t(done), scratch);
    std::copy(scratch, scratch + 4 * (blocks - done), out + 4 * done);
  }
}

#endif

}  // namespace

#ifdef SIM_VECTOR_PHILOX
bool vectorPhilox = ProcessorHasAvx2();
#else
bool vectorPhilox = false;
#endif

void PhiloxBlocks(const std::uint32_t key[2], std::uint64_t first, int blocks, std::uint32_t* out) {
#ifdef SIM_VECTOR_PHILOX
  if (vectorPhilox) {
    BlocksAvx2(key, first, blocks, out);
    return;
  }
#endif
  for (int b = 0; b < blocks; ++b) OneBlock(key, first + std::uint64_t(b), out + 4 * b);
}

void SeedPhilox(std::uint32_t seed, std::uint32_t shardIndex) {
  philox = PhiloxStream{};
  DropPhiloxShuffle();
  philox.key[0] = seed;
  philox.key[1] = shardIndex;
}

void PhiloxSeekShoe(PhiloxStream& stream, std::uint64_t shoe) {
  stream.counter = shoe << 32;
  stream.next = 4;
}

std::uint32_t PhiloxWord() {
  if (philox.next == 4) {
    OneBlock(philox.key, philox.counter, philox.block);
    philox.counter += 1;
    philox.next = 0;
  }
  return philox.block[philox.next++];
}

std::uint32_t PhiloxBelow(std::uint32_t n) {
  std::uint64_t m = std::uint64_t(PhiloxWord()) * n;
  std::uint32_t low = std::uint32_t(m);
  if (low < n) {
    // 2^32 mod n products are one too many for some results; they are drawn again.
    const std::uint32_t threshold = std::uint32_t(-n) % n;
    while (low < threshold) {
      m = std::uint64_t(PhiloxWord()) * n;
      low = std::uint32_t(m);
    }
  }
  return std::uint32_t(m >> 32);
}

Real PhiloxReal() { return Real(PhiloxWord()) / 4294967296.0L; }

Real PhiloxSideReal(std::uint64_t counter) {
  const std::uint32_t key[2] = {~philox.key[0], philox.key[1]};
  std::uint32_t block[4];
  PhiloxBlocks(key, counter, 1, block);
  return Real(block[0]) / 4294967296.0L;
}

