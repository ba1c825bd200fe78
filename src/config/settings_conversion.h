// Converting the settings record into rules and parameters, and the limits the engine can run with.
#pragma once
#include <string>
#include <vector>

#include "core/sim_state.h"

// The record in settingsRecord becomes the rules and parameters of sim: the table rules and side
// bets, the rule bits and their corrections, the deck and shoe, the betting settings, the leave
// segments, the bankrolls, the count settings, the seed and the report sections and name.
void ConvertSettings();
// Refuses converted settings that the engine's fixed limits cannot hold (shoe size, players, spots
// per count, money in 16 bits, leave segments, count ranges, the report name), each with a screen
// naming the setting and its allowed range, status 1.
void CheckSettingsLimits();
// True when the name can be a report file's base name: no "/", "\", ".." or control character.
bool IsPlainFileName(const std::string& name);
// Shows the screen of settings that cannot be simulated, with these lines naming the setting and
// its allowed range, waits for a key and ends the program with status 1.
[[noreturn]] void StopWithSettingsLimit(const std::vector<std::string>& lines);
