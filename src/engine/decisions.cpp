// The counter's choices: side bets, insurance, surrender, splitting, doubling, hitting and standing.
// An index i in a table means: take the action at a true count of i or more, unless stated otherwise.
#include "engine/decisions.h"

#include "engine/round.h"
#include "engine/shoe.h"
#include "engine/statistics.h"

namespace {

bool IsSeven7(Byte a, Byte b) { return a == 7 && b == 7; }

// Soft play: one ace counts 11. Draws while below 18, and on soft 18 below the SHT index. This and the
// hard play are forced inline into the hand's play: a call would cost about as much as a hit.
[[gnu::always_inline]] inline void SoftPlay(int& t) {
  const int u = sim.dealerUp;
  while (t <= 17 || (t == 18 && sim.SHT[u] > sim.decisionCount)) {
    const Byte card = DrawCard(true);
    sim.lastCard = card;
    t += card == 11 ? 1 : card;
  }
  if (t > 21) t -= 10;
}

// Hard play: draws while the HHT index says so; a drawn ace starts the soft play.
[[gnu::always_inline]] inline void HardPlay(int& t) {
  const int u = sim.dealerUp;
  for (;;) {
    bool hit = t <= 11;
    if (!hit && t >= 12 && t <= 17)
      hit = sim.HHT[t][u] > sim.decisionCount &&
            !(u == 10 && sim.decisionCount >= sim.h7710 && IsSeven7(sim.card1, sim.card2));
    if (!hit) return;
    const Byte card = DrawCard(true);
    sim.lastCard = card;
    t += card;
    if (card == 11) SoftPlay(t);
  }
}

bool LateSurrenderIndexHolds(int total, int u, int count) {
  if (total >= 12 && total <= 16) return sim.LST[total][u] <= count;
  if (total == 17 && u != 11) return sim.LST[17][u] <= count;
  if (total == 17 && u == 11) return sim.LST[17][11] >= count;  // runs the other way against an ace
  return false;
}

bool EarlySurrenderIndexHolds(int total, int u, int count) {
  if (!sim.earlySurrender) return false;
  if (!((total >= 4 && total <= 11) || total == 18 || total == 19)) return false;
  return sim.EST[total][u] <= count;
}

// The cases in which a spot never surrenders, whatever the tables say.
bool SurrenderVetoed(int u, int count) {
  if (sim.card1 == 8 && sim.card2 == 8) {
    if (u >= 7 && u <= 9) return true;
    if (u == 10 && count < sim.su8810) return true;
    if (u == 11 && !sim.earlySurrender) return true;
  }
  if (sim.dealerTwoCards == 21) {
    if (u == 11 && !sim.earlySurrender) return true;
    if (u == 10 && !sim.earlySurrender && !sim.earlySurrenderVsTen) return true;
  }
  return false;
}

}  // namespace

bool TakesOverBet() {
  sim.overUnderTc = Single(sim.sideCount / sim.acMult);
  return sim.overUnderTc >= sim.overIndex;
}

bool TakesUnderBet() {
  sim.overUnderTc = Single(sim.sideCount / sim.acMult);
  return sim.overUnderTc <= sim.underIndex;
}

bool TakesInsurance() { return sim.insuranceCount >= sim.insuranceIndex; }

bool SurrenderDecision() {
  const int total = sim.card1 + sim.card2;
  const int u = sim.dealerUp;
  const int count = sim.playCount;
  sim.decisionCount = sim.playCount;

  // By the tables: the late surrender table, else the early surrender table.
  bool byTables;
  if (LateSurrenderIndexHolds(total, u, count) &&
      !(sim.earlySurrenderVsTen && !sim.lateSurrenderVsAce && u == 11))
    byTables = true;
  else
    byTables = EarlySurrenderIndexHolds(total, u, count);
  // A hand holding an ace never surrenders by the tables.
  if (byTables && (sim.card1 == 11 || sim.card2 == 11)) byTables = false;
  if (!byTables) {
    const bool sevensRule = IsSeven7(sim.card1, sim.card2) && count >= sim.su7710 && u == 10;
    if (!sevensRule) return false;
  }
  return !SurrenderVetoed(u, count);
}

void StartHand() {
  sim.splitCount = 0;
  sim.handIndex = 0;
  if (sim.card1 == sim.card2) {
    SplitDecision();
  } else {
    PlayingTrueCount();
    PlayCounterHand();
  }
}

void SplitDecision() {
  PlayingTrueCount();
  const int c = sim.card1;
  const int u = sim.dealerUp;
  bool split;
  if (c == 8 && (u == 9 || u == 10))
    split = sim.SPT[8][u] >= sim.decisionCount;
  else if (c == 3 && u == 7)
    split = sim.decisionCount <= sim.SPT[3][7];
  else
    split = sim.SPT[c][u] <= sim.decisionCount;
  if (split)
    SplitHand();
  else
    PlayCounterHand();
}

void PlayCounterHand() {
  int t = sim.card1 + sim.card2;
  const int u = sim.dealerUp;
  sim.doubleSplitLevel = sim.doubleAfterSplit ? sim.splitCount : 0;
  const bool doublingAllowed = sim.splitCount == sim.doubleSplitLevel;

  if (sim.card1 == 11 || sim.card2 == 11) {
    if (t == 22) {
      t = 12;
      SoftPlay(t);
    } else if (sim.softDoubling && u <= 8 && sim.SDT[t][u] <= sim.decisionCount && doublingAllowed &&
               !(t == 21 && sim.splitCount == 0)) {
      sim.softDoubles[StatRow()][sim.betCount] += 1;
      DoubleDown(t, true);
      return;
    } else {
      SoftPlay(t);
    }
    HardPlay(t);
  } else {
    if (t >= 7 && t <= 11 && sim.hardDoubleTotals[t] && sim.HDT[t][u] <= sim.decisionCount && doublingAllowed) {
      sim.hardDoubles[StatRow()][sim.betCount] += 1;
      DoubleDown(t, false);
      return;
    }
    HardPlay(t);
  }
  sim.handTotals[sim.handIndex] = Byte(t);
}
