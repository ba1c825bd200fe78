// The postpone dialogs: confirming a postponement and choosing the postponed simulation's number.
#pragma once
#include <string>

// True with the path of the file to write, false when the user goes back to the simulation (the
// running screen is then redrawn). When the keyboard input ends, the simulation goes on.
bool ConfirmPostpone(std::string& path);
// The path postponeDir, "POSTPONE.", number, for a number of one to three digits (0..999) typed by
// the user. Empty when the keyboard input ended before a number was given.
std::string AskPostponeNumber();
// Saves the simulation under the path with the saving line on the screen. When the save fails, the
// screen tells why and a key is waited for; the caller then redraws the running screen. True when saved.
bool SaveShowingProgress(const std::string& path);
