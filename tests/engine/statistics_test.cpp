#include "engine/statistics.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr LongInt kLeast = std::numeric_limits<LongInt>::min();
constexpr LongInt kMost = std::numeric_limits<LongInt>::max();

// The result in bets as the plain division gives it: truncated toward zero, held to -21..21.
int ByDivision(LongInt result, Byte bet) {
  long long q = static_cast<long long>(result) / bet;
  if (q > 21) q = 21;
  if (q < -21) q = -21;
  return int(q);
}

}  // namespace

// The result distribution's division by the bet, done by a reciprocal, against the division: every
// bet with the results of a few thousand half sub-units either way, large results and the extremes.
TEST(ResultInBets, IsTheClampedQuotientOfTheDivision) {
  for (int bet = 1; bet <= 255; ++bet) {
    for (LongInt result = -6000; result <= 6000; ++result)
      ASSERT_EQ(ResultInBets(result, Byte(bet)), ByDivision(result, Byte(bet))) << result << " / " << bet;
    for (LongInt result : {kLeast, kLeast + 1, -16777216, -65536 * 3 - 1, 65535, 65536 * 3 + 7, 16777215,
                           16777216, kMost - 1, kMost})
      ASSERT_EQ(ResultInBets(result, Byte(bet)), ByDivision(result, Byte(bet))) << result << " / " << bet;
    for (LongInt k = -22; k <= 22; ++k)  // whole numbers of bets and one half sub-unit either side
      for (LongInt off = -1; off <= 1; ++off)
        ASSERT_EQ(ResultInBets(k * bet + off, Byte(bet)), ByDivision(k * bet + off, Byte(bet))) << k << " " << bet;
  }
}
