#include "engine/shuffle.h"

#include <algorithm>
#include <array>
#include <cstring>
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
// and back are plain loops here; the AVX2 way has its own, eight and 32 cards an instruction.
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

// The blocks of the shuffles' draws. A Philox block is a function of the key and its counter alone,
// so the blocks one chunk of a shuffle made and did not use serve the next chunk (the stream's own
// words taken between them, a block at a time, leave them as they are).
struct BlockCache {
  static constexpr int kWords = kMaxCards / 2 + 128;  // a full shoe's halves, blocks left over and a top-up
  static constexpr int kSpare = 24;                    // room for the sixteen-lane draws' lanes past those made
  std::uint32_t key[2] = {0, 0};
  std::uint64_t first = 0;  // the stream's block of word[0]
  int words = 0;            // words held, whole blocks
  alignas(32) std::uint32_t word[kWords + kSpare];
};
BlockCache blockCache;

// The Philox shuffle's draws: the stream's words from its next unused one, as 16-bit halves.
class Halves {
 public:
  explicit Halves(PhiloxStream& stream) : stream_(stream), cache_(blockCache) {
    // The halves start at the current block, when begun, so that its used words can be skipped.
    const std::uint64_t start = stream.next < 4 ? stream.counter - 1 : stream.counter;
    BlockCache& c = cache_;
    const bool held = c.key[0] == stream.key[0] && c.key[1] == stream.key[1] && start >= c.first &&
                      start < c.first + std::uint64_t(c.words / 4);
    if (!held) {
      c.key[0] = stream.key[0];
      c.key[1] = stream.key[1];
      c.words = 0;
      c.first = start;
    }
    // The blocks before start stay until Need wants their room: the chunks of a shuffle follow one
    // another in the same blocks.
    at_ = 8 * int(start - c.first) + (stream.next < 4 ? 2 * stream.next : 0);
  }

  // At least n halves from the next one on, in the buffer. Blocks are made eight at a time, whole
  // passes of the vector block function.
  void Need(int n) {
    BlockCache& c = cache_;
    while (2 * c.words - at_ < n) {
      int blocks = (std::max(kTopUp, (n - (2 * c.words - at_) + 7) / 8) + 7) & ~7;
      if (c.words + 4 * blocks > BlockCache::kWords) Drop();
      blocks = std::min(blocks, (BlockCache::kWords - c.words) / 4);
      PhiloxBlocks(stream_.key, c.first + std::uint64_t(c.words / 4), blocks, c.word + c.words);
      c.words += 4 * blocks;
    }
  }

  // The next half (Need has made it available).
  std::uint32_t Take() {
    const std::uint32_t h = (cache_.word[at_ >> 1] >> (16 * (at_ & 1))) & 0xFFFFu;
    ++at_;
    return h;
  }

  // The halves at the next one on as 16-bit lanes, in order (little-endian words).
  const Byte* Here() const { return reinterpret_cast<const Byte*>(cache_.word) + 2 * at_; }
  void Skip(int n) { at_ += n; }
  // Whether the last half taken was a word's low half.
  bool InWord() const { return (at_ & 1) != 0; }

  // Below(n) one draw at a time.
  std::uint32_t Below(std::uint32_t n) {
    Need(1);
    std::uint32_t m = Take() * n;
    if ((m & 0xFFFFu) < n) {
      const std::uint32_t threshold = kSurplus[n];
      while ((m & 0xFFFFu) < threshold) {
        Need(1);
        m = Take() * n;
      }
    }
    return m >> 16;
  }

  // The stream after the last word begun: its block kept when only partly used.
  void Finish() {
    const int w = (at_ + 1) / 2;
    const int block = w / 4;
    stream_.counter = cache_.first + std::uint64_t(block);
    stream_.next = 4;
    if (w % 4 != 0) {
      for (int i = 0; i < 4; ++i) stream_.block[i] = cache_.word[4 * block + i];
      stream_.counter += 1;
      stream_.next = w % 4;
    }
  }

  // 2^16 mod n for n up to the largest shoe, the draws' rejection bounds, without a division at run time.
  static const std::array<std::uint16_t, kMaxCards + 1> kSurplus;

 private:
  static constexpr int kTopUp = 8;  // blocks made at least at a time

