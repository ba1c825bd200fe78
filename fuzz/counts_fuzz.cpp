// COUNTS.DAT: any text as the counting-systems file of a simulation that looks up the system HILO,
// played for up to two shoes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> record =
      fuzz::SettingsRecordOf("systemName = HILO\ndeckResolution = 2\nmaxShoes = 2\n");
  fuzz::FreshDirectory();
  fuzz::WriteNewSimulation(record, fuzz::SourceFile("examples/hilo.tbl"),
                           std::string(reinterpret_cast<const char*>(data), size));
  fuzz::RunCapped({"KVT_SC.INI", "rep", "post"}, 2);
  return 0;
}
