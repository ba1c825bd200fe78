#include "postpone/postpone_digest.h"

#include <cinttypes>
#include <cstdio>

std::string DigestPathOf(const std::string& postponedPath) { return postponedPath + ".sum"; }

std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

std::string DigestText(const std::vector<std::uint8_t>& bytes) {
  char line[64];
  std::snprintf(line, sizeof line, "FNV1A64 %016" PRIx64 " %zu\n", Fnv1a64(bytes), bytes.size());
  return line;
}

DigestCheck CheckDigest(const std::optional<std::string>& digestText, const std::vector<std::uint8_t>& bytes) {
  if (!digestText) return DigestCheck::kAbsent;
  std::uint64_t digest = 0;
  unsigned long long length = 0;
  char tail = 0;
  const int got = std::sscanf(digestText->c_str(), "FNV1A64 %16" SCNx64 " %llu%c", &digest, &length, &tail);
  if (got < 2 || (got == 3 && tail != '\n') || digestText->size() > 48) return DigestCheck::kUnreadable;
  if (length != bytes.size() || digest != Fnv1a64(bytes)) return DigestCheck::kDiffers;
  return DigestCheck::kMatches;
}