  // The blocks wholly used up are dropped from the front, to make room (a run of rejections).
  void Drop() {
    BlockCache& c = cache_;
    const int blocks = (at_ / 2) / 4;
    std::copy(c.word + 4 * blocks, c.word + c.words, c.word);
    c.words -= 4 * blocks;
    at_ -= 8 * blocks;
    c.first += std::uint64_t(blocks);
  }

  PhiloxStream& stream_;
  BlockCache& cache_;
  int at_ = 0;  // the next half
};

constexpr std::array<std::uint16_t, kMaxCards + 1> SurplusTable() {
  std::array<std::uint16_t, kMaxCards + 1> t{};
  for (std::uint32_t n = 1; n <= std::uint32_t(kMaxCards); ++n) t[n] = std::uint16_t(65536u % n);
  return t;
}

const std::array<std::uint16_t, kMaxCards + 1> Halves::kSurplus = SurplusTable();

// Draws k = from .. to - 1 (to <= cards - 1) of the forward shuffle, draw k with bound cards - k
// exchanging word[k] with word[k + draw], then more while the halves taken end within a word, so
// that the next chunk starts at the next half, as one shuffle would take it. Returns the draws done.
int PhiloxForwardOneByOne(Halves& halves, std::uint32_t* word, int cards, int from, int to) {
  const int n = cards - 1;
  halves.Need(to - from);
  int k = from;
  for (; k < to; ++k) std::swap(word[k], word[k + int(halves.Below(std::uint32_t(cards - k)))]);
  for (; k < n && halves.InWord(); ++k) std::swap(word[k], word[k + int(halves.Below(std::uint32_t(cards - k)))]);
  return k;
}

#ifdef SIM_VECTOR_SHUFFLE

bool ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The draws of eight seeds below eight bounds: the upper 32 bits of the 64-bit products. AVX2
// multiplies the even lanes, then the odd lanes shifted down, into 64-bit products, and one
// shuffle gathers the upper halves, of lanes 0, 2, 1, 3, 4, 6, 5, 7 in that order.
__attribute__((target("avx2"))) inline __m256i DrawsBelow(__m256i seeds, __m256i bounds) {
  const __m256i even = _mm256_mul_epu32(seeds, bounds);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(seeds, 32), _mm256_srli_epi64(bounds, 32));
  return _mm256_castps_si256(
      _mm256_shuffle_ps(_mm256_castsi256_ps(even), _mm256_castsi256_ps(odd), _MM_SHUFFLE(3, 1, 3, 1)));
}

// DrawsBelow's draws put back in lane order (the order is its own inverse).
__attribute__((target("avx2"))) inline __m256i InLaneOrder(__m256i draws) {
  return _mm256_permutevar8x32_epi32(draws, _mm256_setr_epi32(0, 2, 1, 3, 4, 6, 5, 7));
}

// The cards as words, eight to an instruction (each widening reads eight bytes), and back, 32 to a
// pack; the last group of 32 overlaps the one before rather than a tail card by card. Rows of fewer
// than 32 cards go card by card.
__attribute__((target("avx2"))) inline void WidenEight(const Byte* card, std::uint32_t* word) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(card));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(word), _mm256_cvtepu8_epi32(bytes));
}

__attribute__((target("avx2"))) inline void WidenThirtyTwo(const Byte* card, std::uint32_t* word) {
  for (int k = 0; k < 32; k += 8) WidenEight(card + k, word + k);
}

__attribute__((target("avx2"))) inline void ToWordsEight(const Byte* card, int cards, std::uint32_t* word) {
  if (cards < 32) {
    ToWords(card, cards, word);
    return;
  }
  for (int k = 0; k + 32 <= cards; k += 32) WidenThirtyTwo(card + k, word + k);
  WidenThirtyTwo(card + cards - 32, word + cards - 32);
}

__attribute__((target("avx2"))) inline __m256i EightWords(const std::uint32_t* word) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(word));
}

// The words are cards (below 256), so the saturating packs keep them. The packs work within each
// 128-bit half: the bytes come out as groups of four cards in the order 0, 8, 16, 24, 4, 12, 20,
// 28, which order (0, 4, 1, 5, 2, 6, 3, 7) puts back.
__attribute__((target("avx2"))) inline void NarrowThirtyTwo(const std::uint32_t* word, Byte* card, __m256i order) {
  const __m256i low = _mm256_packus_epi32(EightWords(word), EightWords(word + 8));
  const __m256i high = _mm256_packus_epi32(EightWords(word + 16), EightWords(word + 24));
  const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(card), bytes);
}

