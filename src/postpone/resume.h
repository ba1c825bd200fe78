// Resuming a postponed simulation: the postponed-simulation file named by the command line is checked,
// read back into the state and the playing variables, and deleted.
#pragma once

#include <string>

// Reads the postponed simulation of parameters 3 to 5, or stops with status 1 and a clear message
// (the file is then kept) when it is missing, damaged (a field out of its range, or a digest that
// does not match) or written by a build of the other kind or rounding. The file is kept after a
// resume until RetireResumedFile.
void ResumePostponed();

// Deletes the postponed file (and its digest) this run was resumed from, unless it is keptPath: called
// once the resumed run's report is written ("") or the run has been postponed again (its new path).
void RetireResumedFile(const std::string& keptPath = "");

// The postponed file this run was resumed from and still keeps; empty otherwise.
std::string ResumedFile();
