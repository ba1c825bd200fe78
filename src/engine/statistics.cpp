// The statistics counters: clearing them and the small counting steps a round takes.
#include "engine/statistics.h"

#include <array>
#include <cstdint>

#include "core/extensions.h"

namespace {

// The bet of spot 1 this round, the divisor of the spot covariance.
Byte firstSpotBet = 0;

// floor(2^32 / d) + 1 for each bet d = 1..255: floor(n x m / 2^32) = floor(n / d) for every n below
// 2^32 / d (the product exceeds n / d by less than n / 2^32, less than the 1 / d that a fraction of
// n / d lacks of a whole), and is never below floor(n / d).
constexpr std::array<std::uint64_t, 256> MakeReciprocals() {
  std::array<std::uint64_t, 256> m{};
  for (std::uint64_t d = 1; d < 256; ++d) m[d] = (std::uint64_t(1) << 32) / d + 1;
  return m;
}

constexpr std::array<std::uint64_t, 256> kReciprocalOfBet = MakeReciprocals();

template <class Table>
void Zero(Table& table) {
  table = Table{};
}

}  // namespace

void ClearStatistics() {
  // Group 9: the accumulators.
  Zero(sim.betsPlaced);
  Zero(sim.betsPlacedHalf);
  Zero(sim.handsWon);
  Zero(sim.handsPushed);
  Zero(sim.blackjacksPaid);
  Zero(sim.blackjackPushes);
  Zero(sim.insuranceWon);
  Zero(sim.insuranceLost);
  Zero(sim.overWon);
  Zero(sim.overLost);
  Zero(sim.underWon);
  Zero(sim.underLost);
  Zero(sim.softDoubles);
  Zero(sim.hardDoubles);
  Zero(sim.splits);
  Zero(sim.surrenders);
  Zero(sim.roundsAtCount);
  Zero(sim.postDealFreq);
  Zero(sim.handsByPostDeal);
  Zero(sim.resultFractionSum);
  Zero(sim.resultFractionSquareSum);
  Zero(sim.insuranceWonByCount);
  Zero(sim.insuranceLostByCount);
  Zero(sim.overWonBySide);
  Zero(sim.overLostBySide);
  Zero(sim.underWonBySide);
  Zero(sim.underLostBySide);
  Zero(sim.spotCovariance);
  if (sim.resultDist != nullptr)
    for (auto& row : *sim.resultDist) row.fill(0);
  sim.dealerBjTenUp = 0;
  sim.dealerBjAceUp = 0;
  Zero(sim.dealerHitCards);
  Zero(sim.dealerHandSize);
  Zero(sim.dealerFinal);
  sim.spotProduct = 0;

  // Group 10: the results computation.
  sim.roundsObserved = 0;
  sim.roundsWatched = 0;
  sim.averageBet = 0.0L;
  Zero(sim.rowShare);
  Zero(sim.rowShareVar);
  Zero(sim.handMean);
  Zero(sim.handMeanVar);
  Zero(sim.countShare);
  Zero(sim.countShareVar);
  Zero(sim.countAdvantage);
  Zero(sim.countAdvantageVar);
  sim.initialBetAdvantage = 0.0L;
  sim.initialBetAdvantageSe = 0.0L;
  sim.insuranceNet = 0;
  sim.insuranceStake = 0;
  sim.overNet = 0;
  sim.overStake = 0;
  sim.underNet = 0;
  sim.underStake = 0;

  // Shoe and session totals.
  sim.shoesPlayed = 0;
  sim.savedShoesPlayed = 0;
  sim.shoesLeftOnCount = 0;
  sim.sessionResultSum = 0;
  sim.sessionResultHalf = false;
  sim.bankHalf = false;
}

void AddBets(int bets) { sim.betsPlaced[StatRow()][sim.betCount] += bets; }

void AddBetHalves(int halves) {
  const int r = StatRow();
  Counter whole = halves / 2;
  if (halves % 2 != 0) {
    bool& carry = sim.betsPlacedHalf[r][sim.betCount];
    if (carry) {
      carry = false;
      whole += 1;
    } else {
      carry = true;
    }
  }
  sim.betsPlaced[r][sim.betCount] += whole;
}

void CountDealerFinished() {
  sim.dealerHandSize[sim.dealerHits + 2] += 1;
  sim.dealerFinal[sim.dealerUp][sim.dealerTotal] += 1;
}

void CountDealerBlackjack() {
  if (sim.dealerUp == 10)
    sim.dealerBjTenUp += 1;
  else
    sim.dealerBjAceUp += 1;
  sim.dealerHandSize[2] += 1;
}

namespace {

// A result between two half-stake steps: only a blackjack paying A:B of the extensions gives one
// (every other win, loss and side bet is a whole number of half stakes). It is kept exactly, in
// 1/B half stakes, beside the bucket q it was cut down to.
void CountResultFraction(LongInt result, Byte bet, LongInt q, int c) {
  const Counter den = extensionPayoff.den;
  if (den == 0) return;
  const Counter exact = Counter(result) * den / bet, cut = Counter(q) * den;
  sim.resultFractionSum[c] += exact - cut;
  sim.resultFractionSquareSum[c] += exact * exact - cut * cut;
}

}  // namespace

// A multiplication by the bet's reciprocal instead of a division, which would hold the round up for a
// dozen cycles: exact for results below 2^24 in size, and a larger result is held to 21 bets either
// way, since the product is never below the quotient.
int ResultInBets(LongInt result, Byte bet) {
  const std::uint64_t size = result < 0 ? std::uint64_t(-std::int64_t(result)) : std::uint64_t(result);
  std::uint64_t q = (size * kReciprocalOfBet[bet]) >> 32;
  if (q > 21) q = 21;
  return result < 0 ? -int(q) : int(q);
}

LongInt CountSpotResult(int s, Byte bet) {
  const LongInt now = 2 * LongInt(sim.bank) + LongInt(sim.bankHalf);
  const LongInt result = now - sim.handBaseline;
  const int c = sim.betCount;
  if (bet != 0) {
    const int q = ResultInBets(result, bet);
    (*sim.resultDist)[q][c] += 1;
    if (extensionPayoff.den != 0 && result != LongInt(q) * bet && q > -21 && q < 21)
      CountResultFraction(result, bet, q, c);
  }
  if (s == 1) {
    sim.firstSpotResult = result;
    firstSpotBet = bet;
  } else if (s == 2) {
    sim.spotProduct = Counter(result) * Counter(sim.firstSpotResult);
    if (sim.spotProduct != 0 && bet != 0 && firstSpotBet != 0)
      sim.spotCovariance[c] += sim.spotProduct / firstSpotBet / bet;
  }
  sim.handBaseline = now;
  return result;
}
