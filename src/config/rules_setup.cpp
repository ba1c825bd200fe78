/*
 * Brings a new simulation from its settings to a prepared first shoe, with the results kept in the
 * shared sim. SetUpNewSimulation fixes the order: the record is read and converted, limits are
 * checked on the converted values, tables are loaded under the corrected rule flags, and then come
 * count limits, index variables and the shoe. A setting that cannot be used ends the program
 * through StopWithSettingsLimit, so later steps rely on what earlier ones checked.
 */
#include "config/rules_setup.h"

#include <string>

#include "config/counting_system.h"
#include "config/settings_conversion.h"
#include "config/settings_record.h"
#include "config/strategy_intake.h"
#include "engine/shoe.h"

namespace {

// The unshuffled shoe, the first session and the spots' bet rows.
void PrepareFirstShoe() {
  BuildShoe();
  sim.dealPos = sim.cardsInShoe <= kMaxCards ? sim.cardsInShoe : Word(kMaxCards);
  sim.firstSession = 1;
  sim.keepBank = false;
  sim.bank = Integer(sim.startBank);
  if constexpr (kCoverBetting) {
    for (int s = 1; s <= kMaxSpots; ++s) {
      sim.spotRow[s] = 1;
      sim.spotLastRow[s] = 1;
    }
  }
}

}  // namespace

// Divides by acMult, so acMult must already be nonzero, as SetCountLimits ensures. With acMult 4,
// limits of -90 and 90 give -22 and 22.
void ComputeObservedTrueCounts() {
  sim.maxObsTc = ShortInt(sim.maxObs / sim.acMult);
  sim.minObsTc = ShortInt(sim.minObs / sim.acMult);
}

// Scales minObs and maxObs in place, so a second run would multiply them again. Without a true
// count the multiplier becomes 1 and the limits keep their size.
void SetCountLimits() {
  sim.tcOn = sim.tcType != 0;
  if (!sim.tcOn) sim.acMult = 1;
  if (sim.acMult == 0)
    StopWithSettingsLimit({" The count multiplier (acMult) is 0.",
                           " With a true count conversion it must be from 1 to 255."});
  const Integer maxProduct = Integer(sim.acMult * sim.maxObs);
  const Integer minProduct = Integer(sim.acMult * sim.minObs);
  // Refused only when the whole range misses -90..90; a partial overlap is clamped below. With
  // acMult 4, limits of -30 and 30 become -120 and 120, then -90 and 90.
  if (maxProduct < kMinCount || minProduct > kMaxCount)
    StopWithSettingsLimit({" The observed counts minObs " + std::to_string(sim.minObs) + " and maxObs " +
                               std::to_string(sim.maxObs) + " times acMult " + std::to_string(sim.acMult),
                           " give " + std::to_string(minProduct) + " and " + std::to_string(maxProduct) + ".",
                           " minObs x acMult may not be above 90, maxObs x acMult not below -90."});
  sim.maxObs = maxProduct > kMaxCount ? ShortInt(kMaxCount) : ShortInt(maxProduct);
  sim.minObs = minProduct < kMinCount ? ShortInt(kMinCount) : ShortInt(minProduct);
  ComputeObservedTrueCounts();
  // The correction limits are in true counts, so they are scaled for the comparison: with acMult 4
  // and maxObs 90, an acCorrHigh of 30 means 120 and is lowered to 22.
  if (sim.acMult * sim.acCorrHigh > sim.maxObs) sim.acCorrHigh = ShortInt(sim.maxObs / sim.acMult);
  if (sim.acMult * sim.acCorrLow < sim.minObs) sim.acCorrLow = ShortInt(sim.minObs / sim.acMult);
}

void CheckSessionsCanPlay() {
  if (sim.maxSessions < 0)
    StopWithSettingsLimit({" The number of sessions (maxSessions) is " + std::to_string(sim.maxSessions) + ".",
                           " It must be 0 (no limit) or more."});
  if (sim.maxShoes < 0)
    StopWithSettingsLimit({" The number of shoes (maxShoes) is " + std::to_string(sim.maxShoes) + ".",
                           " It must be 0 (no limit) or more."});
  // A session plays while its bank is above 0 and below the aim.
  if (sim.startBank == 0)
    StopWithSettingsLimit({" The session bankroll (startBank) is 0: every session would end before its",
                           " first round, and no round could ever be played. It must be at least 1."});
  if (sim.aimBank <= sim.startBank)
    StopWithSettingsLimit({" The aim bankroll (aimBank) is " + std::to_string(sim.aimBank) +
                               " sub-units, not above the session bankroll",
                           " (startBank) of " + std::to_string(sim.startBank) +
                               ": every session would end before its first round, and",
                           " no round could ever be played. The aim must be above the bankroll."});
  // One count with a spot and a bet in some row is enough. If minObs exceeds maxObs the loop never
  // runs and the settings are refused.
  for (int k = sim.minObs; k <= sim.maxObs; ++k) {
    if (sim.handsByCount[k] == 0) continue;
    for (int r = kRowLo; r <= kRowHi; ++r)
      if (sim.betUnits[r][k] != 0) return;
  }
  StopWithSettingsLimit({" No count from minObs to maxObs has both a spot (handsByCount) and a bet",
                         " (betsByCount or coverBets): the counter would only ever watch, and no",
                         " round could be played."});
}

void SetUpNewSimulation() {
  ReadSettingsRecord();
  ConvertSettings();
  CheckSettingsLimits();
  LoadStrategyTables();
  ReadCountingSystem();
  SetCountLimits();
  CheckSessionsCanPlay();
  if (sim.aceAdjust == 0) sim.aceSideCount = false;  // no ace side count without its adjustment
  sim.dealerSoftStand = Byte(17 + (sim.dealerHitsSoft17 ? 1 : 0));
  sim.tensSameProb = TensSameProb(sim.decks, sim.composition);
  // Takes the defaults of the pair indices from the playing tables, so LoadStrategyTables must
  // have run.
  TakeIndexVariables();
  SetRandomSeed(std::uint32_t(sim.randomSeed));
  PrepareFirstShoe();
  SetHardDoubleTotals();
  ComputeObservedTrueCounts();
}

// The widest rule wins; with no flag set only 11 remains. CorrectRuleFlags must run first, since
// doubleAnyTwo counts here only through hardDoubleAnyTwo.
void SetHardDoubleTotals() {
  sim.hardDoubleTotals.fill(false);
  int lowest = 11;
  if (sim.hardDoubleAnyTwo)
    lowest = 7;
  else if (sim.hardDouble9to11)
    lowest = 9;
  else if (sim.hardDouble10to11)
    lowest = 10;
  for (int total = lowest; total <= 11; ++total) sim.hardDoubleTotals[total] = true;
}

Single TensSameProb(Byte decks, const Range<Byte, 2, 11>& composition) {
  const long tens = long(decks) * composition[10];
  // With a single ten the divisor would be 0. Six decks of 16 tens give 23 / 95, about 0.24.
  if (tens < 2) return 0;
  const long numerator = 4 * long(decks) - 1;
  return Single(Real(numerator) / Real(tens - 1));
}
