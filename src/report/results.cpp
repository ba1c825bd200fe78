// ComputeResults: two passes over the tracked counts. The first counts the rounds and the stakes, the
// second forms per row and count the share of rounds, the mean hand result and their variances, and
// from them the advantage by count and the initial-bet advantage. A count with no spots in
// handsByCount has no hands and contributes nothing.
#include "report/results.h"

#include <cmath>

#include "core/extensions.h"
#include "report/report_header.h"

namespace {

// The correlation between two spots of one round is taken as 0.36.
Real SpotCorrelationFactor(int spots) { return 1 + Real(0.36) * (spots - 1); }

// Empty rows and counts lead to zero denominators. Giving 0 for these, and for a quotient that is
// not finite, keeps one empty cell from spoiling the sums it goes into.
Real Ratio0(Real a, Real b) {
  if (b == 0) return 0;
  const Real q = a / b;
  return std::isfinite(q) ? q : 0;
}

// Adds to totals that ComputeResults has set to zero. The average bet is only a sum of stakes at
// this stage; ComputeResults divides it by the rounds played afterwards.
void FirstPass() {
  for (int k = sim.minObs; k <= sim.maxObs; ++k) {
    const int n = sim.handsByCount[k];
    if (n == 0) continue;
    for (int r = kRowLo; r <= kRowHi; ++r) {
      const Counter hands = Hands(r, k);
      // A row with a zero bet holds rounds that were watched without playing. Hands are divided by
      // the spots to give rounds: 300 hands on 2 spots are 150 rounds.
      if (sim.betUnits[r][k] == 0) sim.roundsWatched += hands / n;
      sim.averageBet += Real(Counter(sim.betUnits[r][k]) * hands);
    }
    sim.roundsObserved += HandsAtCount(k) / n;
  }
}

// The money won at row r and count k, in base bets.
Real RowNet(int r, int k) {
  const Real insuranceHalves = sim.insuranceHalves, overUnderHalves = sim.overUnderHalves;
  const Counter insured = sim.insuranceWon[r][k] + sim.insuranceLost[r][k];
  const Counter overUnder = sim.overWon[r][k] + sim.overLost[r][k] + sim.underWon[r][k] + sim.underLost[r][k];
  // What remains after the paid, won and pushed bets still includes side-bet stakes and
  // surrendered hands, which mainLosses takes out. With 100 bets, 5 blackjacks paid, 40 won, 8
  // pushed and 1 blackjack push, 46 remain. Four insurance bets of one half and 2 surrenders leave
  // 42 main losses.
  const Counter losses = sim.betsPlaced[r][k] - sim.blackjacksPaid[r][k] - sim.handsWon[r][k] -
                         sim.handsPushed[r][k] - sim.blackjackPushes[r][k];
  const Real mainLosses = std::trunc(Real(losses) - insuranceHalves * Real(insured) / 2 -
                                     overUnderHalves * Real(overUnder) / 2 - Real(sim.surrenders[r][k]) + 0.5L);
  // A won insurance bet pays two to one, so a stake of one half brings a whole bet and a lost one
  // costs the half. Over and under bets pay even money. A surrender costs half a bet.
  return Real(sim.handsWon[r][k]) + Real(BlackjackPayoffRatio()) * Real(sim.blackjacksPaid[r][k]) -
         Real(sim.surrenders[r][k]) / 2 - mainLosses + insuranceHalves * Real(sim.insuranceWon[r][k]) -
         insuranceHalves * Real(sim.insuranceLost[r][k]) / 2 +
         overUnderHalves *
             Real(sim.overWon[r][k] + sim.underWon[r][k] - sim.overLost[r][k] - sim.underLost[r][k]) / 2;
}

// Sum over the result distribution at k of the squared deviations from mean, in base bets. The
// parts of results that fell between two half-stake steps (a blackjack paying 6:5) are added back:
// for a result v cut down to the bucket j, both in half stakes, (v/2 - mean)^2 - (j/2 - mean)^2 =
// (v^2 - j^2)/4 - mean x (v - j).
Real ResultSpread(int k, Real mean) {
  Real sum = 0;
  // The results are counted in steps of half a base bet, so the range runs from -10.5 to 10.5
  // bets.
  for (int j = -21; j <= 21; ++j) {
    const Real d = Real(j) / 2 - mean;
    sum += Real((*sim.resultDist)[j][k]) * d * d;
  }
  // For a 6:5 blackjack v = 12/5 and j = 2, so v - j = 2/5 and v^2 - j^2 = 44/25. The stored sums
  // hold such numerators, here 2 and 44, which is why one is divided by the denominator and the
  // other by its square.
  const Real den = extensionPayoff.den;
  if (den != 0)
    sum += Real(sim.resultFractionSquareSum[k]) / (4 * den * den) - mean * Real(sim.resultFractionSum[k]) / den;
  return sum;
}

// Needs roundsPlayed above zero and averageBet already turned into an average per round. The
// advantage and its variance are summed over every row and count, while the figures by count are
// finished at the end of each turn of the loop.
void SecondPass(Real roundsPlayed, Real& varianceSum) {
  for (int k = sim.minObs; k <= sim.maxObs; ++k) {
    const int n = sim.handsByCount[k];
    const Counter handsAtCount = HandsAtCount(k);
    // Spots of one round share the dealer's hand and do not vary independently: two spots raise
    // the variance by 1.36 and three by 1.72.
    const Real f = SpotCorrelationFactor(n);
    Real countAdvantage = sim.countAdvantage[k];
    Real countAdvantageVar = sim.countAdvantageVar[k];
    for (int r = kRowLo; r <= kRowHi; ++r) {
      const Counter hands = Hands(r, k);
      const Counter b = sim.betUnits[r][k];
      if (sim.betsPlaced[r][k] != 0 && n != 0) {
        // Rows with a zero bet get no share, because the rounds only watched are not part of
        // roundsPlayed.
        const Real rowShare = b > 0 ? Real(hands / n) / roundsPlayed : 0;
        const Real rowShareVar = rowShare * (1 - rowShare) / roundsPlayed;
        const Real handMean = Ratio0(RowNet(r, k), Real(hands));
        // The spread divided by the hands at this count is the variance of one result; dividing
        // again by the row's hands gives the variance of the row's mean. The distribution is kept
        // by count only, so all rows of a count draw on the same one.
        const Real handMeanVar =
            Ratio0(Ratio0(ResultSpread(k, handMean), Real(handsAtCount)), Real(hands));
        sim.rowShare[r][k] = rowShare;
        sim.rowShareVar[r][k] = rowShareVar;
        sim.handMean[r][k] = handMean;
        sim.handMeanVar[r][k] = handMeanVar;
        // Weighs a row by its whole initial stake in a round against the average one: a bet of 4
        // on 2 spots with an average bet of 5 weighs 1.6.
        const Real weight = Ratio0(Real(b * n), sim.averageBet);
        sim.initialBetAdvantage += rowShare * handMean * weight;
        // This is the variance of a product of two independent estimates, the row's share and its
        // mean result: both variances multiplied, plus each variance times the square of the
        // other's mean. The spot factor applies only to the variance of the result.
        varianceSum += weight * weight *
                       (rowShareVar * handMeanVar * f + rowShare * rowShare * handMeanVar * f +
                        handMean * handMean * rowShareVar);
      }
      const Real stake = Real(hands * b);
      countAdvantage += sim.handMean[r][k] * stake;
      countAdvantageVar += stake * stake * sim.handMeanVar[r][k];
    }
    Real countShare = 0;
    for (int r = kRowLo; r <= kRowHi; ++r) countShare += sim.rowShare[r][k];
    sim.countShare[k] = Single(countShare);
    // The share is read back after Single has narrowed it, so the variance agrees with the share
    // that is stored.
    const Real share = sim.countShare[k];
    sim.countShareVar[k] = Single(share * (1 - share) / roundsPlayed);
    Counter stake = 0;
    for (int r = kRowLo; r <= kRowHi; ++r) stake += Hands(r, k) * Counter(sim.betUnits[r][k]);
    if (stake != 0) {
      countAdvantage = countAdvantage / Real(stake);
      // A variance goes with the square of the stake, so it is divided twice where the advantage
      // is divided once. With no stake at the count both divisions are skipped.
      countAdvantageVar = countAdvantageVar / Real(stake) / Real(stake);
    }
    sim.countAdvantage[k] = Single(countAdvantage);
    sim.countAdvantageVar[k] = Single(countAdvantageVar);
  }
}

}  // namespace

