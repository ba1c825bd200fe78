// The shard state file: any bytes as the body of the one state of a set of one shard, merged by the
// engine's merge mode (read and checked, the run set up again from the inputs the state carries, the
// statistics added and the report written). The target seals the body as a shard does, with its
// checksum and, when the body decodes, the digest of the inputs it carries, so that the mutations
// reach the decoding and the merge rather than stopping at those two checks (which the unit tests
// cover).
// fuzz-variants: simstd simcov
#include "fuzz_support.h"
#include "run/merge.h"
#include "shard/state_file.h"

namespace {

constexpr std::size_t kInputsDigestAt = 28;

void PutU64(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

void Seal(std::vector<std::uint8_t>& bytes, std::size_t bodySize) {
  PutU64(bytes, bodySize, Fnv1a(bytes.data(), bodySize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  bytes.resize(size + 8);
  Seal(bytes, size);
  ShardState state;
  if (size >= kInputsDigestAt + 8 && DecodeState(bytes, state).empty()) {
    PutU64(bytes, kInputsDigestAt, InputsDigest(state));
    Seal(bytes, size);
  }
  fuzz::FreshDirectory();
  std::filesystem::create_directories("rep");
  fuzz::WriteFile("STATE.0", bytes.data(), bytes.size());
  fuzz::FreshEngine();
  fuzz::Guarded([] { RunMerge({"rep", "STATE.0"}); });
  return 0;
}
