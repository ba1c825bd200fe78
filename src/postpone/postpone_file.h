// The postponed-simulation file and saving into it.
#pragma once
#include <string>

// Writes the postponed-simulation file and its marker file; false when the save failed (the
// temporary and partial files are then removed and the simulation goes on).
bool SavePostponed(const std::string& path);