__attribute__((target("avx2"))) inline void FromWordsEight(const std::uint32_t* word, int cards, Byte* card) {
  if (cards < 32) {
    FromWords(word, cards, card);
    return;
  }
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  for (int k = 0; k + 32 <= cards; k += 32) NarrowThirtyTwo(word + k, card + k, order);
  NarrowThirtyTwo(word + cards - 32, card + cards - 32, order);
}

// x and y exchanged: two loads and two stores, each with its own address operand. Written as
// std::swap, the compiler computes word + j into a register first, one instruction more in each
// of the shuffle's exchanges.
inline void ExchangeWords(std::uint32_t& x, std::uint32_t& y) {
  std::uint32_t a, b;
  asm("movl %[x], %[a]\n\tmovl %[y], %[b]\n\tmovl %[b], %[x]\n\tmovl %[a], %[y]"
      : [x] "+m"(x), [y] "+m"(y), [a] "=&r"(a), [b] "=&r"(b));
}

// Eight exchanges: word[top - l] with word[draw l], l = 0 .. 7, in that order, the draws as
// DrawsBelow leaves them (the lanes read as unsigned, which indexes without a widening step). The
// upper half taken first spares GCC a register copy of the lower one.
__attribute__((target("avx2"))) inline void ExchangeEight(std::uint32_t* word, int top, __m256i j) {
  const __m128i hi = _mm256_extracti128_si256(j, 1);
  const __m128i lo = _mm256_castsi256_si128(j);
  ExchangeWords(word[top], word[std::uint32_t(_mm_cvtsi128_si32(lo))]);
  ExchangeWords(word[top - 1], word[std::uint32_t(_mm_extract_epi32(lo, 2))]);
  ExchangeWords(word[top - 2], word[std::uint32_t(_mm_extract_epi32(lo, 1))]);
  ExchangeWords(word[top - 3], word[std::uint32_t(_mm_extract_epi32(lo, 3))]);
  ExchangeWords(word[top - 4], word[std::uint32_t(_mm_cvtsi128_si32(hi))]);
  ExchangeWords(word[top - 5], word[std::uint32_t(_mm_extract_epi32(hi, 2))]);
  ExchangeWords(word[top - 6], word[std::uint32_t(_mm_extract_epi32(hi, 1))]);
  ExchangeWords(word[top - 7], word[std::uint32_t(_mm_extract_epi32(hi, 3))]);
}

// Lane l: the seed after l + 1 steps from seed.
__attribute__((target("avx2"))) inline __m256i FirstSeeds(std::uint32_t seed) {
  constexpr Jump j1 = JumpOf(1), j2 = JumpOf(2), j3 = JumpOf(3), j4 = JumpOf(4), j5 = JumpOf(5), j6 = JumpOf(6),
                 j7 = JumpOf(7), j8 = JumpOf(8);
  const __m256i mult = _mm256_setr_epi32(int(j1.mult), int(j2.mult), int(j3.mult), int(j4.mult), int(j5.mult),
                                         int(j6.mult), int(j7.mult), int(j8.mult));
  const __m256i add = _mm256_setr_epi32(int(j1.add), int(j2.add), int(j3.add), int(j4.add), int(j5.add),
                                        int(j6.add), int(j7.add), int(j8.add));
  return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(int(seed)), mult), add);
}

