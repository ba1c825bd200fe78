// The counting system: looked up by name in "COUNTS.DAT", giving the card values, the true count
// conversion and the ace betting value.
#pragma once

inline constexpr const char* kCountsFileName = "COUNTS.DAT";

// Takes the playing table's and the counting system's names from the settings record and, unless
// the system is "BASIC", reads the system's line from "COUNTS.DAT". Every fault of the file stops
// the program with its screen (status 1).
void ReadCountingSystem();
