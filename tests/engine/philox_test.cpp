// The shard generator: the Philox block function, the unbiased draw below n, the shuffle, and the
// choice between it and the record's generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "engine/philox.h"
#include "engine/shoe.h"
#include "engine/shuffle.h"
#include "shard/shard_mode.h"
#include "support/test_support.h"

namespace {

class PhiloxTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshEngine(); }
  void TearDown() override { philoxActive = false; }
};

}  // namespace

// The known-answer vector of Philox4x32-10 published with Random123: counter and key all zero.
TEST_F(PhiloxTest, FirstBlockOfZeroKeyIsThePublishedVector) {
  SeedPhilox(0, 0);
  EXPECT_EQ(PhiloxWord(), 0x6627e8d5u);
  EXPECT_EQ(PhiloxWord(), 0xe169c58du);
  EXPECT_EQ(PhiloxWord(), 0xbc57ac4cu);
  EXPECT_EQ(PhiloxWord(), 0x9b00dbd8u);
}

TEST_F(PhiloxTest, StreamsOfDifferentShardsOrSeedsDiffer) {
  std::vector<std::uint32_t> streams[3];
  const std::pair<std::uint32_t, std::uint32_t> keys[3] = {{7, 0}, {7, 1}, {8, 0}};
  for (int s = 0; s < 3; ++s) {
    SeedPhilox(keys[s].first, keys[s].second);
    for (int i = 0; i < 16; ++i) streams[s].push_back(PhiloxWord());
  }
  EXPECT_NE(streams[0], streams[1]);
  EXPECT_NE(streams[0], streams[2]);
  // Seeding again restarts the stream.
  SeedPhilox(7, 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PhiloxWord(), streams[1][std::size_t(i)]);
}

TEST_F(PhiloxTest, DrawsBelowNStayInRangeAndAreEvenlySpread) {
  SeedPhilox(12345, 3);
  for (std::uint32_t n : {1u, 2u, 3u, 52u, 311u, 65535u, 4294967295u}) {
    for (int i = 0; i < 2000; ++i) ASSERT_LT(PhiloxBelow(n), n) << "n = " << n;
  }
  // Six faces, 60000 draws: each face 10000 expected, standard deviation about 91.
  std::map<std::uint32_t, int> faces;
  for (int i = 0; i < 60000; ++i) faces[PhiloxBelow(6)] += 1;
  ASSERT_EQ(faces.size(), 6u);
  for (const auto& [face, count] : faces) EXPECT_NEAR(count, 10000, 400) << "face " << face;
}

TEST_F(PhiloxTest, RealsLieInTheUnitInterval) {
  SeedPhilox(1, 0);
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const Real x = PhiloxReal();
    ASSERT_GE(x, 0);
    ASSERT_LT(x, 1);
    sum += double(x);
  }
  // Mean 0.5, standard error about 0.002.
  EXPECT_NEAR(sum / 20000, 0.5, 0.01);
}

TEST_F(PhiloxTest, ShuffleIsAPermutationThatCanLeaveACardInPlace) {
  StandardDecks(1);
  SeedPhilox(99, 0);
  philoxActive = true;
  // Markers 1..52 instead of card values, so that each card can be followed.
  int lastStayed = 0;
  std::vector<int> firstCardAt(53, 0);
  for (int round = 0; round < 5200; ++round) {
    for (int i = 1; i <= 52; ++i) sim.shoe[i] = Byte(i);
    sim.shoesPlayed += 1;  // each shoe its own number, as NewShoe gives it
    ShuffleShoe();
    std::vector<int> seen(53, 0);
    for (int i = 1; i <= 52; ++i) seen[sim.shoe[i]] += 1;
    for (int m = 1; m <= 52; ++m) ASSERT_EQ(seen[std::size_t(m)], 1) << "marker " << m;
    if (sim.shoe[52] == 52) lastStayed += 1;
    for (int i = 1; i <= 52; ++i)
      if (sim.shoe[i] == 1) firstCardAt[std::size_t(i)] += 1;
  }
  // Every order equally likely: the last card stays last in 1 of 52 shuffles (100 expected, standard
  // deviation about 10); a shuffle that always moves every card would give 0.
  EXPECT_NEAR(lastStayed, 100, 40);
  for (int i = 1; i <= 52; ++i) EXPECT_NEAR(firstCardAt[std::size_t(i)], 100, 40) << "position " << i;
}

