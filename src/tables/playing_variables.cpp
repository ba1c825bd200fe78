/*
 * Holds the ordered name-to-value list that assignments in the playing-tables file overwrite or
 * extend, with names compared in one fixed-width form.
 */
#include "tables/playing_variables.h"

std::vector<PlayingVariable> playingVariables;
bool estDefined = false, lstDefined = false, e10stDefined = false;

std::string PlayingVariableName(const std::string& name) {
  std::string padded = name.substr(0, 14);
  padded.resize(14, ' ');
  return padded;
}

// The pointer aims into the vector, so a later push_back or clear can invalidate it.
PlayingVariable* FindPlayingVariable(const std::string& name) {
  const std::string key = PlayingVariableName(name);
  for (auto& v : playingVariables)
    if (v.name == key) return &v;
  return nullptr;
}

void SetPredefinedPlayingVariables() {
  playingVariables.clear();
  const struct {
    const char* name;
    ShortInt value;
  } defaults[] = {{"INSURANCE", 99}, {"INSDIVIDE", 1}, {"OVERINDEX", 99}, {"UNDERINDEX", -99},
                  {"STARTCNT", 99},  {"H7710", 99},    {"SU8810", 99},    {"SU7710", 99}};
  // Stored padded because the lookup compares all 14 characters; a bare "H7710" would never match.
  for (const auto& d : defaults) playingVariables.push_back({PlayingVariableName(d.name), d.value});
}
