// The playing-tables compiler: any text as the playing-tables file of a Hi-Lo simulation with
// surrender, compiled, taken in by the strategy intake and played for up to two shoes.
// fuzz-variants: simstd simcovr
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::uint8_t> record = fuzz::SettingsRecordOf(
      "systemName = HILO\ntableName = HILO\nruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, "
      "hardDoubleAnyTwo, holeCardGame, lateSurrender\nmaxShoes = 2\n");
  fuzz::FreshDirectory();
  fuzz::WriteNewSimulation(record, std::string(reinterpret_cast<const char*>(data), size),
                           fuzz::SourceFile("examples/COUNTS.DAT"));
  fuzz::RunCapped({"KVT_SC.INI", "rep", "post"}, 2);
  return 0;
}
