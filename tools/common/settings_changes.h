// Fields of a settings text changed from the command line (--setting NAME=VALUE), as simulate and
// analyze take them: the file is not changed, its lines keep their numbers, and every message
// names the file's line or the --setting that gave the value.
#pragma once
#include <string>
#include <vector>

struct ChangedSettingsText {
  std::string text;                  // the text with the changes, one line each at its end
  std::vector<std::string> origins;  // by line: "" for a line of the file, else the --setting text
  bool changed = false;              // a change was applied
  std::vector<std::string> notes;    // what the changes did beyond their own lines, for the user
};

// Applies the changes to the file's text. A later change of a field replaces an earlier one and
// the file's line (kept as a comment, so the other lines keep their numbers); blackjackPays and
// blackjackPayHalves replace each other, and so do penetration and shufflePoint. A change of a
// field that the file's rules line also sets drops those tokens from the line; a change of rules
// replaces the file's lines of the fields it sets. A change of the decks (or the deck) keeps the
// cut card at the file's share of the shoe unless the changes give it, and says so in notes. An unknown field is refused with the spelling it may have
// meant; false then, with every refusal in errors.
bool ApplySettingChanges(const std::string& fileText, const std::vector<std::string>& changes,
                         ChangedSettingsText& out, std::vector<std::string>& errors);

// Where a line of the changed text came from: "SOURCE:LINE: " or "--setting NAME=VALUE: ".
std::string SettingsLineOrigin(const ChangedSettingsText& text, const std::string& source, int line);
