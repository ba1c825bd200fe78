// An index run: remaining-shoe compositions drawn as a counter meets them (a shuffled shoe dealt to
// a depth chosen evenly from the top to the cut card), each cell's hands valued exactly on them by
// the analyser, the results gathered by the integer count the engine computes there, and each
// cell's crossing fitted. The bins around each crossing get more compositions until its standard
// error is small enough; far bins only what exploring gives them.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exact/analysis.h"
#include "indexes/bin_sums.h"
#include "indexes/crossing_fit.h"
#include "indexes/deviations.h"
#include "indexes/index_settings.h"

struct IndexRunOptions {
  int jobs = 1;
  double targetSe = 0.2;            // in counts
  std::uint64_t seed = 1;
  double maxCompositions = 2e7;     // drawn, valued or not
  int exploreCap = 150;             // compositions valued in each bin while exploring 21 bins (fewer in more)
  double window = 3;                // half width of the bins fitted about a crossing, in counts
  // Called about twice a second from the calling thread with the share done and the seconds run.
  std::function<void(double done, double seconds)> progress;
  // Set (from a signal or the progress callback) to stop early with what is done.
  const std::atomic<bool>* stop = nullptr;
};

struct IndexResult {
  Deviation cell;
  char basicPlay = 'H';  // the basic strategy's play of the cell (its table play or the other)
  char otherPlay = 'H';  // the play the cell makes when it does not make its own
  Crossing crossing;
  std::vector<BinSums> bins;  // integer counts minCount..maxCount
  int entry = 99;             // the table entry that plays the crossing as the engine compares
  bool expressible = true;    // false where the table compares the count the other way than needed
  bool done = false;          // its standard error reached the target (or it has no crossing)
};

struct IndexRun {
  std::vector<IndexResult> results;
  double compositions = 0;  // drawn
  double valuations = 0;    // hands valued
  double seconds = 0;
  bool stopped = false;     // stopped before every cell was done
};

IndexRun RunIndexes(const IndexSettings& s, const BasicStrategy& basic, const std::vector<Deviation>& cells,
                    const IndexRunOptions& o);

// The table entry for a crossing, for a cell that makes its play at or above its entry (or at or
// below, reversed): the first integer count whose bin's mean count lies on the play's side.
int EntryFor(const IndexResult& r, const IndexSettings& s);

// The cores this process may run on.
int UsableCores();

// The share of compositions, drawn as the run draws them, whose count before the deal lies within
// the settings' count range: 0 means the range holds no count a counter meets.
double ShareInRange(const IndexSettings& s, int draws, std::uint64_t seed);
