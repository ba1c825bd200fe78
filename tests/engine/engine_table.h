// Test set-up for the game engine: a table with chosen rules, plain playing tables, basic strategy
// tables, and a scripted shoe whose next cards are placed in a chosen order.
#pragma once
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "core/sim_state.h"
#include "engine/shoe.h"
#include "support/test_support.h"

namespace engine_test {

inline constexpr int kAlways = -99;  // an index below every count
inline constexpr int kNever = 99;    // an index above every count

// Hi-Lo card values, an ac multiplier of 1, every count from -90 to 90 observed, insurance on the
// count itself.
inline void HiLoCounting() {
  const int hiLo[12] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, -1, -1};
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(hiLo[v]);
  sim.acMult = 1;
  sim.minObs = -90;
  sim.maxObs = 90;
  sim.minObsTc = -90;
  sim.maxObsTc = 90;
  sim.insuranceDivisor = 1;
}

// Six standard decks, Hi-Lo running count without true count conversion, heads-up, one spot betting
// 2 sub-units at every count, a bank of 1000, hole-card game, S17, 3:2, DAS, double on any two.
inline void StandardTable() {
  ResetSimState();
  ResetDealLimit();
  ConsoleInitSilent();
  KeyboardScript("");
  StandardDecks(6);
  HiLoCounting();
  sim.tcType = 0;
  sim.tcOn = false;
  sim.insuranceIndex = kNever;
  sim.overIndex = kNever;
  sim.underIndex = -kNever;
  sim.h7710 = kNever;
  sim.su7710 = kNever;
  sim.su8810 = kNever;
  sim.players = 1;
  sim.counterPosition = 1;
  sim.faceUp = true;
  sim.holeCardGame = true;
  sim.dealerSoftStand = 17;
  sim.blackjackPayHalves = 3;
  sim.maxSplits = 3;
  sim.doubleAfterSplit = true;
  sim.doubleAnyTwo = sim.softDoubling = sim.hardDoubleAnyTwo = true;
  for (int t = 7; t <= 11; ++t) sim.hardDoubleTotals[t] = true;
  sim.insuranceHalves = 1;
  sim.overUnderHalves = 1;
  for (int r = kRowLo; r <= kRowHi; ++r) sim.betUnits[r].fill(2);
  sim.handsByCount.fill(1);
  sim.unitMult = 1;
  sim.bank = 1000;
  sim.startBank = 1000;
  sim.aimBank = 30000;
  sim.maxSessions = 1;
  sim.maxShoes = 2147483647;
  sim.firstSession = 1;
  for (int s = 1; s <= kMaxSpots; ++s) sim.spotRow[s] = sim.spotLastRow[s] = 1;
  sim.spot = 1;
  sim.shoesPlayed = 1;
  sim.roundsInShoe = 1;
  sim.tensSameProb = Single(Real(4 * 6 - 1) / Real(6 * 16 - 1));
}

// Plain tables: stand on every hard 12 and more and on soft 18, never double, split, surrender.
inline void PlainTables() {
  for (int t = 12; t <= 17; ++t) sim.HHT[t].fill(kAlways);
  for (int t = 7; t <= 11; ++t) sim.HDT[t].fill(kNever);
  sim.SHT.fill(kAlways);
  for (int t = 13; t <= 21; ++t) sim.SDT[t].fill(kNever);
  for (int c = 2; c <= 11; ++c) sim.SPT[c].fill(kNever);
  // These three compare the other way round: a low index never splits.
  sim.SPT[8][9] = sim.SPT[8][10] = sim.SPT[3][7] = kAlways;
  for (int t = 4; t <= 19; ++t) sim.EST[t].fill(kNever);
  for (int t = 12; t <= 17; ++t) sim.E10ST[t].fill(kNever), sim.LST[t].fill(kNever);
}

// Basic strategy for four to eight decks, S17, from the published chart; das chooses the pair rows
// with or without doubling after splitting.
inline void BasicStrategyTables(bool das) {
  PlainTables();
  auto range = [](auto& row, int lo, int hi, int value) {
    for (int u = lo; u <= hi; ++u) row[u] = ShortInt(value);
  };
  // Hard standing: hit unless the range says stand.
  for (int t = 12; t <= 16; ++t) sim.HHT[t].fill(kNever);
  range(sim.HHT[12], 4, 6, kAlways);
  for (int t = 13; t <= 16; ++t) range(sim.HHT[t], 2, 6, kAlways);
  sim.HHT[17].fill(kAlways);
  // Hard doubling.
  range(sim.HDT[9], 3, 6, kAlways);
  range(sim.HDT[10], 2, 9, kAlways);
  range(sim.HDT[11], 2, 10, kAlways);
  // Soft doubling by soft total, soft 18 standing.
  range(sim.SDT[13], 5, 6, kAlways);
  range(sim.SDT[14], 5, 6, kAlways);
  range(sim.SDT[15], 4, 6, kAlways);
  range(sim.SDT[16], 4, 6, kAlways);
  range(sim.SDT[17], 3, 6, kAlways);
  range(sim.SDT[18], 3, 6, kAlways);
  sim.SHT.fill(kAlways);
  range(sim.SHT, 9, 11, kNever);
  // Pairs.
  for (int c = 2; c <= 11; ++c) sim.SPT[c].fill(kNever);
  if (das) {
    range(sim.SPT[2], 2, 7, kAlways);
    range(sim.SPT[3], 2, 6, kAlways);
    sim.SPT[3][7] = kNever;  // reversed: a high index always splits
    range(sim.SPT[4], 5, 6, kAlways);
    range(sim.SPT[6], 2, 6, kAlways);
  } else {
    range(sim.SPT[2], 4, 7, kAlways);
    range(sim.SPT[3], 4, 6, kAlways);
    sim.SPT[3][7] = kNever;
    range(sim.SPT[6], 3, 6, kAlways);
  }
  range(sim.SPT[7], 2, 7, kAlways);
  sim.SPT[8].fill(kAlways);
  sim.SPT[8][9] = sim.SPT[8][10] = kNever;  // reversed: a high index always splits
  range(sim.SPT[9], 2, 6, kAlways);
  range(sim.SPT[9], 8, 9, kAlways);
  sim.SPT[11].fill(kAlways);
}

// Places cards at the shoe's positions from 1 on and deals from position 1; the rest of the shoe is
// filled with tens.
inline void ScriptShoe(const std::vector<int>& cards) {
  for (int i = 1; i <= sim.cardsInShoe; ++i) sim.shoe[i] = 10;
  int pos = 1;
  for (int c : cards) sim.shoe[pos++] = Byte(c);
  sim.dealPos = 1;
}

// 2 x bank + bankHalf.
inline long HalfBank() { return 2L * sim.bank + (sim.bankHalf ? 1 : 0); }

}  // namespace engine_test
