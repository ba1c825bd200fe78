// The shoe, the random generator, shuffling, dealing and the counter's counts.
#pragma once
#include "run/sim_state.h"

// The 32-bit linear congruential generator: seed := seed x 134775813 + 1 (mod 2^32).
void SetRandomSeed(std::uint32_t seed);
Word Random(Word n);  // 0..n-1, for 1 <= n <= 65535
Real RandomReal();    // [0, 1)

// True count to integer: truncation toward zero, or rounding with ties to even in the rounding builds.
int CountToInt(Real x);

void BuildShoe();
void NewShoe();
void ShuffleShoe();
Byte DrawCard(bool faceUp);
void CountSeen(Byte card);
void CountFaceDown(Byte card);
void RevealCard(Byte card);
void CloseRoundCounts();

// The real betting count before a round; also stored into countNow.
Real BettingCount();
void ComputeSideCount();
void PostDealCounts();
void PlayingTrueCount();

// Remaining decks in 1/deckResolution units for a number of cards, rounded with ties to even.
long DeckUnits(long cards);