// The draws eight at a time: lane l holds the seed of draw k + l and its bound n - k - l, and the
// seeds move eight steps at once; the draws go from the vector lanes straight into the exchanges
// (from memory they were slower), two groups to a pass. The last group, of eight draws or fewer,
// is taken lane by lane; its last seed is the final seed.
__attribute__((target("avx2"))) std::uint32_t ShuffleEightByEight(std::uint32_t seed, Byte* card, int cards) {
  alignas(32) Words word;  // the copies' 32-byte stores and loads within cache lines
  ToWordsEight(card, cards, word);
  const int n = cards - 1;  // the draws
  __m256i seeds = FirstSeeds(seed);
  __m256i bounds = _mm256_sub_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i mult8 = _mm256_set1_epi32(int(JumpOf(8).mult));
  const __m256i add8 = _mm256_set1_epi32(int(JumpOf(8).add));
  const __m256i eight = _mm256_set1_epi32(8);
  int k = 0;
#pragma GCC unroll 2
  for (; k + 8 < n; k += 8) {
    const __m256i j = DrawsBelow(seeds, bounds);
    seeds = _mm256_add_epi32(_mm256_mullo_epi32(seeds, mult8), add8);
    bounds = _mm256_sub_epi32(bounds, eight);
    ExchangeEight(word, n - k, j);
  }
  alignas(32) std::uint32_t draw[8], lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(draw), InLaneOrder(DrawsBelow(seeds, bounds)));
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), seeds);
  for (int l = 0; l < n - k; ++l) ExchangeWords(word[n - k - l], word[draw[l]]);
  FromWordsEight(word, cards, card);
  return lanes[n - 1 - k];
}

// Sixteen forward exchanges: word[k + l] with word[j l], l = 0 .. 15, in that order (j l is draw
// l plus k + l).
__attribute__((target("avx2"))) inline void ExchangeSixteenForward(std::uint32_t* word, int k, __m256i j) {
  const __m128i lo = _mm256_castsi256_si128(j);
  const __m128i hi = _mm256_extracti128_si256(j, 1);
  std::uint32_t* w = word + k;
  ExchangeWords(w[0], word[_mm_extract_epi16(lo, 0)]);
  ExchangeWords(w[1], word[_mm_extract_epi16(lo, 1)]);
  ExchangeWords(w[2], word[_mm_extract_epi16(lo, 2)]);
  ExchangeWords(w[3], word[_mm_extract_epi16(lo, 3)]);
  ExchangeWords(w[4], word[_mm_extract_epi16(lo, 4)]);
  ExchangeWords(w[5], word[_mm_extract_epi16(lo, 5)]);
  ExchangeWords(w[6], word[_mm_extract_epi16(lo, 6)]);
  ExchangeWords(w[7], word[_mm_extract_epi16(lo, 7)]);
  ExchangeWords(w[8], word[_mm_extract_epi16(hi, 0)]);
  ExchangeWords(w[9], word[_mm_extract_epi16(hi, 1)]);
  ExchangeWords(w[10], word[_mm_extract_epi16(hi, 2)]);
  ExchangeWords(w[11], word[_mm_extract_epi16(hi, 3)]);
  ExchangeWords(w[12], word[_mm_extract_epi16(hi, 4)]);
  ExchangeWords(w[13], word[_mm_extract_epi16(hi, 5)]);
  ExchangeWords(w[14], word[_mm_extract_epi16(hi, 6)]);
  ExchangeWords(w[15], word[_mm_extract_epi16(hi, 7)]);
}

// 2^16 mod b at index kMaxCards - b, for the bounds b from kMaxCards down (0 past the last), so that
// the rejection bounds of sixteen draws with bounds b, b - 1, ..., b - 15 are one load (and the two
// groups ahead of the last stay in the table).
constexpr std::array<std::uint16_t, kMaxCards + 48> SurplusByDescendingBound() {
  std::array<std::uint16_t, kMaxCards + 48> t{};
  for (int i = 0; i < kMaxCards; ++i) t[std::size_t(i)] = std::uint16_t(65536u % std::uint32_t(kMaxCards - i));
  return t;
}
constexpr std::array<std::uint16_t, kMaxCards + 48> kSurplusDescending = SurplusByDescendingBound();

// One group of sixteen draws, k .. k + 15, from the halves at h and the rejection bounds at least:
// the cards they exchange with (draw l plus k + l) and the lanes kept (two mask bits a lane; all
// ones when no draw is rejected).
struct SixteenDraws {
  __m256i with;
  unsigned kept;
};

__attribute__((target("avx2"))) inline SixteenDraws DrawSixteen(const Byte* h, const std::uint16_t* least, int k,
                                                                int cards) {
  const __m256i lane = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i halves = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h));
  const __m256i at = _mm256_add_epi16(_mm256_set1_epi16(short(k)), lane);
  const __m256i bounds = _mm256_sub_epi16(_mm256_set1_epi16(short(cards)), at);
  const __m256i low = _mm256_mullo_epi16(halves, bounds);
  // Lanes kept: low half at or above the rejection bound.
  const __m256i bound = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(least + k));
  const unsigned kept = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_max_epu16(low, bound), low)));
  return {_mm256_add_epi16(_mm256_mulhi_epu16(halves, bounds), at), kept};
}