TEST_F(PhiloxTest, RecordGeneratorIsUsedWhenPhiloxIsOff) {
  philoxActive = false;
  SetRandomSeed(1);
  // seed 1 x 134775813 + 1 = 134775814; 134775814 x 10 / 2^32 = 0.31..., so 0.
  EXPECT_EQ(Random(10), 0);
  EXPECT_EQ(sim.randSeed, 134775814u);
  SeedPhilox(1, 0);
  philoxActive = true;
  const std::uint32_t seedBefore = sim.randSeed;
  Random(10);
  RandomReal();
  EXPECT_EQ(sim.randSeed, seedBefore) << "Philox draws must leave the record's generator alone";
}

// The block function, on either path, against the stream's words taken one at a time (the library's
// block function, one block after another), from the start and across the counter's 2^32 carry.
TEST_F(PhiloxTest, BlocksEqualTheWordsTakenOneAtATime) {
  const bool processorHasVectors = vectorPhilox;
  for (const std::uint64_t first : {std::uint64_t(0), std::uint64_t(4294967291u)}) {
    for (const int blocks : {1, 7, 8, 9, 19}) {
      SeedPhilox(2024, 5);
      philox.counter = first;
      std::vector<std::uint32_t> expected;
      for (int i = 0; i < 4 * blocks; ++i) expected.push_back(PhiloxWord());
      for (const bool vectors : {false, true}) {
        if (vectors && !processorHasVectors) continue;
        vectorPhilox = vectors;
        std::vector<std::uint32_t> out(std::size_t(4 * blocks));
        PhiloxBlocks(philox.key, first, blocks, out.data());
        vectorPhilox = processorHasVectors;
        EXPECT_EQ(out, expected) << blocks << " blocks from " << first << ", vectors " << vectors;
      }
    }
  }
}

TEST_F(PhiloxTest, BlocksOfZeroKeyStartWithThePublishedVector) {
  const bool processorHasVectors = vectorPhilox;
  const std::uint32_t key[2] = {0, 0};
  for (const bool vectors : {false, true}) {
    if (vectors && !processorHasVectors) continue;
    vectorPhilox = vectors;
    std::uint32_t out[4 * 8];
    PhiloxBlocks(key, 0, 8, out);
    vectorPhilox = processorHasVectors;
    EXPECT_EQ(out[0], 0x6627e8d5u);
    EXPECT_EQ(out[1], 0xe169c58du);
    EXPECT_EQ(out[2], 0xbc57ac4cu);
    EXPECT_EQ(out[3], 0x9b00dbd8u);
  }
}

namespace {

// The shuffle as described, from the words of PhiloxWord: 16-bit halves, low half first; a draw
// below n is h x n / 2^16, drawn again while the product's low half is below 2^16 mod n; a word begun
// is used up; draw k has bound cards - k and exchanges card k with card k + draw. Counts the draws
// taken again.
void ReferenceShuffle(std::vector<Byte>& card, int& redrawn) {
  std::uint32_t word = 0;
  bool highHalfLeft = false;
  auto half = [&]() {
    if (highHalfLeft) {
      highHalfLeft = false;
      return word >> 16;
    }
    word = PhiloxWord();
    highHalfLeft = true;
    return word & 0xFFFFu;
  };
  const int cards = int(card.size());
  for (int k = 0; k + 2 <= cards; ++k) {
    const std::uint32_t n = std::uint32_t(cards - k);
    std::uint32_t m = half() * n;
    while ((m & 0xFFFFu) < 65536u % n) {
      m = half() * n;
      ++redrawn;
    }
    std::swap(card[std::size_t(k)], card[std::size_t(k) + (m >> 16)]);
  }
}

// The shuffle of card taken in chunks: at least `first` cards settled, then `next` at a time. The
// cards settled are checked to be settled (they keep their places to the end), and the bytes of the
// rest are those of no card until the shuffle is done.
void ChunkedShuffle(std::vector<Byte>& card, int first, int next) {
  const int cards = int(card.size());
  int settled = BeginPhiloxShuffle(philox, card.data(), cards, first);
  ASSERT_GE(settled, std::min(first, cards));
  std::vector<Byte> before(card.begin(), card.begin() + settled);
  while (settled < cards) {
    ASSERT_EQ(PhiloxShuffleSettled(card.data(), cards), settled);
    const int now = SettlePhiloxShuffle(philox, next);
    ASSERT_GE(now, std::min(settled + next, cards));
    ASSERT_TRUE(std::equal(before.begin(), before.end(), card.begin())) << "a settled card moved";
    settled = now;
    before.assign(card.begin(), card.begin() + settled);
  }
  ASSERT_EQ(PhiloxShuffleSettled(card.data(), cards), cards);
}

}  // namespace

