// Benchmark of the game engine: rounds per second of this program on two fixed tables, and the peak
// resident memory. Six decks, 75 % penetration, Hi-Lo with true count per deck and the eighteen
// main index plays, insurance at +3, a 1-8 spread. Prints "scenario<TAB>figure" lines.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/keyboard.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "run/run_engine.h"
#include "run/sim_state.h"

namespace {

constexpr int kAlways = -99;
constexpr int kNever = 99;

template <class Row>
void Fill(Row& row, int lo, int hi, int v) {
  for (int u = lo; u <= hi; ++u) row[u] = ShortInt(v);
}

// Basic strategy for six decks S17 DAS, then the Hi-Lo index plays.
void StrategyTables() {
  for (int t = 12; t <= 16; ++t) sim.HHT[t].fill(kNever);
  Fill(sim.HHT[12], 4, 6, kAlways);
  for (int t = 13; t <= 16; ++t) Fill(sim.HHT[t], 2, 6, kAlways);
  sim.HHT[17].fill(kAlways);
  for (int t = 7; t <= 11; ++t) sim.HDT[t].fill(kNever);
  Fill(sim.HDT[9], 3, 6, kAlways);
  Fill(sim.HDT[10], 2, 9, kAlways);
  Fill(sim.HDT[11], 2, 10, kAlways);
  for (int t = 13; t <= 21; ++t) sim.SDT[t].fill(kNever);
  const int softLo[7] = {5, 5, 4, 4, 3, 3, 9};  // soft 13..19: doubles against softLo..6
  for (int t = 13; t <= 18; ++t) Fill(sim.SDT[t], softLo[t - 13], 6, kAlways);
  sim.SHT.fill(kAlways);
  Fill(sim.SHT, 9, 11, kNever);
  for (int c = 2; c <= 11; ++c) sim.SPT[c].fill(kNever);
  Fill(sim.SPT[2], 2, 7, kAlways);
  Fill(sim.SPT[3], 2, 6, kAlways);
  sim.SPT[3][7] = kNever;  // compared the other way: a high index splits
  Fill(sim.SPT[4], 5, 6, kAlways);
  Fill(sim.SPT[6], 2, 6, kAlways);
  Fill(sim.SPT[7], 2, 7, kAlways);
  sim.SPT[8].fill(kAlways);
  sim.SPT[8][9] = sim.SPT[8][10] = kNever;
  Fill(sim.SPT[9], 2, 6, kAlways);
  Fill(sim.SPT[9], 8, 9, kAlways);
  sim.SPT[11].fill(kAlways);
  for (int t = 4; t <= 19; ++t) sim.EST[t].fill(kNever);
  for (int t = 12; t <= 17; ++t) sim.LST[t].fill(kNever), sim.E10ST[t].fill(kNever);
  // Index plays.
  sim.HHT[16][10] = 0;
  sim.HHT[15][10] = 4;
  sim.SPT[10][5] = 5;
  sim.SPT[10][6] = 4;
  sim.HDT[10][10] = 4;
  sim.HHT[12][3] = 2;
  sim.HHT[12][2] = 3;
  sim.HDT[11][11] = 1;
  sim.HDT[9][2] = 1;
  sim.HDT[10][11] = 4;
  sim.HDT[9][7] = 3;
  sim.HHT[16][9] = 5;
  sim.HHT[13][2] = -1;
  sim.HHT[12][4] = 0;
  sim.HHT[12][5] = -2;
  sim.HHT[12][6] = -1;
  sim.HHT[13][3] = -2;
  sim.insuranceIndex = 3;
  sim.insuranceDivisor = 1;
  sim.h7710 = sim.su7710 = sim.su8810 = kNever;
}

void Table(int players, int counterSeat, bool twoSpotsAtHighCounts) {
  ResetSimState();
  ClearStatistics();
  sim.decks = 6;
  for (int v = 2; v <= 9; ++v) sim.composition[v] = 4;
  sim.composition[10] = 16;
  sim.composition[11] = 4;
  sim.cardsInShoe = 312;
  sim.acesInShoe = 24;
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  const int hiLo[12] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, -1, -1};
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(hiLo[v]);
  sim.tcType = 1;
  sim.tcOn = true;
  sim.deckResolution = 2;  // remaining decks estimated to the half deck
  sim.estimateDecks = true;
  sim.acMult = 1;
  sim.minObs = -20;
  sim.maxObs = 20;
  sim.minObsTc = -20;
  sim.maxObsTc = 20;
  sim.players = Byte(players);
  sim.counterPosition = Byte(counterSeat);
  sim.faceUp = true;
  sim.holeCardGame = true;
  sim.doubleAfterSplit = sim.doubleAnyTwo = sim.softDoubling = sim.hardDoubleAnyTwo = true;
  for (int t = 7; t <= 11; ++t) sim.hardDoubleTotals[t] = true;
  sim.dealerSoftStand = 17;
  sim.maxSplits = 3;
  sim.insuranceHalves = 1;
  sim.blackjackPayHalves = 3;
  sim.tensSameProb = Single(23.0L / 95.0L);
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = -90; c <= 90; ++c) sim.betUnits[r][c] = Byte(c <= 1 ? 1 : c == 2 ? 2 : c == 3 ? 4 : c == 4 ? 6 : 8);
  for (int c = -90; c <= 90; ++c) sim.handsByCount[c] = Byte(twoSpotsAtHighCounts && c >= 2 ? 2 : 1);
  StrategyTables();
  sim.unitMult = 1;
  sim.startBank = 10000;
  sim.aimBank = 30000;
  sim.bank = Integer(sim.startBank);
  sim.maxSessions = 2147483647;
  sim.firstSession = 1;
  for (int s = 1; s <= kMaxSpots; ++s) sim.spotRow[s] = sim.spotLastRow[s] = 1;
  sim.startCount = 0;
  ComputeCountFactors();
  ComputeStartCounts();
  SetRandomSeed(1234567u);
  BuildShoe();
  NewShoe();
  sim.roundsInShoe = 0;
}

Counter RoundsDealt() {
  Counter rounds = 0;
  for (int c = -90; c <= 90; ++c) rounds += sim.roundsAtCount[c];
  return rounds;
}

double RoundsPerSecond(LongInt shoes) {
  sim.maxShoes = shoes;
  const auto start = std::chrono::steady_clock::now();
  RunSimulation();
  const auto stop = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(stop - start).count();
  return double(RoundsDealt()) / seconds;
}

}  // namespace

// An optional argument gives the shoes of each scenario (200000 by default), e.g. a few thousand
// for a run under valgrind --tool=callgrind.
int main(int argc, char** argv) {
  const int shoes = argc > 1 ? std::atoi(argv[1]) : 200000;
  if (shoes < 1) {
    std::fprintf(stderr, "usage: %s [SHOES]\n", argv[0]);
    return 2;
  }
  ConsoleInitSilent();
  KeyboardScript("");
  Table(1, 1, false);
  const double headsUp = RoundsPerSecond(shoes);
  Table(7, 4, true);
  const double fullTable = RoundsPerSecond(shoes);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("heads-up, one spot (rounds/s)\t%.0f\n", headsUp);
  std::printf("7 seats, 2 spots at +2 (rounds/s)\t%.0f\n", fullTable);
  std::printf("peak resident memory (KB)\t%ld\n", usage.ru_maxrss);
  return 0;
}
