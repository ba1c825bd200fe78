#include "engine/shuffle_draws.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SIM_VECTOR_DRAWS 1
#endif

namespace {

constexpr std::uint32_t kA = 134775813u;

// The generator's step seed x kA + 1 taken k times, as one step seed x mult + add.
struct Jump {
  std::uint32_t mult = 1, add = 0;
};

constexpr Jump JumpOf(int k) {
  Jump j;
  for (int i = 0; i < k; ++i) {
    j.mult *= kA;
    j.add = j.add * kA + 1u;
  }
  return j;
}

constexpr std::uint32_t Step(std::uint32_t seed, Jump j) { return seed * j.mult + j.add; }

// Random(n) from the seed its step has just made.
constexpr std::uint32_t DrawBelow(std::uint32_t seed, std::uint32_t n) {
  return std::uint32_t((std::uint64_t(seed) * n) >> 32);
}

// One draw after the other, in two interleaved chains that each move two steps at a time, so that a
// draw does not wait for the previous one's multiplication.
std::uint32_t ScalarDraws(std::uint32_t seed, int n, std::uint32_t* draws) {
  constexpr Jump one = JumpOf(1), two = JumpOf(2);
  std::uint32_t x = Step(seed, one);  // the seed of draw k
  std::uint32_t y = Step(x, one);     // the seed of draw k + 1
  int k = 0;
  for (; k + 1 < n; k += 2) {
    draws[k] = DrawBelow(x, std::uint32_t(n - k));
    draws[k + 1] = DrawBelow(y, std::uint32_t(n - k - 1));
    seed = y;
    x = Step(x, two);
    y = Step(y, two);
  }
  if (k < n) {
    draws[k] = DrawBelow(x, std::uint32_t(n - k));
    seed = x;
  }
  return seed;
}

#ifdef SIM_VECTOR_DRAWS

bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// Eight draws at a time: lane l holds the seed of draw k + l and its bound n - k - l; the seeds move
// eight steps at once. The upper 32 bits of the 64-bit products seed x bound are the draws; AVX2
// multiplies the even lanes, then the odd lanes shifted down, into 64-bit products. The lanes past
// the last draw hold values nobody reads (draws has room for whole groups of eight).
__attribute__((target("avx2"))) std::uint32_t VectorDraws(std::uint32_t seed, int n, std::uint32_t* draws) {
  if (n <= 0) return seed;
  alignas(32) std::uint32_t lanes[8];
  for (std::uint32_t& lane : lanes) lane = seed = Step(seed, JumpOf(1));
  __m256i seeds = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  __m256i bounds = _mm256_sub_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i mult8 = _mm256_set1_epi32(int(JumpOf(8).mult));
  const __m256i add8 = _mm256_set1_epi32(int(JumpOf(8).add));
  const __m256i eight = _mm256_set1_epi32(8);
  for (int k = 0;; k += 8) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(seeds, bounds), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(seeds, 32), _mm256_srli_epi64(bounds, 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(draws + k), _mm256_blend_epi32(even, odd, 0xAA));
    if (k + 8 >= n) {
      // The last draw's seed is the final seed.
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), seeds);
      return lanes[n - 1 - k];
    }
    seeds = _mm256_add_epi32(_mm256_mullo_epi32(seeds, mult8), add8);
    bounds = _mm256_sub_epi32(bounds, eight);
  }
}

#endif

}  // namespace

#ifdef SIM_VECTOR_DRAWS
bool vectorShuffleDraws = ProcessorHasAvx2();
#else
bool vectorShuffleDraws = false;
#endif

std::uint32_t ShuffleDraws(std::uint32_t seed, int n, std::uint32_t* draws) {
#ifdef SIM_VECTOR_DRAWS
  if (vectorShuffleDraws) return VectorDraws(seed, n, draws);
#endif
  return ScalarDraws(seed, n, draws);
}
