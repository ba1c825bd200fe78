// The settings text of mksettings: read into a record, and a record it accepts written back as text
// and read again.
#include "common/settings_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  if (!ApplySettingsText(text, record, errors)) return 0;
  SettingsRecord again = DefaultSettingsRecord();
  errors.clear();
  ApplySettingsText(DumpSettingsRecord(record), again, errors);
  return 0;
}
