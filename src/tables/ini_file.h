// Start-up of the playing tables: the command-line check, the ini file, compiling the tables.
#pragma once
#include <string>

void InitPlayingTables();
bool ReadIniFile(const std::string& iniName);
// Waits for any key (not read) and ends the program with status 1.
[[noreturn]] void PressAnyKeyAndStop();
// Shows the front-end message and stops when the command line was not made by the front end.
void CheckCommandLine();
