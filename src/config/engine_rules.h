// The analyser's rules from the engine's converted settings (the rule fields of sim, as the
// settings conversion leaves them).
#pragma once
#include <string>

#include "exact/exact_rules.h"

// Reads the rule fields of sim after ConvertSettings and SetHardDoubleTotals.
ExactRules RulesFromEngine();
// The first setting the analyser cannot cover, as "field: reason"; empty when the rules are fine.
std::string UncoveredSetting();
