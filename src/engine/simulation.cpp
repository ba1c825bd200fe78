// The main loop: sessions of rounds with a bankroll and an aim, the end of a shoe, leaving the shoe on
// a low count, the shoe and session limits, and each spot's bet.
#include "engine/simulation.h"

#include <array>

#include "engine/count_tables.h"
#include "engine/round.h"
#include "engine/shoe.h"

namespace {

// A half sub-unit left in the bank goes into the session results' half carry.
void CarryBankHalf() {
  if (!sim.bankHalf) return;
  if (sim.sessionResultHalf) {
    sim.sessionResultSum += 1;
    sim.sessionResultHalf = false;
  } else {
    sim.sessionResultHalf = true;
  }
}

// The run ends in the middle of a session: the shoe just begun is not played, the open session's bank
// joins the session results.
void EndAtShoeLimit() {
  if (sim.savedShoesPlayed > 0) sim.shoesPlayed = sim.savedShoesPlayed;
  sim.shoesPlayed -= 1;
  sim.sessionResultSum += sim.bank;
  CarryBankHalf();
}

// The shoe limit is passed, or the user asked for the end with a report.
bool ShoeLimitPassed() { return sim.shoesPlayed > sim.maxShoes || sim.savedShoesPlayed > 0; }

void EndSession() {
  if (sim.bank <= 0) {
    sim.sessionResultSum += sim.bank;
  } else {
    sim.sessionResultSum += LongInt(sim.bank) - LongInt(sim.aimBank);
    sim.sessionsWon += 1;
  }
  CarryBankHalf();
  sim.bankHalf = false;
}

// LeaveThreshold(pos) in double: a Byte times a Single is exact in double, so a comparison with it is
// the same as in extended precision.
double LeaveThresholdInDouble(Word pos) {
  int k = 1;
  while (k <= sim.leaveSegments && k <= 10 && pos >= sim.cutCards[k]) k += 1;
  return (k > sim.leaveSegments || k > 10) ? -99.0 : double(sim.acMult) * double(sim.leaveCounts[k]);
}

// The leave threshold of every deal position, taken when a run starts (the leave settings hold for the
// whole run), so that a round needs no search of the depth segments.
std::array<double, kMaxCards + 2> leaveThresholdAt;

void TabulateLeaveThresholds() {
  for (std::size_t pos = 0; pos < leaveThresholdAt.size(); ++pos)
    leaveThresholdAt[pos] = LeaveThresholdInDouble(Word(pos));
}

bool LeavesShoe(Word pos, Single countNow) {
  const double threshold = pos < leaveThresholdAt.size() ? leaveThresholdAt[pos] : LeaveThresholdInDouble(pos);
  return threshold >= double(countNow);
}

// The two ends of a shoe, one comparison each, taken when a run starts: the deal position past which
// the shoe is shuffled and the rounds after which it is; a limit that is not in use is one that a Word
// or a Byte cannot pass.
struct ShoeEndLimits {
  long lastPos = 65535;
  int rounds = 255;
};
ShoeEndLimits shoeEndLimits;

void TakeShoeEndLimits() {
  shoeEndLimits.lastPos = sim.useShufflePoint ? long(sim.shufflePoint) : 65535;
  shoeEndLimits.rounds = sim.useRoundsPerShoe ? int(sim.roundsPerShoe) : 255;
}

bool ShoeEnds() { return sim.dealPos > shoeEndLimits.lastPos || sim.roundsInShoe > shoeEndLimits.rounds; }

// Only a new shoe can pass the shoe limit: the round loop tests it when shoesPlayed has changed.
Counter shoesTested = -1;

// One pass of the round loop; false when the run is over.
bool PlayOneRound(const TableSeats& seats) {
  // A shoe renewed in the middle of the last round may have passed the limit.
  if (sim.shoesPlayed != shoesTested) {
    shoesTested = sim.shoesPlayed;
    if (ShoeLimitPassed()) {
      EndAtShoeLimit();
      return false;
    }
  }
  sim.handBaseline = 2 * LongInt(sim.bank) + LongInt(sim.bankHalf);
  int betCount = BettingFromTables();
  if (betCount == kNoTabulatedCount) BettingCount();
  sim.roundsInShoe = Byte(sim.roundsInShoe + 1);

  const bool shoeEnds = ShoeEnds();
  const bool shoeLeft = sim.leaveOn && LeavesShoe(sim.dealPos, sim.countNow);
  if (shoeEnds || shoeLeft) {
    if (shoeLeft && !shoeEnds) sim.shoesLeftOnCount += 1;
    NewShoe();
    sim.countNow = sim.startAc;
    betCount = kNoTabulatedCount;
    if (ShoeLimitPassed()) {
      EndAtShoeLimit();
      return false;
    }
  }

  sim.betCount = betCount != kNoTabulatedCount ? Integer(betCount) : BetCountOf(sim.countNow);
  ComputeSideCount();
  sim.roundsAtCount[sim.sideCount] += 1;

  sim.spotsThisRound = sim.handsByCount[sim.betCount];
  PlayRound(seats);
  return true;
}

}  // namespace

void RunSimulation() {
  if (sim.firstSession > sim.maxSessions) return;
  const CountTablesInUse tables;
  firstHandDecision = kNoFirstHandDecision;  // in case a round was left by an exception
  if (sim.leaveOn) TabulateLeaveThresholds();
  TakeShoeEndLimits();
  shoesTested = -1;
  const TableSeats seats = SeatsAtTable();
  for (LongInt s = sim.firstSession;; ++s) {
    sim.session = s;
    if (sim.keepBank)
      sim.bank = Integer(sim.startBank);
    else
      sim.keepBank = true;
    while (sim.bank > 0 && LongInt(sim.bank) < LongInt(sim.aimBank)) {
      if (!PlayOneRound(seats)) return;
    }
    EndSession();
    if (s == sim.maxSessions) return;
  }
}

Real LeaveThreshold(Word pos) {
  int k = 1;
  while (k <= sim.leaveSegments && k <= 10 && pos >= sim.cutCards[k]) k += 1;
  if (k > sim.leaveSegments || k > 10) return -99;
  return Real(sim.acMult) * Real(sim.leaveCounts[k]);
}

void CoverBetRow(int s) {
  if constexpr (kCoverBetting) {
    if (sim.betUnits[sim.spotRow[s]][sim.betCount] != 99) return;
    if (sim.spotRow[s] == sim.spotLastRow[s])
      sim.spotRow[s] = ShortInt(sim.spotRow[s] == 0 ? 1 : 0);
    else
      sim.spotRow[s] = sim.spotLastRow[s];
  } else {
    (void)s;
  }
}

Byte SpotBet(int s) {
  if constexpr (kCoverBetting) {
    CoverBetRow(s);
    return sim.betUnits[sim.spotRow[s]][sim.betCount];
  } else {
    (void)s;
    return sim.betUnits[0][sim.betCount];
  }
}
