// The readable settings text of mksettings: its fields, reading it into a settings record and
// writing a record back as text.
#pragma once
#include <map>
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

// What a settings text says beyond the record's own fields, and where it said each field.
struct SettingsTextExtras {
  // blackjackPays = A:B when the record cannot hold it in halves of the bet (6:5, 7:5): then the
  // engine pays it through its extension blackjackPays, and the record's money unit has been
  // made fine enough for the payoff to be exact (unitMult and the bet tables multiplied by
  // moneyScale). Empty text and 1 otherwise.
  std::string blackjackPays;
  int moneyScale = 1;
  std::map<std::string, int> lines;  // field name -> the line that gives it
};

// As ApplySettingsText above, and also accepts blackjackPays = A:B: a payoff in halves of the bet
// (3:2, 2:1, 1:1) goes into blackjackPayHalves; any other is given back in extras.
bool ApplySettingsText(const std::string& text, SettingsRecord& record, std::vector<SettingsTextError>& errors,
                       SettingsTextExtras& extras);

// As ApplySettingsText above, the extras version also reads two lines in a counter's words:
// penetration = 75 % or 4.5 decks (the cut card, shufflePoint, as a share of the shoe, whatever
// its decks), and rules = 6D H17 DAS LS RSA 6:5 (decks, maxSplits, the payoff and the rule flags
// the tokens of rules_words.h stand for). A field given beside them may agree, never contradict.

// The cards in the shoe the record builds: decks of 52 cards, or of the custom deck.
long CardsInShoe(const SettingsRecord& record);

// The names of the settings text's fields in record order, then blackjackPays, penetration and
// rules.
std::vector<std::string> SettingsFieldNames();

// The field name a line of settings text sets: empty for a blank line, a comment or a line
// without "=".
std::string SettingsLineName(const std::string& line);

// A record holding the defaults.
SettingsRecord DefaultSettingsRecord();

// The record as settings text: one line per field, in record order; comments note any text of the
// record that does not read back as written.
std::string DumpSettingsRecord(const SettingsRecord& record);
