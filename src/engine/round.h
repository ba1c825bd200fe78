// One round at the table: dealing, the dealer's drawing, side bets, the counter's spots, settlement,
// the dealer's unneeded cards going back to the shoe. Win, WinHalves and LoseHalves are the only ways
// the bankroll changes.
#pragma once
#include "core/sim_state.h"

// The other players at the table and how many of them sit before the counter, held to the state's
// fixed limits. The seats hold for a whole run, so the round loop takes them once.
struct TableSeats {
  int others = 0;
  int before = 0;
};
TableSeats SeatsAtTable();

void PlayRound(const TableSeats& seats);
// A round with the seats taken from the state.
void PlayRound();

void DealerDraw();
void DealerSoftDraw();

// The spot after its side bets: the dealer-blackjack cases, the play and the settlement.
void PlaySpot();
// One card on hand handIndex, whose running total is t (soft: one ace counts 11), and a doubled stake.
void DoubleDown(int t, bool soft);
// Splits the hand at handIndex, whose pair card is card1; recursive.
void SplitHand();
// Hand k against the dealer.
void SettleHand(int k);
// The dealer's drawn cards back to the shoe when no hand of the round needed them.
void ReturnDealerDraws();

void Win(int x);
void WinHalves(int h);
void LoseHalves(int h);
