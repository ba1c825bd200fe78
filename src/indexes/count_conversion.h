// The counter's count at a decision, computed as the engine computes it: the running count over
// the decks not seen (estimated to the deck resolution, rounded with ties to even), times the
// conversion's factor, then truncated toward zero or rounded with ties to even.
#pragma once
#include "indexes/index_settings.h"

struct CountAt {
  double real = 0;  // the count before it is made an integer
  int bin = 0;      // the integer count the tables are compared with
};

// rc: the running count; unseen: the cards the counter has not seen (the shoe less the cards dealt,
// the player's cards and the up card; the hole card is among them).
CountAt CountOf(const IndexSettings& s, int rc, long unseen);

// The engine's integer conversions.
long TruncateCount(long double x);
long RoundCountTiesToEven(long double x);
