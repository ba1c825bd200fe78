// Converting the settings record into rules and parameters, the limits the engine can run with, and
// the new-simulation set-up.
#pragma once
#include <string>

#include "core/sim_state.h"

// Steps A1 to A10: the record in settingsRecord becomes the rules and parameters of sim.
void ConvertSettings();
// Refuses converted settings that the engine's fixed limits cannot hold (shoe size, players, spots
// per count, money in 16 bits, leave segments, count ranges, the report name), each with a screen
// naming the setting and its allowed range, status 1.
void CheckSettingsLimits();
// Refuses settings that can never play a round (after the count limits are set): negative session or
// shoe limits, a bankroll of 0, an aim not above the bankroll, no count with both a spot and a bet.
void CheckSessionsCanPlay();
// True when the name can be a report file's base name: no "/", "\", ".." or control character.
bool IsPlainFileName(const std::string& name);
// The whole set-up of a new simulation (B1 to C8): settings, tables, counting system, count limits,
// index variables, seed and shoe.
void SetUpNewSimulation();
// Step C1: true count switch and the count limits in count units of 1/acMult true count.
void SetCountLimits();
// Step D1: the hard totals the counter may double on. A resumed simulation runs it too, followed by
// ComputeObservedTrueCounts.
void SetHardDoubleTotals();
// maxObsTc and minObsTc: maxObs and minObs divided back by acMult (truncating toward zero).
void ComputeObservedTrueCounts();
// (4 x decks - 1) / (decks x tens per deck - 1); 0 when the shoe holds fewer than two tens.
Single TensSameProb(Byte decks, const Range<Byte, 2, 11>& composition);
