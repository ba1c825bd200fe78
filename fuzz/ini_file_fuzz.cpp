// The ini file: any text as "KVT_SC.INI", beside a playing-tables file "TABLES.TBL" it may name, read
// and compiled as the start-up does.
#include "fuzz_support.h"
#include "platform/process.h"
#include "tables/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FreshDirectory();
  fuzz::WriteFile("KVT_SC.INI", data, size);
  fuzz::WriteFile("TABLES.TBL", fuzz::SourceFile("examples/multideck.tbl"));
  fuzz::FreshEngine();
  SetCommandLine({"KVT_SC.INI", "rep", "post"});
  fuzz::Guarded([] { InitPlayingTables(); });
  return 0;
}
