// The ini file that simulate hands to the engine, and the variables it takes from a user's ini file.
#pragma once
#include <string>
#include <vector>

#include "options.h"

// Reads the logical variables of an ini file: "NAME = TRUE|FALSE" lines, comment lines
// beginning with ";" and empty lines; SCRFILE lines are passed over. Returns false with a
// message naming the file and line when a line is not of that form or the file cannot be read.
bool ReadIniVariables(const std::string& path, std::vector<IniVariable>& variables, std::string& error);

// Gives each variable of changes its value in variables, adding the new names at the end.
void MergeVariables(std::vector<IniVariable>& variables, const std::vector<IniVariable>& changes);

// The text of the engine's ini file: the playing-tables file, then one line per variable.
std::string IniFileText(const std::string& tablesName, const std::vector<IniVariable>& variables);
