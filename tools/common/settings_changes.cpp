#include "common/settings_changes.h"

#include <utility>

#include "common/settings_text.h"
#include "common/text.h"

namespace {

// The field a change names, or a refusal when it names none.
bool KnownField(const std::string& change, std::string& name, std::vector<std::string>& errors) {
  name = Trim(change.substr(0, change.find('=')));
  std::string suggestion;
  for (const std::string& field : SettingsFieldNames()) {
    if (field == name) return true;
    if (Upper(field) == Upper(name)) suggestion = field;
  }
  errors.push_back("--setting " + change + ": unknown setting \"" + name + "\"" +
                   (suggestion.empty() ? "" : " (did you mean " + suggestion + "?)") +
                   "; mksettings --template lists every field");
  return false;
}

bool SetsTheSameField(const std::string& line, const std::string& name) {
  const std::string set = SettingsLineName(line);
  return set == name || (name == "blackjackPays" && set == "blackjackPayHalves") ||
         (name == "blackjackPayHalves" && set == "blackjackPays");
}

}  // namespace

bool ApplySettingChanges(const std::string& fileText, const std::vector<std::string>& changes,
                         ChangedSettingsText& out, std::vector<std::string>& errors) {
  std::vector<std::string> lines = SplitLines(fileText);
  out.origins.assign(lines.size(), "");
  std::vector<std::pair<std::string, std::string>> kept;  // field, --setting text
  for (const std::string& change : changes) {
    std::string name;
    if (!KnownField(change, name, errors)) continue;
    for (auto it = kept.begin(); it != kept.end();) it = it->first == name ? kept.erase(it) : it + 1;
    kept.push_back({name, change});
  }
  if (!errors.empty()) return false;
  for (const auto& [name, change] : kept) {
    for (std::string& line : lines)
      if (SetsTheSameField(line, name)) line = "# " + line;
    lines.push_back(name + " = " + Trim(change.substr(change.find('=') + 1)));
    out.origins.push_back(change);
    out.changed = true;
  }
  out.text.clear();
  for (const std::string& line : lines) out.text += line + "\n";
  return true;
}

std::string SettingsLineOrigin(const ChangedSettingsText& text, const std::string& source, int line) {
  const std::size_t index = std::size_t(line - 1);
  if (line > 0 && index < text.origins.size() && !text.origins[index].empty())
    return "--setting " + text.origins[index] + ": ";
  return source + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
}
