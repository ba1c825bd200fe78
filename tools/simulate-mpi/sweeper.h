// The sweeper: a helper process that removes a rank's working directories once the rank has ended,
// however it ended. A rank killed outright (by SIGKILL, or by mpirun after a peer died) cannot
// remove them itself; the sweeper, in a process group of its own so that the signals of the
// rank's group miss it, learns of each directory through a pipe and, when the pipe closes, waits
// for the processes working in them (the rank's engines end at their next shoe) and removes them.
#pragma once
#include <string>

// Starts the sweeper; call it before MPI_Init, while the program has a single thread.
void StartSweeper();
// The directory is removed when this process ends, unless KeepAtEnd names it later.
void RemoveAtEnd(const std::string& dir);
// The directory stays when this process ends (it holds what the messages name).
void KeepAtEnd(const std::string& dir);
