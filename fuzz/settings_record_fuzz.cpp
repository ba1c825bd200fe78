// The settings record: any 3188 bytes (shorter inputs are padded with zeros, longer ones cut) as
// "Settings.$$$" of a new simulation, played for up to two shoes with basic strategy.
// fuzz-variants: simstd simcov
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory();
  std::vector<std::uint8_t> record(data, data + (size < 3188 ? size : 3188));
  record.resize(3188, 0);
  fuzz::WriteNewSimulation(record, fuzz::SourceFile("examples/multideck.tbl"), fuzz::SourceFile("examples/COUNTS.DAT"));
  fuzz::RunCapped({"KVT_SC.INI", "rep", "post"}, 2);
  return 0;
}
