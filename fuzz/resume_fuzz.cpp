// The postponed-simulation file on resume: any bytes as "POSTPONE.001" (with the marker of this
// program and no digest file, so that the range checks see every input), resumed and played for up
// to two more shoes.
// fuzz-variants: simstd simcov
#include "fuzz_support.h"
#include "postpone/postpone_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory();
  std::filesystem::create_directories("post");
  fuzz::WriteFile("post/POSTPONE.001", data, size);
  const std::vector<std::uint8_t> marker = MarkerBytes();
  fuzz::WriteFile("post/START.001", marker.data(), marker.size());
  fuzz::RunCapped({"KVT_SC.INI", "rep", "post/", "001", "FUZZ"}, 2);
  return 0;
}