// The order is fixed: FirstPass supplies the rounds and the stakes, the average bet is formed from
// them, and SecondPass then uses it for its weights. The figures by count are cleared over the
// whole table because the passes visit only minObs to maxObs.
void ComputeResults() {
  sim.averageBet = 0;
  sim.initialBetAdvantage = 0;
  sim.roundsObserved = 0;
  sim.roundsWatched = 0;
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    sim.countAdvantage[k] = 0;
    sim.countAdvantageVar[k] = 0;
  }
  FirstPass();
  const Counter roundsPlayed = RoundsPlayed();
  if (roundsPlayed <= 0) return;
  sim.averageBet = sim.averageBet / Real(roundsPlayed);
  Real varianceSum = 0;
  SecondPass(Real(roundsPlayed), varianceSum);
  sim.initialBetAdvantageSe = varianceSum > 0 ? std::sqrt(varianceSum) : 0;
  ComputeSideBetTotals();
}

// Clears its own totals first, so it can be called again at any time. Insurance is reckoned in its
// own stake: with 10 won and 25 lost at a bet of 2, the net is (20 - 25) x 2 = -10 on a stake of
// 70.
void ComputeSideBetTotals() {
  sim.insuranceNet = sim.insuranceStake = 0;
  sim.overNet = sim.overStake = sim.underNet = sim.underStake = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) {
    for (int k = sim.minObs; k <= sim.maxObs; ++k) {
      const Counter b = sim.betUnits[r][k];
      sim.insuranceNet += (2 * sim.insuranceWon[r][k] - sim.insuranceLost[r][k]) * b;
      sim.insuranceStake += (sim.insuranceWon[r][k] + sim.insuranceLost[r][k]) * b;
      sim.overNet += (sim.overWon[r][k] - sim.overLost[r][k]) * b;
      sim.overStake += (sim.overWon[r][k] + sim.overLost[r][k]) * b;
      sim.underNet += (sim.underWon[r][k] - sim.underLost[r][k]) * b;
      sim.underStake += (sim.underWon[r][k] + sim.underLost[r][k]) * b;
    }
  }
}

