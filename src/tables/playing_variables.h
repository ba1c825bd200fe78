// The playing variables of the playing tables, the eight predefined index variables first, and the
// flags telling which surrender tables were defined.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

struct PlayingVariable {
  std::string name;  // padded with blanks to exactly 14 characters
  ShortInt value = 0;
};

extern std::vector<PlayingVariable> playingVariables;
extern bool estDefined, lstDefined, e10stDefined;

// The name padded with blanks (or cut) to 14 characters.
std::string PlayingVariableName(const std::string& name);
// The record of that name, or nullptr.
PlayingVariable* FindPlayingVariable(const std::string& name);
// The eight predefined variables with their defaults, in their fixed order.
void SetPredefinedPlayingVariables();
