// Where the mean gain of a cell's play crosses zero: a weighted parabola (a straight line on fewer
// than five bins) through the bins near the crossing (the bins' mean counts against their mean
// gains, weighted by the inverse variance of the gains), found by refitting on the bins around the
// last estimate; its standard error by the delta method, widened by the misfit of the curve when the
// bins scatter about it more than their errors say.
#pragma once
#include <vector>

#include "indexes/bin_sums.h"

struct Crossing {
  enum Status { kUnknown, kFound, kNone } status = kUnknown;
  double index = 0;  // the count where the gain is zero
  double se = 0;     // its standard error
  double slope = 0;  // of the gain per count, near the crossing
  bool playAbove = true;  // the table's play is the better one above the crossing (or, without one, at every count when true)
  int points = 0;    // bins the last line went through
  double halfWidth = 0;  // of the window those bins lie in, in counts
};

// bins[i] is the bin of integer count lo + i. Bins with fewer than minN compositions are left out;
// window is the half width, in counts, of the bins kept about the estimate.
Crossing FitCrossing(const std::vector<BinSums>& bins, int lo, double window, double minN = 8);
