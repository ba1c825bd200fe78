/*
 * Showing the results is a single call of ComputeResults; nothing is drawn here.
 */
#include "console/results_screen.h"

#include "report/results.h"

void ShowCurrentResults() { ComputeResults(); }
