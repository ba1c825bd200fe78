// The sweeper: a helper process that removes the working directories of the process that started
// it once that process has ended, however it ended. A process killed outright (SIGKILL, or mpirun
// ending a rank after a peer died) cannot remove them itself; the sweeper, in a process group of
// its own so that the signals of the starter's group miss it, learns of each directory through a
// pipe and, when the pipe closes, waits for the processes working in them (the engines end at
// their next shoe once their parent is gone) and removes them as its rule says.
#pragma once
#include <string>

enum class SweepRule {
  // simulate-mpi: every directory not kept goes when the rank ends, however it ends (a killed
  // rank's states are of no use: rank 0 gathers their bytes over MPI).
  kEverything,
  // simulate: nothing goes when simulate ends by itself (it removes what it means to and names
  // what it keeps). When it was killed, a directory goes only once no process works in it any
  // more, and only when it holds nothing the user may need: no report the engine had to write
  // there (REPORT.TMP and its twins, a partial report), no postponed simulation (a postponed file
  // or marker, a shard's included) and no state of a shard that finished (a state that does not
  // read back as ended early by a signal counts as finished).
  kUnlessNeeded,
};

// Starts the sweeper; call it while the program has a single thread (before MPI_Init, or first
// thing in main). Without a call the other functions do nothing.
void StartSweeper(SweepRule rule);
// The directory is swept when this process ends, unless KeepAtEnd names it later. Every working
// directory of MakeWorkDir is named here.
void RemoveAtEnd(const std::string& dir);
// The directory stays when this process ends (it holds what the messages name).
void KeepAtEnd(const std::string& dir);
// Whether the directory holds what kUnlessNeeded keeps (tests).
bool HoldsWhatTheUserMayNeed(const std::string& dir);