// Both kinds of side bet are added in halves before the division by 2, so odd halves can pair up:
// 3 halves of insurance and 1 of over/under make 2 whole bets. A half left over at the end is
// dropped.
Counter SideStake(int r, int k) {
  return ((sim.insuranceWon[r][k] + sim.insuranceLost[r][k]) * sim.insuranceHalves +
          (sim.overWon[r][k] + sim.overLost[r][k] + sim.underWon[r][k] + sim.underLost[r][k]) *
              sim.overUnderHalves) /
         2;
}

// betsPlaced also counts the extra bets of splits and doubles and the side stakes. Of 120 bets
// with 5 splits, 8 hard doubles, 2 soft doubles and a side stake of 1, 104 are initial hands.
Counter Hands(int r, int k) {
  return sim.betsPlaced[r][k] - sim.splits[r][k] - sim.hardDoubles[r][k] - sim.softDoubles[r][k] -
         SideStake(r, k);
}

Counter HandsAtCount(int k) {
  Counter sum = 0;
  for (int r = kRowLo; r <= kRowHi; ++r) sum += Hands(r, k);
  return sum;
}

Counter RowRounds(int r, int k) {
  const int n = sim.handsByCount[k];
  return n == 0 ? 0 : Hands(r, k) / n;
}

Counter RoundsPlayed() { return sim.roundsObserved - sim.roundsWatched; }

Counter RoundsDealt() {
  Counter sum = 0;
  for (int k = kMinCount; k <= kMaxCount; ++k) sum += sim.roundsAtCount[k];
  return sum;
}

Real TrueCountShare(int k) { return 100 * Ratio0(Real(sim.roundsAtCount[k]), Real(RoundsDealt())); }

// The flag carries the half bet that the whole-number counter can't hold: 7 with the flag set is
// 7.5 bets.
Real Wagered(int r, int k) { return Real(sim.betsPlaced[r][k]) + (sim.betsPlacedHalf[r][k] ? 0.5L : 0); }

OverallTotals SumOverallTotals() {
  OverallTotals t;
  for (int k = sim.minObs; k <= sim.maxObs; ++k) {
    for (int r = kRowLo; r <= kRowHi; ++r) {
      t.splits += sim.splits[r][k];
      t.surrenders += sim.surrenders[r][k];
      t.softDoubles += sim.softDoubles[r][k];
      t.hardDoubles += sim.hardDoubles[r][k];
      t.blackjacks += sim.blackjacksPaid[r][k] + sim.blackjackPushes[r][k];
      t.pushes += sim.handsPushed[r][k];
      const Counter insured = sim.insuranceWon[r][k] + sim.insuranceLost[r][k];
      t.insured += insured;
      const Counter over = sim.overWon[r][k] + sim.overLost[r][k];
      const Counter under = sim.underWon[r][k] + sim.underLost[r][k];
      if (sim.overUnderOn) {
        t.over += over;
        t.under += under;
      }
      // The same subtraction as in Hands, but on fractions: 3 insurance bets of one half take off
      // 1.5 here, where SideStake would take off 1. Over and under stakes are taken off even when
      // their own totals are not being summed.
      t.hands += Wagered(r, k) - Real(sim.splits[r][k] + sim.hardDoubles[r][k] + sim.softDoubles[r][k]) -
                 Real(sim.insuranceHalves) * Real(insured) / 2 - Real(sim.overUnderHalves) * Real(over + under) / 2;
    }
  }
  t.withSplits = t.hands + Real(t.splits);
  return t;
}
