// The run sequence: load, derive the counting factors, check, simulate, report.
#pragma once
#include "core/sim_state.h"

void RunEngine();
void LoadSimulation();
void ComputeCountFactors();
// resumed: the start count came from a postponed file and is already final.
void FinalizeStartCount(bool resumed);
void ComputeStartCounts();
// The end-of-shoe check of a run: a key the running screen takes as an end with the report, or a
// signal to a shard.
bool EndRunAtThisShoe();
// The steps between loading a simulation (new or resumed) and its round loop: the count factors and
// start counts with their checks, the running screen, the first shoe and the start time.
void StartRoundLoop(bool resumed);
void CheckStartCount(ShortInt startCount, ShortInt minObs, ShortInt maxObs);
void CheckShoeSize(Word cardsInShoe);
[[noreturn]] void ShowNoMemoryForCover();
void ShowReportDirMissing();
// Names and creates the report file, falling back to "REPORT.TMP" in the current directory.
void CreateReportFile();
// The end of every run that has played: the results screen, the report file and its sections.
// A merge of shard states fills the state and ends through it too.
void WriteRunReport();