// Shoes of many sizes shuffled one after another on one stream, the draws taken sixteen at a time
// where the processor allows it and one at a time otherwise, whole or in chunks of several sizes
// (the sixteen-lane groups cut short, a chunk of one draw), against the shuffle as described: the
// same orders, and the stream goes on at the same word.
TEST_F(PhiloxTest, ShuffleEitherWayGivesTheDescribedOrderAndStreamPlace) {
  const bool processorHasVectors = vectorShuffle;
  struct Chunks {
    int first, next;  // 0: the whole shuffle at once
  };
  int redrawn = 0;
  for (const bool vectors : {false, true}) {
    if (vectors && !processorHasVectors) continue;
    for (const Chunks chunks : {Chunks{0, 0}, Chunks{1, 1}, Chunks{5, 3}, Chunks{16, 17}, Chunks{192, 64}}) {
     SeedPhilox(77, 3);
     PhiloxStream reference = philox;
     for (int shoe = 0; shoe < 40; ++shoe) {
      for (const int cards : {0, 1, 2, 3, 16, 17, 18, 33, 52, 312, 1000}) {
        std::vector<Byte> expected(static_cast<std::size_t>(cards)), card(static_cast<std::size_t>(cards));
        for (int i = 0; i < cards; ++i) expected[std::size_t(i)] = card[std::size_t(i)] = Byte(i % 251);
        std::swap(philox, reference);
        ReferenceShuffle(expected, redrawn);
        std::swap(philox, reference);
        vectorShuffle = vectors;
        if (chunks.first == 0)
          ShufflePhiloxCards(philox, card.data(), cards);
        else
          ChunkedShuffle(card, chunks.first, chunks.next);
        vectorShuffle = processorHasVectors;
        ASSERT_EQ(card, expected) << cards << " cards, shoe " << shoe << ", vectors " << vectors << ", chunks "
                                  << chunks.first << "/" << chunks.next;
        ASSERT_EQ(philox.counter, reference.counter) << cards << " cards, shoe " << shoe;
        ASSERT_EQ(philox.next, reference.next) << cards << " cards, shoe " << shoe;
      }
      // A single word taken between shoes leaves the stream in the middle of a block.
      ASSERT_EQ(PhiloxWord(), [&] {
        std::swap(philox, reference);
        const std::uint32_t w = PhiloxWord();
        std::swap(philox, reference);
        return w;
      }());
     }
    }
  }
  // The draws taken again were met (about four a shuffle of 1000 cards).
  EXPECT_GT(redrawn, 40);
}

TEST(ShardSpec, ParsesIndexOverCount) {
  struct Case {
    const char* text;
    bool good;
    std::uint32_t index, count;
  };
  const Case cases[] = {{"0/1", true, 0, 1},   {"3/4", true, 3, 4},   {"4/4", false, 0, 0}, {"0/0", false, 0, 0},
                        {"-1/4", false, 0, 0}, {"1/", false, 0, 0},   {"/4", false, 0, 0},  {"1 /4", false, 0, 0},
                        {"a/4", false, 0, 0},  {"14", false, 0, 0},   {"999/1000", true, 999, 1000}};
  for (const Case& c : cases) {
    ShardSpec spec;
    EXPECT_EQ(ParseShardSpec(c.text, spec), c.good) << c.text;
    if (c.good) {
      EXPECT_EQ(spec.index, c.index) << c.text;
      EXPECT_EQ(spec.count, c.count) << c.text;
    }
  }
}

