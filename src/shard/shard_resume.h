// What a postponed shard needs beside the engine's postponed file to go on exactly: its number,
// the Philox stream where it stopped, the run's start and the playing-tables file's name. The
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
inline constexpr int kShardResumeVersion = 1;

struct ShardResume {
  ShardSpec spec;
  PhiloxStream philox;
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