// PhiloxForwardOneByOne's draws sixteen at once: lane l holds the half of draw k + l, its bound and
// its rejection bound. The lanes up to the first whose draw is rejected (or the chunk's last draw)
// are exchanged as they are; the rejected draw is then taken one by one, redraws and all, and the
// next sixteen start after it, so that every draw takes the halves the one-by-one way gives it. The
// halves of the chunk's draws are made ready first, and again after a redraw, so that the groups
// between only read them.
//
// The draws of the next two groups are computed before a group's exchanges: the exchanges then find
// their cards' places long known, which measured a fifth faster than computing each group's draws
// just before its exchanges (the loads of the halves and the exchanges' stores then wait on one
// another). The lanes past the chunk's last draw, in its last group and in the groups ahead of it,
// read up to 47 halves past those made (stale halves, or the block cache's spare room) and the
// rejection bounds' table past the last bound; none of them is used: a group is exchanged whole only
// when all its lanes are the chunk's, and otherwise only up to the chunk's last draw. Making halves
// for them instead cost a pass of eight blocks in many a shoe that ends within its first chunk.
__attribute__((target("avx2"))) int PhiloxForwardSixteen(Halves& halves, std::uint32_t* word, int cards, int from,
                                                          int to) {
  const int n = cards - 1;
  halves.Need(to - from);
  const Byte* next = halves.Here();
  const std::uint16_t* surplus = kSurplusDescending.data() + (kMaxCards - cards);
  int k = from;
  SixteenDraws now = DrawSixteen(next, surplus, k, cards), ahead = DrawSixteen(next + 32, surplus, k + 16, cards);
  while (k < to) {
    const int left = to - k;
    if (now.kept == 0xFFFFFFFFu && left >= 16) {
      const SixteenDraws further = DrawSixteen(next + 64, surplus, k + 32, cards);
      ExchangeSixteenForward(word, k, now.with);
      now = ahead;
      ahead = further;
      next += 32;
      k += 16;
      continue;
    }
    const int rejected = now.kept == 0xFFFFFFFFu ? 16 : __builtin_ctz(~now.kept) / 2;
    const int taken = rejected < left ? rejected : left;
    alignas(32) std::uint16_t with[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(with), now.with);
    for (int l = 0; l < taken; ++l) ExchangeWords(word[k + l], word[with[l]]);
    next += 2 * taken;
    k += taken;
    if (k == to) break;
    // Draw k is rejected: taken one by one from its half on.
    halves.Skip(int(next - halves.Here()) / 2);
    ExchangeWords(word[k], word[k + int(halves.Below(std::uint32_t(cards - k)))]);
    k += 1;
    halves.Need(to - k);
    next = halves.Here();
    now = DrawSixteen(next, surplus, k, cards);
    ahead = DrawSixteen(next + 32, surplus, k + 16, cards);
  }
  halves.Skip(int(next - halves.Here()) / 2);
  for (; k < n && halves.InWord(); ++k)
    ExchangeWords(word[k], word[k + int(halves.Below(std::uint32_t(cards - k)))]);
  return k;
}

