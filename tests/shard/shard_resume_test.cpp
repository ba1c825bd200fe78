// The sidecar of a postponed shard: its round trip, the refusal of any changed byte, of another
// layout version and of a postponed file that is not its partner.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <vector>

#include "shard/shard_resume.h"
#include "shard/state_file.h"

namespace {

// The values are picked to show coding slips: numbers wider than 32 bits, a name with a blank in
// it, a digest with a leading zero. The tests below rely on several of them literally, so a change
// here must be carried over there.
ShardResume SampleResume() {
  ShardResume r;
  r.spec = {3, 7};
  r.philox.key[0] = 4711;
  r.philox.key[1] = 3;
  // Above 32 bits: a codec that kept only the low half would give back 5.
  r.philox.counter = (1ull << 40) + 5;
  // Each word differs from the one before it and has its top bit set, so a wrong order or a signed
  // reading shows.
  for (std::size_t i = 0; i < std::size(r.philox.block); ++i) r.philox.block[i] = 0xfffffff0u + std::uint32_t(i);
  r.philox.next = 1;
  r.dealLimit = 234;
  r.startDate = {2027, 1, 2, 6};
  r.startTime = {23, 59, 58, 99};
  r.tablesName = "MY TABLES.TBL";
  r.postponedDigest = 0x0123456789abcdefull;
  r.postponedSize = 61234;
  return r;
}

}  // namespace

TEST(ShardResume, EncodedSidecarDecodesToTheSameFields) {
  const ShardResume r = SampleResume();
  ShardResume back;
  // An empty string means accepted; any other result is the refusal's text. The comparisons below
  // mean nothing after a refusal, hence ASSERT.
  ASSERT_EQ(DecodeShardResume(EncodeShardResume(r), back), "");
  EXPECT_EQ(back.spec.index, 3u);
  EXPECT_EQ(back.spec.count, 7u);
  EXPECT_EQ(back.philox.key[0], 4711u);
  EXPECT_EQ(back.philox.key[1], 3u);
  EXPECT_EQ(back.philox.counter, (1ull << 40) + 5);
  EXPECT_EQ(back.philox.next, 1);
  for (std::size_t i = 0; i < std::size(r.philox.block); ++i) EXPECT_EQ(back.philox.block[i], r.philox.block[i]);
  EXPECT_EQ(back.dealLimit, 234u);
  EXPECT_EQ(back.startDate.year, 2027);
  EXPECT_EQ(back.startDate.day, 2);
  EXPECT_EQ(back.startTime.hour, 23);
  EXPECT_EQ(back.startTime.hundredths, 99);
  EXPECT_EQ(back.tablesName, "MY TABLES.TBL");
  EXPECT_EQ(back.postponedDigest, 0x0123456789abcdefull);
  EXPECT_EQ(back.postponedSize, 61234u);
}

TEST(ShardResume, EveryChangedByteIsRefused) {
  const std::string text = EncodeShardResume(SampleResume());
  // The loop runs over the checksum line as well, not only the fields it covers.
  for (std::size_t at = 0; at < text.size(); ++at)
    for (const char change : {char(1), char(0x20)}) {
      std::string damaged = text;
      // Flipping 0x01 turns '3' into '2'; flipping 0x20 changes a letter's case. A checksum digit
      // 'a' thus becomes 'A', the same number in hex, and must still be refused.
      damaged[at] = char(damaged[at] ^ change);
      ShardResume back;
      EXPECT_NE(DecodeShardResume(damaged, back), "") << "byte " << at << " changed by " << int(change);
    }
  ShardResume back;
  EXPECT_NE(DecodeShardResume(text.substr(0, text.size() - 1), back), "") << "cut short";
  EXPECT_NE(DecodeShardResume(text + "\n", back), "") << "a line more";
  EXPECT_NE(DecodeShardResume("", back), "");
}

// The sample's text with one line's text replaced, its checksum made good.
std::string WithLine(const std::string& from, const std::string& to) {
  const std::string text = EncodeShardResume(SampleResume());
  // The checksum covers everything before its own line, including the newline that ends the line
  // above.
  std::string body = text.substr(0, text.rfind("check "));
  // The text in from must occur in the body: otherwise find gives npos and replace throws. An
  // empty to removes the line.
  body.replace(body.find(from), from.size(), to);
  char hex[24];
  // Padded to 16 digits, which with the terminating null take 17 of the 24 bytes.
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(Fnv1a(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
  return body + "check " + hex + "\n";
}

// Another layout version, and a shoe line that names no card, refused by name: versions 1 and 2
// came before the present sharded shuffle, whose shards deal other shoes.
TEST(ShardResume, AnotherVersionOrShoeIsRefusedByName) {
  struct Case {
    std::string from, to, refusal;
  };
  const std::string earlier = "from an earlier program whose sharded shuffle drew other cards; this program reads "
                              "version 3 (run the shards again from their start)";
  // Each case has a valid checksum, so the refusal must come from the line itself. The shoe cases
  // are zero, too large, a second number and no line at all.
  const std::vector<Case> cases = {
      {"SHARDRESUME 3\n", "SHARDRESUME 1\n", "of layout version 1, " + earlier},
      {"SHARDRESUME 3\n", "SHARDRESUME 2\n", "of layout version 2, " + earlier},
      {"SHARDRESUME 3\n", "SHARDRESUME 4\n", "of layout version 4; this program reads version 3"},
      {"shoe 234\n", "shoe 0\n", "its shoe line is damaged"},
      {"shoe 234\n", "shoe 1001\n", "its shoe line is damaged"},
      {"shoe 234\n", "shoe 234 5\n", "its shoe line is damaged"},
      {"shoe 234\n", "", "its shoe line is damaged"},
  };
  for (const Case& c : cases) {
    ShardResume back;
    EXPECT_EQ(DecodeShardResume(WithLine(c.from, c.to), back), c.refusal) << c.to;
  }
}

TEST(ShardResume, OnlyItsOwnPostponedFileIsItsPartner) {
  const std::vector<std::uint8_t> postponed = {1, 2, 3, 4, 5};
  ShardResume r = SampleResume();
  r.postponedDigest = Fnv1a(postponed.data(), postponed.size());
  r.postponedSize = postponed.size();
  EXPECT_EQ(CheckPostponedPartner(r, postponed), "");
  std::vector<std::uint8_t> other = postponed;
  // 3 becomes 2 with the size unchanged, so only the digest can tell the files apart.
  other[2] ^= 1;
  EXPECT_NE(CheckPostponedPartner(r, other), "");
  other = postponed;
  other.push_back(0);
  EXPECT_NE(CheckPostponedPartner(r, other), "");
}
