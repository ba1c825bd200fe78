// The counter's choices: side bets, insurance, surrender, splitting, doubling, hitting and standing.
// Each compares an index of the playing tables or an index variable with a true count.
#pragma once
#include "core/sim_state.h"

// Over/under 13: sets overUnderTc and tells whether the over bet and the under bet are taken.
bool TakesOverBet();
bool TakesUnderBet();
// Insurance against a dealer ace.
bool TakesInsurance();
// Surrender of the spot whose first cards are card1 and card2.
bool SurrenderDecision();

// Starts the spot's hand: a pair goes to SplitDecision, anything else to PlayCounterHand.
void StartHand();
// Splits the pair card1, card1 (SplitHand) or plays it as one hand.
void SplitDecision();
// Doubles, hits or stands hand handIndex; writes handTotals[handIndex].
void PlayCounterHand();
