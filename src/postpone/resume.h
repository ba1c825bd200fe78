// Resuming a postponed simulation: the postponed-simulation file named by the command line is checked,
// read back into the state and the playing variables, and deleted.
#pragma once

// Reads the postponed simulation of parameters 3 to 5, or stops with status 1 and a clear message
// (the file is then kept) when it is missing, damaged or written by the other kind of build.
void ResumePostponed();
