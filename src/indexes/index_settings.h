// What an index run needs to know of a game and of a counter: the rules the analyser values the
// plays under, the counting system's card values and true count conversion, and the way the engine
// turns a running count into the integer count its tables are compared with.
#pragma once
#include <array>

#include "exact/exact_rules.h"

struct IndexSettings {
  ExactRules rules;
  std::array<int, 11> values{};  // card values by rank, 1 ace .. 10 ten
  int tcType = 1;                // 0 none (the running count is played on), 1 per deck, 2 per half deck
  int deckResolution = 0;        // parts of a deck the counter estimates the decks left to; 0 exactly
  bool rounding = false;         // the integer count rounds (ties to even) instead of truncating
  int startCount = 0;            // the running count of a fresh shoe
  int minCount = -10, maxCount = 10;  // the count range the indexes are looked for in (integer counts)
  int lastRoundStart = 234;      // the most cards dealt before a round still begins
};

// The start count the engine computes for a shoe when the tables leave STARTCNT alone: minus the
// count of the full shoe, so that a balanced system starts at 0.
int DefaultStartCount(const std::array<int, 11>& values, const ExactRules& rules);