TEST(ShardSpec, SharesOfShoesAddUpAndTheFirstShardsPlayOneMore) {
  // 10 shoes over 4 shards: 3, 3, 2, 2.
  EXPECT_EQ(ShardShare(10, 0, 4), 3);
  EXPECT_EQ(ShardShare(10, 1, 4), 3);
  EXPECT_EQ(ShardShare(10, 2, 4), 2);
  EXPECT_EQ(ShardShare(10, 3, 4), 2);
  for (std::int64_t shoes : {1ll, 7ll, 1000ll, 2147483647ll}) {
    for (std::uint32_t k : {1u, 3u, 15u}) {
      std::int64_t sum = 0;
      for (std::uint32_t i = 0; i < k; ++i) sum += ShardShare(shoes, i, k);
      EXPECT_EQ(sum, shoes) << shoes << " over " << k;
    }
  }
}

// Every order equally likely, for the shuffle in chunks of one draw: all 24 orders of four cards in
// 24000 shuffles, 1000 each expected; chi-square with 23 degrees of freedom stays below 49.73, its
// 0.1 % point. The stream is a fixed one, so the test gives the same figure at every run.
TEST_F(PhiloxTest, ChunkedShuffleGivesEveryOrderOfFourCardsEquallyOften) {
  const bool processorHasVectors = vectorShuffle;
  for (const bool vectors : {false, true}) {
    if (vectors && !processorHasVectors) continue;
    vectorShuffle = vectors;
    SeedPhilox(2027, 1);
    std::map<std::vector<Byte>, int> orders;
    for (int i = 0; i < 24000; ++i) {
      std::vector<Byte> card = {0, 1, 2, 3};
      ChunkedShuffle(card, 1, 1);
      orders[card] += 1;
    }
    vectorShuffle = processorHasVectors;
    ASSERT_EQ(orders.size(), 24u);
    double chi = 0;
    for (const auto& [order, count] : orders) chi += (count - 1000.0) * (count - 1000.0) / 1000.0;
    EXPECT_LT(chi, 49.73) << "vectors " << vectors;
  }
}

// Every card equally likely at every place of a twenty-card shoe dealt through the deal's limit (a
// first chunk of sixteen draws or a little more, the rest settled when the deal reaches its limit):
// 20000 shoes of ten values twice each, 2000 expected in each of the 200 cells; chi-square with
// (10 - 1) x (20 - 1) = 171 degrees of freedom stays below 234.0, its 0.1 % point.
TEST_F(PhiloxTest, ShoeDealtThroughItsLimitPutsEveryCardEverywhereEquallyOften) {
  // Each value 2..11 twice: the deal counts real cards only.
  constexpr int kCards = 20;
  sim.cardsInShoe = kCards;
  SeedPhilox(31, 0);
  philoxActive = true;
  std::vector<std::vector<int>> at(12, std::vector<int>(kCards + 1, 0));
  for (int i = 1; i <= kCards; ++i) sim.shoe[i] = Byte(2 + (i - 1) % 10);
  for (int shoe = 0; shoe < 20000; ++shoe) {
    dealLimit = Word(BeginPhiloxShuffle(philox, sim.shoe.data, kCards, 1));
    ASSERT_LT(dealLimit, kCards);
    std::vector<int> seen(12, 0);
    sim.dealPos = 1;
    for (int pos = 1; pos < kCards; ++pos) {
      const Byte card = DrawCard(true);  // at the limit, the next chunk
      at[card][std::size_t(pos)] += 1;
      seen[card] += 1;
    }
    // The last card is not drawn here: it would renew the shoe.
    ASSERT_EQ(PhiloxShuffleSettled(sim.shoe.data, kCards), kCards);
    ASSERT_EQ(dealLimit, kCards);
    at[sim.shoe[kCards]][kCards] += 1;
    seen[sim.shoe[kCards]] += 1;
    for (int v = 2; v <= 11; ++v) ASSERT_EQ(seen[std::size_t(v)], 2) << "value " << v << ", shoe " << shoe;
  }
  double chi = 0;
  for (int v = 2; v <= 11; ++v)
    for (int p = 1; p <= kCards; ++p) chi += (at[v][p] - 2000.0) * (at[v][p] - 2000.0) / 2000.0;
  EXPECT_LT(chi, 234.0);
}

