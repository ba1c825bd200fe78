// The ini file that simulate hands to the engine, and the variables it takes from a user's ini file.
#include "ini_variables.h"

#include <cctype>
#include <fstream>

#include "common/text.h"

// Names are compared exactly, so both lists must use the same case; ReadIniVariables raises its
// names to upper case first. When changes repeats a name, the last value wins.
void MergeVariables(std::vector<IniVariable>& variables, const std::vector<IniVariable>& changes) {
  for (const IniVariable& change : changes) {
    bool found = false;
    for (IniVariable& v : variables)
      if (v.name == change.name) {
        v.value = change.value;
        found = true;
      }
    if (!found) variables.push_back(change);
  }
}

bool ReadIniVariables(const std::string& path, std::vector<IniVariable>& variables, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "the ini file " + path + " cannot be read";
    return false;
  }
  // Collected apart and merged at the end, so a bad line leaves the caller's variables untouched.
  std::vector<IniVariable> found;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = path + ", line " + std::to_string(number) + ": ";
    const std::string text = Trim(line);
    // The line is trimmed first, so an indented comment is passed over too.
    if (text.empty() || text[0] == ';') continue;
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
      error = where + "expected NAME = TRUE or NAME = FALSE";
      return false;
    }
    const std::string name = Upper(Trim(text.substr(0, eq)));
    // Skipped before its value is looked at, since that need not be TRUE or FALSE; IniFileText
    // writes a SCRFILE line of its own.
    if (name == "SCRFILE") continue;
    const std::string problem = CheckVariableName(name);
    if (!problem.empty()) {
      error = where + problem;
      return false;
    }
    const auto value = ParseTruth(Trim(text.substr(eq + 1)));
    if (!value) {
      error = where + "the value of " + name + " must be TRUE or FALSE";
      return false;
    }
    MergeVariables(found, {IniVariable{name, *value}});
  }
  // getline stops in the same way at the end of the file and at a read error; only bad() tells
  // them apart.
  if (in.bad()) {
    error = "the ini file " + path + " cannot be read";
    return false;
  }
  MergeVariables(variables, found);
  return true;
}

// Each line ends in CR LF, the last one too.
std::string IniFileText(const std::string& tablesName, const std::vector<IniVariable>& variables) {
  std::string text = "; Written by simulate for one run of the engine.\r\n";
  text += "SCRFILE = " + tablesName + "\r\n";
  for (const IniVariable& v : variables) text += v.name + " = " + (v.value ? "TRUE" : "FALSE") + "\r\n";
  return text;
}
