// The readable settings text of mksettings: its fields, reading it into a settings record and
// writing a record back as text.
#pragma once
#include <string>
#include <vector>

#include "config/settings_record.h"

struct SettingsTextError {
  int line;  // 0 when the fault belongs to no line
  std::string message;
};

// The settings of a common six-deck game, in the text format; every record starts from them.
extern const char* const kDefaultSettingsText;

// Applies the settings text to the record, field by field. Returns false, with one entry per fault,
// when any line is refused; the record is then incomplete and must not be written.
bool ApplySettingsText(const std::string& text, SettingsRecord& record, std::vector<SettingsTextError>& errors);

// A record holding the defaults.
SettingsRecord DefaultSettingsRecord();

// The record as settings text: one line per field, in record order; comments note any text of the
// record that does not read back as written.
std::string DumpSettingsRecord(const SettingsRecord& record);
