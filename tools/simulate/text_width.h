// Text for an 80-column terminal: lines longer than the width broken at a clause, a comma or a
// space, the rest indented under the line's start.
#pragma once
#include <cstddef>
#include <string>

// The widest line simulate prints in its blocks of figures.
inline constexpr std::size_t kTextWidth = 80;

// text (lines ending in "\n") with every line within width columns: a longer line is broken after
// its last "; " or ", " that fits (a space when none fits, the width itself when there is no space),
// and what follows goes on under the value of "label: value" (or "NAME = value"), else with the
// line's own indent and four more. A settings line broken so
// ("NAME = VALUE" of the optimal bets) is followed by a note that it is one line in a settings text.
std::string WithinWidth(const std::string& text, std::size_t width = kTextWidth);
