// The logical variables of the ini file that follow from the settings' rules. The playing tables
// test variables such as H17, DAS and SURRENDER in their IF blocks; simulate sets each one the
// tables test from the rules, so that a run plays the branches that fit its game without an ini
// file. A value given with --variable or --ini wins, with a warning when it contradicts the rules.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "options.h"

struct RuleVariable {
  const char* name;
  const char* meaning;  // what TRUE says, for the help and the warnings
};

// Every variable simulate derives, in the order they are written.
const std::vector<RuleVariable>& RuleVariables();

// The value of a rule variable for the rule bits of a record (after the engine's corrections of
// inconsistent combinations).
bool RuleVariableValue(const std::string& name, Word ruleBits);

// DECKS1 to DECKS19: TRUE when the settings' shoe holds that many decks, so that a playing-tables
// file can choose a start count or indexes by the number of decks. True, with n, for such a name.
bool IsDeckVariable(const std::string& name, int& decks);

// The upper-case names the IF conditions of a playing-tables text test.
std::set<std::string> TestedVariables(const std::string& tablesText);

// The variables of the run: the given ones (--ini, then --variable) and, for each rule variable and
// deck variable the tables test that was not given, its value from the rules or the decks.
// Warnings name every given value that contradicts the settings, and every variable the tables
// test that nothing gives.
std::vector<IniVariable> RunVariables(const std::vector<IniVariable>& given, Word ruleBits, int decks,
                                      const std::set<std::string>& tested, const std::string& settingsSource,
                                      std::vector<std::string>& warnings);
