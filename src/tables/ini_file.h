// Start-up of the playing tables: the command-line check, the ini file, condensing and compiling the
// playing-tables file, the check of the mandatory tables, and the common end of fatal input errors.
#pragma once
#include <string>
#include <vector>

extern std::string scrFile;  // the playing-tables file named by the ini file, at most 80 characters

void InitPlayingTables();
// Reads the ini file, deletes it, then reads and condenses the playing-tables file. Returns true or
// stops the program.
bool ReadIniFile(const std::string& iniName);
// Condenses the lines of a playing-tables file into the source text of the compiler.
void CondenseSource(const std::vector<std::string>& lines);
// The long name of a missing mandatory table (the last missing one), or ""; sets the three flags of
// the optional surrender tables.
std::string CheckTablesDefined(const std::string& tables);
// Waits for any key (not read) and ends the program with status 1.
[[noreturn]] void PressAnyKeyAndStop();
// Shows the front-end message and stops when the command line was not made by the front end.
void CheckCommandLine();