// Cards from .. to - 1 back to bytes: the 32-byte stores may go on past to into cards not yet
// settled (whose bytes nothing reads), never before from, where the deal may have moved cards since
// they were settled (the dealer's draws put back).
__attribute__((target("avx2"))) void NarrowSettled(const std::uint32_t* word, int from, int to, int cards, Byte* card) {
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int g = from;
  for (; g < to && g + 32 <= cards; g += 32) NarrowThirtyTwo(word + g, card + g, order);
  if (g >= to) return;
  if (to - 32 >= from) {
    NarrowThirtyTwo(word + to - 32, card + to - 32, order);  // overlaps the cards just narrowed
    return;
  }
  for (; g < to; ++g) card[g] = Byte(word[g]);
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

namespace {

// The shuffle under way: its cards as words (the unsettled ones' order is theirs alone) and the
// draws done. Draw k settles card k; the last draw settles the last two.
struct ForwardShuffle {
  Byte* card = nullptr;
  int cards = 0;
  int drawn = 0;
  bool pending = false;
  alignas(32) Words word;

  int Settled() const { return drawn >= cards - 1 ? cards : drawn; }
};
ForwardShuffle forward;

}  // namespace

int SettlePhiloxShuffle(PhiloxStream& stream, int more) {
  ForwardShuffle& f = forward;
  if (!f.pending) return f.Settled();
  // Whole groups of sixteen draws, the vector path's, unless the shuffle ends first; the same on
  // either path, so that the draws between chunks fall at the same places.
  const int from = f.drawn, to = std::min(from + ((std::max(more, 1) + 15) & ~15), f.cards - 1);
  Halves halves(stream);
#ifdef SIM_VECTOR_SHUFFLE
  if (vectorShuffle) {
    f.drawn = PhiloxForwardSixteen(halves, f.word, f.cards, from, to);
    NarrowSettled(f.word, from, f.Settled(), f.cards, f.card);
  } else
#endif
  {
    f.drawn = PhiloxForwardOneByOne(halves, f.word, f.cards, from, to);
    FromWords(f.word + from, f.Settled() - from, f.card + from);
  }
  halves.Finish();
  if (f.drawn == f.cards - 1) f.pending = false;
  return f.Settled();
}

namespace {

// The shuffle of card[0 .. cards - 1] set up, its words still to be given; false when there is
// nothing to shuffle.
bool SetUpShuffle(Byte* card, int cards) {
  ForwardShuffle& f = forward;
  f.card = card;
  f.cards = cards;
  f.drawn = 0;
  f.pending = cards >= 2;
  return f.pending;
}

// The shoe's start order as words: its cards in ascending value; cards = -1 until a shoe has given
// them. A new shoe copies them, a plain copy cheaper than widening bytes.
struct StartOrder {
  int cards = -1;
  alignas(32) Words word;
};
StartOrder startOrder;

void TakeStartOrder(const Byte* card, int cards) {
  int tally[256] = {};
  for (int k = 0; k < cards; ++k) tally[card[k]] += 1;
  int at = 0;
  for (int value = 0; value < 256; ++value)
    for (int n = 0; n < tally[value]; ++n) startOrder.word[at++] = std::uint32_t(value);
  startOrder.cards = cards;
}

}  // namespace

int BeginPhiloxShuffle(PhiloxStream& stream, Byte* card, int cards, int settle) {
  if (!SetUpShuffle(card, cards)) return cards;
#ifdef SIM_VECTOR_SHUFFLE
  if (vectorShuffle)
    ToWordsEight(card, cards, forward.word);
  else
#endif
    ToWords(card, cards, forward.word);
  return SettlePhiloxShuffle(stream, settle);
}

int BeginPhiloxShoeShuffle(PhiloxStream& stream, Byte* card, int cards, int settle) {
  if (startOrder.cards != cards) TakeStartOrder(card, cards);
  if (!SetUpShuffle(card, cards)) return cards;
  std::memcpy(forward.word, startOrder.word, sizeof(std::uint32_t) * std::size_t(cards));
  return SettlePhiloxShuffle(stream, settle);
}

int PhiloxShuffleSettled(const Byte* card, int cards) {
  const ForwardShuffle& f = forward;
  return f.pending && f.card == card && f.cards == cards ? f.Settled() : cards;
}

void EndPhiloxShuffle() {
  ForwardShuffle& f = forward;
  if (!f.pending) return;
  const int from = f.Settled();
#ifdef SIM_VECTOR_SHUFFLE
  if (vectorShuffle)
    NarrowSettled(f.word, from, f.cards, f.cards, f.card);
  else
#endif
    FromWords(f.word + from, f.cards - from, f.card + from);
  f.pending = false;
}

void DropPhiloxShuffle() {
  forward.pending = false;
  startOrder.cards = -1;
}

void ResumePhiloxShuffle(Byte* card, int cards, int settled) {
  ForwardShuffle& f = forward;
  f.pending = false;
  if (settled >= cards - 1) return;
  f.card = card;
  f.cards = cards;
  f.drawn = settled;
  f.pending = true;
  ToWords(card, cards, f.word);
}

void ShufflePhiloxCards(PhiloxStream& stream, Byte* card, int cards) { BeginPhiloxShuffle(stream, card, cards, cards); }
