// Helpers of the postpone tests: file bytes, little-endian fields, the screen as text, exit statuses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

std::vector<std::uint8_t> BytesOf(const std::string& path);
std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, long offset);
std::uint16_t Le16(const std::vector<std::uint8_t>& bytes, long offset);
// The 25 rows of the screen model, one line each.
std::string ScreenText();
// Runs the action and returns the status it ended the program with, or -1 when it returned.
int EndStatusOf(const std::function<void()>& action);
// Whether a file or directory of this name exists.
bool Exists(const std::string& path);
// The ten playing variables used by the layout and round-trip tests: the eight predefined ones
// (UNDERINDEX at -99) and two more.
void SetTenPlayingVariables();
// A small state that a resume accepts: one standard deck in the shoe, one player, one session of a
// bank of 100 aiming at 200 and one shoe to play, the counts tracked from -10 to 10.
void SetResumableState();
