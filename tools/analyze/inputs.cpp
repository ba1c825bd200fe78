/*
 * Reads the analyser's two inputs and turns each into plain values or a refusal message. LoadRules
 * works through the engine's own state: the text becomes a SettingsRecord, that becomes the global
 * settingsRecord and sim, and the ExactRules are read off them last. The order of those steps
 * matters, since each uses what the one before it left. LoadSystem is independent of that state
 * and searches a text file line by line for one name.
 */
#include "inputs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "common/settings_changes.h"
#include "common/settings_text.h"
#include "common/text.h"
#include "config/engine_rules.h"
#include "config/rules_setup.h"
#include "config/settings_conversion.h"
#include "config/settings_record.h"
#include "core/sim_state.h"

bool LoadRules(const std::string& path, const std::vector<std::string>& changes, ExactRules& rules,
               std::string& error) {
  std::string text;
  if (!ReadText(path, text)) {
    error = "cannot read " + path;
    return false;
  }
  ChangedSettingsText changed;
  std::vector<std::string> unknown;
  // The changes go into the text before it is parsed, so they pass the same checks as the file's
  // lines. SettingsLineOrigin later traces a refused line to its source.
  if (!ApplySettingChanges(text, changes, changed, unknown)) {
    std::ostringstream out;
    for (const std::string& line : unknown) out << line << "\n";
    out << unknown.size() << (unknown.size() == 1 ? " change" : " changes") << " refused";
    error = out.str();
    return false;
  }
  SettingsRecord record = DefaultSettingsRecord();
  std::vector<SettingsTextError> errors;
  SettingsTextExtras extras;
  if (!ApplySettingsText(changed.text, record, errors, extras)) {
    std::ostringstream out;
    for (const auto& e : errors) out << SettingsLineOrigin(changed, path, e.line) << e.message << "\n";
    out << errors.size() << (errors.size() == 1 ? " line" : " lines") << " refused";
    error = out.str();
    return false;
  }
  // Refusals above this point leave the global state as it was; those below leave it holding the
  // new settings.
  settingsRecord = record;
  ConvertSettings();
  SetHardDoubleTotals();
  // The soft total the dealer stands on: 18 when soft 17 is hit, otherwise 17.
  sim.dealerSoftStand = Byte(17 + (sim.dealerHitsSoft17 ? 1 : 0));
  const std::string uncovered = UncoveredSetting();
  if (!uncovered.empty()) {
    error = path + ": " + uncovered;
    return false;
  }
  sim.tensSameProb = TensSameProb(sim.decks, sim.composition);
  rules = RulesFromEngine();
  // A payoff the record cannot hold in halves of the bet (6:5, 7:5) comes as A:B.
  if (!extras.blackjackPays.empty()) {
    // "6:5" gives 6 / 5 = 1.2. Without a colon b is 0, and atof gives 0 for text that is no
    // number, so both are refused below.
    const auto colon = extras.blackjackPays.find(':');
    const double a = std::atof(extras.blackjackPays.substr(0, colon).c_str());
    const double b = colon == std::string::npos ? 0 : std::atof(extras.blackjackPays.substr(colon + 1).c_str());
    if (a <= 0 || b <= 0) {
      error = path + ": blackjackPays: " + extras.blackjackPays + " is not a payoff A:B";
      return false;
    }
    rules.blackjackPays = a / b;
  }
  return true;
}

bool LoadSystem(const std::string& path, const std::string& name, std::array<int, 11>& values, std::string& error,
                int* trueCountType) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  const std::string wanted = Upper(name);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Binary reading keeps the carriage return of a CRLF file, so it is taken off here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The engine skips the blanks before a system's name.
    line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
    const std::string upper = Upper(line);
    // Searching back from position 0 can match only at the start of the line, which makes this a
    // prefix test.
    if (upper.rfind(wanted, 0) != 0) continue;
    const std::string rest = line.substr(wanted.size());
    // A blank, a tab or the parenthesis must end the name, so HILO does not take the line of
    // HILO2.
    if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t' && rest[0] != '(') continue;  // a longer name
    const auto open = rest.find('('), close = rest.find(')');
    auto bad = [&](const std::string& why) {
      error = path + ":" + std::to_string(number) + ": the line of " + wanted + " does not parse: " + why;
      return false;
    };
    if (open == std::string::npos || close == std::string::npos || close < open)
      return bad("no ten card values in parentheses");
    std::string inner = rest.substr(open + 1, close - open - 1);
    // Commas become blanks, so either may separate the values.
    for (char& c : inner)
      if (c == ',') c = ' ';
    std::istringstream fields(inner);
    std::vector<int> v;
    std::string word;
    while (fields >> word) {
      std::size_t used = 0;
      int x = 0;
      try {
        x = std::stoi(word, &used);
      } catch (...) {
        return bad("\"" + word + "\" is not a card value");
      }
      // stoi stops at the first character that is not a digit, so "1x" would pass as 1 without the
      // length test. Text with no digits, or a number too large, throws and is caught above.
      if (used != word.size() || x < -99 || x > 99) return bad("\"" + word + "\" is not a card value");
      v.push_back(x);
    }
    if (v.size() != 10) return bad(std::to_string(v.size()) + " card values instead of 10");
    // The engine reads the true count conversion, a digit, after the parenthesis.
    const auto conversion = rest.find_first_not_of(" \t", close + 1);
    if (conversion == std::string::npos || !std::isdigit(static_cast<unsigned char>(rest[conversion])))
      return bad("no true count conversion (0, 1 or 2) after the card values");
    const int digit = rest[conversion] - '0';
    if (trueCountType && digit > 2) return bad("the true count conversion must be 0, 1 or 2");
    // All checks are over by now, so a refused line changes neither the conversion nor the values.
    if (trueCountType) *trueCountType = digit;
    // Values for 2..9, ten, ace.
    for (int i = 0; i < 9; ++i) values[i + 2] = v[size_t(i)];
    // The ace comes last in the file but is rank 1: 1,1,1,1,1,0,0,0,-1,-1 puts 1 in ranks 2 to 6,
    // 0 in 7 to 9 and -1 in both 10 and 1. Element 0 is not touched.
    values[1] = v[9];
    return true;
  }
  error = path + ": no counting system " + wanted;
  return false;
}
