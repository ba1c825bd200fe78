// The reference of the settings text: for every field its meaning in a counter's words, its unit,
// its range, its default and the engine's name for it. mksettings --template prints the meaning
// beside each line, mksettings --explain NAME one entry, mksettings --reference all of it in the
// Markdown of docs/settings.md.
#pragma once
#include <string>
#include <vector>

struct SettingsReferenceEntry {
  std::string name;
  std::string meaning;  // one or more sentences
  std::string unit;
  std::string range;    // the values accepted, the engine's limits included
  std::string engine;   // the engine's name for it
  std::vector<std::pair<std::string, std::string>> flags;  // bit fields: each flag and its meaning
};

// Every field of the settings text, in the order of the template.
const std::vector<SettingsReferenceEntry>& SettingsReference();
// The entry of a field, or nullptr.
const SettingsReferenceEntry* FindSettingsReference(const std::string& name);
// The default of a field as the template writes it ("(none)" for an empty value).
std::string SettingsDefault(const std::string& name);

// One field's entry as plain text (--explain).
std::string ExplainSetting(const SettingsReferenceEntry& entry);
// The default settings text with the meaning of each field as a comment above its line.
std::string CommentedTemplate();
// The whole reference in Markdown.
std::string SettingsReferenceMarkdown();
