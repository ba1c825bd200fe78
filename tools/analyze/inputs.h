// The analyser's inputs: the rules from a settings text (the format of mksettings) and a counting
// system's card values from a counting-systems file.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "exact/exact_rules.h"

// Reads the settings text at path ("-" for standard input), with the fields the changes give
// (NAME=VALUE, as simulate's --setting), into rules. On a refusal returns false with the message
// lines, each naming the line, the --setting or the field.
bool LoadRules(const std::string& path, const std::vector<std::string>& changes, ExactRules& rules,
               std::string& error);

// Reads the values (by rank, 1 ace .. 10 ten) of the system called name from a counting-systems
// file, and its true count conversion (0 none, 1 per deck, 2 per half deck) into trueCountType when
// given. On a fault returns false with a message naming the line.
bool LoadSystem(const std::string& path, const std::string& name, std::array<int, 11>& values, std::string& error,
                int* trueCountType = nullptr);
