#include "engine/shuffle.h"

#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SIM_VECTOR_SHUFFLE 1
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

// The cards are exchanged as whole words: exchanges of bytes that share a word wait for one another
// in the processor's store buffer, and a shuffle is little else but exchanges. The copies to words
// and back are plain loops, inline so that each way of shuffling compiles them for its processor.
using Words = std::uint32_t[kMaxCards];

inline void ToWords(const Byte* card, int cards, std::uint32_t* word) {
  for (int k = 0; k < cards; ++k) word[k] = card[k];
}

inline void FromWords(const std::uint32_t* word, int cards, Byte* card) {
  for (int k = 0; k < cards; ++k) card[k] = Byte(word[k]);
}

// Draw k exchanges word[cards - 1 - k] with word[Random(cards - 1 - k)], in two interleaved chains
// that each move two steps at a time, so that a draw does not wait for the previous one's
// multiplication.
std::uint32_t ShuffleOneByOne(std::uint32_t seed, Byte* card, int cards) {
  Words word;
  ToWords(card, cards, word);
  constexpr Jump one = JumpOf(1), two = JumpOf(2);
  std::uint32_t x = Step(seed, one);  // the seed of the draw for i
  std::uint32_t y = Step(x, one);     // the seed of the draw for i - 1
  int i = cards;
  for (; i >= 3; i -= 2) {
    std::swap(word[i - 1], word[DrawBelow(x, std::uint32_t(i - 1))]);
    std::swap(word[i - 2], word[DrawBelow(y, std::uint32_t(i - 2))]);
    seed = y;
    x = Step(x, two);
    y = Step(y, two);
  }
  if (i == 2) {
    // The last draw, Random(1), is always 0: the first two cards are exchanged.
    std::swap(word[1], word[0]);
    seed = x;
  }
  FromWords(word, cards, card);
  return seed;
}

#ifdef SIM_VECTOR_SHUFFLE

bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The draws of eight seeds below eight bounds: the upper 32 bits of the 64-bit products. AVX2
// multiplies the even lanes, then the odd lanes shifted down, into 64-bit products.
__attribute__((target("avx2"))) inline __m256i DrawsBelow(__m256i seeds, __m256i bounds) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(seeds, bounds), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(seeds, 32), _mm256_srli_epi64(bounds, 32));
  return _mm256_blend_epi32(even, odd, 0xAA);
}

// Eight exchanges: word[top - l] with word[lane l of j], l = 0 .. 7, in that order (the lanes read
// as unsigned, which indexes without a widening step).
__attribute__((target("avx2"))) inline void ExchangeEight(std::uint32_t* word, int top, __m256i j) {
  const __m128i lo = _mm256_castsi256_si128(j);
  const __m128i hi = _mm256_extracti128_si256(j, 1);
  std::swap(word[top], word[std::uint32_t(_mm_cvtsi128_si32(lo))]);
  std::swap(word[top - 1], word[std::uint32_t(_mm_extract_epi32(lo, 1))]);
  std::swap(word[top - 2], word[std::uint32_t(_mm_extract_epi32(lo, 2))]);
  std::swap(word[top - 3], word[std::uint32_t(_mm_extract_epi32(lo, 3))]);
  std::swap(word[top - 4], word[std::uint32_t(_mm_cvtsi128_si32(hi))]);
  std::swap(word[top - 5], word[std::uint32_t(_mm_extract_epi32(hi, 1))]);
  std::swap(word[top - 6], word[std::uint32_t(_mm_extract_epi32(hi, 2))]);
  std::swap(word[top - 7], word[std::uint32_t(_mm_extract_epi32(hi, 3))]);
}

// The draws eight at a time: lane l holds the seed of draw k + l and its bound n - k - l, and the
// seeds move eight steps at once. The last group, of eight draws or fewer, is taken lane by lane;
// its last seed is the final seed.
__attribute__((target("avx2"))) std::uint32_t ShuffleEightByEight(std::uint32_t seed, Byte* card, int cards) {
  Words word;
  ToWords(card, cards, word);
  const int n = cards - 1;  // the draws
  alignas(32) std::uint32_t lanes[8];
  for (std::uint32_t& lane : lanes) lane = seed = Step(seed, JumpOf(1));
  __m256i seeds = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
  __m256i bounds = _mm256_sub_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i mult8 = _mm256_set1_epi32(int(JumpOf(8).mult));
  const __m256i add8 = _mm256_set1_epi32(int(JumpOf(8).add));
  const __m256i eight = _mm256_set1_epi32(8);
  for (int k = 0;; k += 8) {
    const __m256i j = DrawsBelow(seeds, bounds);
    if (k + 8 >= n) {
      alignas(32) std::uint32_t draw[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(draw), j);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), seeds);
      for (int l = 0; l < n - k; ++l) std::swap(word[n - k - l], word[draw[l]]);
      FromWords(word, cards, card);
      return lanes[n - 1 - k];
    }
    ExchangeEight(word, n - k, j);
    seeds = _mm256_add_epi32(_mm256_mullo_epi32(seeds, mult8), add8);
    bounds = _mm256_sub_epi32(bounds, eight);
  }
}

#endif

}  // namespace

#ifdef SIM_VECTOR_SHUFFLE
bool vectorShuffle = ProcessorHasAvx2();
#else
bool vectorShuffle = false;
#endif

std::uint32_t ShuffleCards(std::uint32_t seed, Byte* card, int cards) {
  if (cards < 2) return seed;
#ifdef SIM_VECTOR_SHUFFLE
  if (vectorShuffle) return ShuffleEightByEight(seed, card, cards);
#endif
  return ShuffleOneByOne(seed, card, cards);
}
