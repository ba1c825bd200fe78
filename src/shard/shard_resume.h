// What a postponed shard needs beside the engine's postponed file to go on exactly: its number,
// the Philox stream where it stopped, the deal's limit of its shoe (the cards its lazy shuffle had
// settled; the others are in the postponed file's shoe in their order), the run's start and the
// playing-tables file's name. The
// file "POSTPONE.nnn.shard" is a few text lines with a checksum, and names the digest of the
// postponed file it belongs to, so that neither is taken with another's partner.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/philox.h"
#include "platform/clock.h"
#include "shard/shard_mode.h"

inline constexpr char kShardResumeMagic[] = "SHARDRESUME";
// Version 2 came with the forward lazy shuffle (generator philox3) and its shoe line, version 3 with
// every shoe shuffled from its start order at its own place in the stream (philox4); a shard of an
// earlier version drew its shoes otherwise and cannot go on.
inline constexpr int kShardResumeVersion = 3;

struct ShardResume {
  ShardSpec spec;
  PhiloxStream philox;
  std::uint32_t dealLimit = 0;  // 1 .. kMaxCards
  ClockTime startTime{};
  ClockDate startDate{};
  std::string tablesName;
  std::uint64_t postponedDigest = 0;  // 64-bit FNV-1a of the postponed file
  std::uint64_t postponedSize = 0;
};

// The sidecar's path for a postponed-file path.
std::string ShardResumePathOf(const std::string& postponedPath);

std::string EncodeShardResume(const ShardResume& resume);
// Decodes and checks the text; empty when good, otherwise what is wrong.
std::string DecodeShardResume(const std::string& text, ShardResume& resume);
// The digest and size of the postponed file's bytes match the sidecar's; what is wrong, or empty.
std::string CheckPostponedPartner(const ShardResume& resume, const std::vector<std::uint8_t>& postponed);
