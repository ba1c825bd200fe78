// The shard state file: any bytes as the one state of a set of one shard, merged by the engine's
// merge mode (read and checked, the run set up again from the inputs the state carries, the
// statistics added and the report written).
// fuzz-variants: simstd simcov
#include "fuzz_support.h"
#include "shard/merge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory();
  std::filesystem::create_directories("rep");
  fuzz::WriteFile("STATE.0", data, size);
  fuzz::FreshEngine();
  fuzz::Guarded([] { RunMerge({"rep", "STATE.0"}); });
  return 0;
}