namespace {

// What a postponement saves at a new shoe's end check: the shoe's bytes, the stream and the limit.
struct SavedShoe {
  std::vector<Byte> bytes;
  PhiloxStream stream;
  Word limit = 0;
  Counter shoesPlayed = 0;
};
SavedShoe savedShoe;

bool SaveAtThisShoe() {
  SettleShoeBytes();  // as the postponed file's save does
  savedShoe.bytes.assign(sim.shoe.data, sim.shoe.data + sim.cardsInShoe);
  savedShoe.stream = philox;
  savedShoe.limit = dealLimit;
  savedShoe.shoesPlayed = sim.shoesPlayed;
  return false;
}

}  // namespace

// A shard postponed at a new shoe after a shoe left with unsettled cards (the cut card at 234 of 312)
// and taken up again in a fresh engine from what it saved: the saved shoe holds every card once, and
// the next shoe is the one the uninterrupted shard deals.
TEST_F(PhiloxTest, ShoeSavedAfterUnsettledCardsGoesOnAsTheUninterruptedOne) {
  StandardDecks(6);
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  BuildShoe();
  SeedPhilox(4242, 1);
  philoxActive = true;
  NewShoe();
  ASSERT_LT(dealLimit, 312);
  for (sim.dealPos = 1; sim.dealPos <= 250;) DrawCard(true);  // past the first chunk
  ASSERT_LT(PhiloxShuffleSettled(sim.shoe.data, 312), 312) << "the shoe ends with unsettled cards";
  SetShoeEndCheck(SaveAtThisShoe);
  NewShoe();
  SetShoeEndCheck(nullptr);
  const std::vector<Byte> uninterrupted(sim.shoe.data, sim.shoe.data + dealLimit);
  ASSERT_GE(uninterrupted.size(), 234u);

  int counts[12] = {};
  for (const Byte card : savedShoe.bytes) counts[card] += 1;
  for (int v = 2; v <= 9; ++v) EXPECT_EQ(counts[v], 24) << "value " << v;
  EXPECT_EQ(counts[10], 96);
  EXPECT_EQ(counts[11], 24);
  EXPECT_EQ(savedShoe.limit, 312);

  // The fresh engine: the shoe as saved, the stream, the limit, the shoes played as a resumed run
  // takes them (one less, since its first new shoe counts the saved one again), and its new shoe.
  ResetDealLimit();
  std::copy(savedShoe.bytes.begin(), savedShoe.bytes.end(), sim.shoe.data);
  sim.shoesPlayed = savedShoe.shoesPlayed - 1;
  philox = savedShoe.stream;
  ResumePhiloxShuffle(sim.shoe.data, 312, savedShoe.limit);
  dealLimit = savedShoe.limit;
  NewShoe();
  EXPECT_EQ(std::vector<Byte>(sim.shoe.data, sim.shoe.data + uninterrupted.size()), uninterrupted);
}

// A shoe's order is a function of the key and its number alone: shoe 2 is the same whether shoe 1
// was left after 20 cards (most of it unsettled) or dealt to its cut card, and whatever order shoe
// 1's deal left; shoes of other numbers, or of another shard, differ.
TEST_F(PhiloxTest, ShoeOrderDependsOnItsNumberAloneNotOnTheShoesBefore) {
  StandardDecks(6);
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  auto secondShoe = [](int dealtOfFirst, std::uint32_t shard) {
    BuildShoe();
    sim.shoesPlayed = 0;
    SeedPhilox(4242, shard);
    philoxActive = true;
    NewShoe();
    for (sim.dealPos = 1; sim.dealPos <= dealtOfFirst;) DrawCard(true);
    NewShoe();
    EXPECT_EQ(sim.shoesPlayed, 2);
    for (sim.dealPos = 1; sim.dealPos < 312;) DrawCard(true);  // settles the whole shoe
    return std::vector<Byte>(sim.shoe.data, sim.shoe.data + 312);
  };
  const std::vector<Byte> afterShort = secondShoe(20, 1), afterLong = secondShoe(240, 1);
  EXPECT_EQ(afterShort, afterLong);
  EXPECT_NE(secondShoe(20, 2), afterShort) << "another shard's second shoe";
  // The third shoe differs from the second.
  NewShoe();
  for (sim.dealPos = 1; sim.dealPos < 312;) DrawCard(true);
  EXPECT_NE(std::vector<Byte>(sim.shoe.data, sim.shoe.data + 312), afterLong);
}
