/*
 * Defines the global state and attaches its separately stored result table.
 */
#include "core/sim_state.h"

#include <new>

SimState sim;

namespace {
ResultDistTable* resultDistBlock = nullptr;
}

bool AllocateResultDist() {
  if (resultDistBlock == nullptr) {
    if constexpr (kCoverBetting) {
      resultDistBlock = new (std::nothrow) ResultDistTable{};
    } else {
      static ResultDistTable storage{};
      resultDistBlock = &storage;
    }
  }
  if (resultDistBlock == nullptr) return false;
  sim.resultDist = resultDistBlock;
  return true;
}

void ResetSimState() {
  // Clears sim.resultDist too; resultDistBlock still holds the storage, so the next call
  // reattaches it without allocating again.
  sim = SimState{};
  AllocateResultDist();
  *sim.resultDist = ResultDistTable{};
}
