#include "common/settings_changes.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "common/rules_words.h"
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
         (name == "blackjackPayHalves" && set == "blackjackPays") || (name == "penetration" && set == "shufflePoint") ||
         (name == "shufflePoint" && set == "penetration");
}

// The field of a rules line's tokens that a change of name replaces: payoff fields are one.
std::string RulesFieldOf(const std::string& name) {
  if (name == "blackjackPayHalves") return "blackjackPays";
  return name == "decks" || name == "maxSplits" || name == "blackjackPays" || name == "ruleBits" ? name : "";
}

// A change of a field that a rules line of the file also sets drops those tokens from the line
// (its number kept); a change of rules replaces the file's lines of the fields its tokens set, and
// ruleBits always.
void ReconcileRules(std::vector<std::string>& lines, const std::string& name, const std::string& value) {
  for (std::string& line : lines) {
    const std::string set = SettingsLineName(line);
    if (name == "rules") {
      bool covered = set == "ruleBits";
      for (const std::string& token : RulesTokens(value))
        covered = covered || RulesTokenField(token) == RulesFieldOf(set);
      if (covered && !RulesFieldOf(set).empty()) line = "# " + line;
    } else if (set == "rules" && !RulesFieldOf(name).empty()) {
      const std::string rest = RulesWithout(Trim(line.substr(line.find('=') + 1)), RulesFieldOf(name));
      line = rest.empty() ? "# " + line : "rules = " + rest + "  # " + line;
    }
  }
}

// The fields whose change alters the cards in the shoe.
bool ChangesTheShoe(const std::string& name, const std::string& value) {
  if (name == "rules") {
    for (const std::string& token : RulesTokens(value))
      if (RulesTokenField(token) == "decks") return true;
    return false;
  }
  return name == "decks" || name == "deckOptions" || name == "cardsOfValue" || name == "tensPerDeck" ||
         name == "acesPerDeck";
}

// The cards in the shoe and the cut card a text gives, or false when it does not read.
bool ShoeOfText(const std::string& text, long& cards, long& cut, bool& byPenetration) {
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  SettingsTextExtras extras;
  if (!ApplySettingsText(text, record, errors, extras)) return false;
  cards = CardsInShoe(record);
  cut = IntegerValue(record.shufflePoint);
  byPenetration = extras.lines.count("penetration") > 0;
  return cards > 0;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A change of the shoe keeps the file's cut card at the same share of the shoe, not at the same
// number of cards: a line shufflePoint = N is added for the change, and noted. A cut card given by
// penetration is a share already.
void KeepCutShare(const std::string& fileText, const std::string& change, std::vector<std::string>& lines,
                  ChangedSettingsText& out) {
  long fileCards = 0, fileCut = 0, cards = 0, cut = 0;
  bool byPenetration = false, changedByPenetration = false;
  if (!ShoeOfText(fileText, fileCards, fileCut, byPenetration) || byPenetration) return;
  if (!ShoeOfText(JoinLines(lines), cards, cut, changedByPenetration) || cards == fileCards) return;
  const long kept = std::lround(double(fileCut) * double(cards) / double(fileCards));
  for (std::string& line : lines)
    if (SettingsLineName(line) == "shufflePoint") line = "# " + line;
  lines.push_back("shufflePoint = " + std::to_string(kept));
  out.origins.push_back(change);
  char share[32];
  std::snprintf(share, sizeof share, "%.4g", 100.0 * double(fileCut) / double(fileCards));
  out.notes.push_back("--setting " + change + ": the cut card is kept at " + share + " % of the shoe: shufflePoint = " +
                      std::to_string(kept) + " of " + std::to_string(cards) + " cards (the settings give " +
                      std::to_string(fileCut) + " of " + std::to_string(fileCards) + "); give shufflePoint or " +
                      "penetration to choose it");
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
  std::string shoeChange, cutChange;
  for (const auto& [name, change] : kept) {
    const std::string value = Trim(change.substr(change.find('=') + 1));
    for (std::string& line : lines)
      if (SetsTheSameField(line, name)) line = "# " + line;
    ReconcileRules(lines, name, value);
    lines.push_back(name + " = " + value);
    out.origins.push_back(change);
    out.changed = true;
    if (ChangesTheShoe(name, value)) shoeChange = change;
    if (name == "shufflePoint" || name == "penetration") cutChange = change;
  }
  if (!shoeChange.empty() && cutChange.empty()) KeepCutShare(fileText, shoeChange, lines, out);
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
