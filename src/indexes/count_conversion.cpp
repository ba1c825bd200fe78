#include "indexes/count_conversion.h"

#include <cmath>

namespace {

// Remaining decks in 1/resolution units, as the engine's table of them: cards x (resolution / 52)
// in single precision, rounded with ties to even.
long DeckUnits(long cards, int resolution) {
  const float perCard = float(double(resolution) / 52);
  return RoundCountTiesToEven((long double)cards * (long double)perCard);
}

int ToInteger(const IndexSettings& s, long double x) {
  if (!(x < 30000)) return 30000;
  if (!(x > -30000)) return -30000;
  return int(s.rounding ? RoundCountTiesToEven(x) : TruncateCount(x));
}

}  // namespace

long TruncateCount(long double x) { return long(std::trunc(x)); }

long RoundCountTiesToEven(long double x) {
  const long double f = std::floor(x);
  const long double diff = x - f;
  long n = long(f);
  if (diff > 0.5L || (diff == 0.5L && (n & 1))) ++n;
  return n;
}

CountAt CountOf(const IndexSettings& s, int rc, long unseen) {
  CountAt c;
  if (rc == 0) return c;
  if (s.tcType == 0) {
    c.real = rc;
    c.bin = rc;
    return c;
  }
  long double t;
  if (s.deckResolution > 0) {
    const long units = DeckUnits(unseen, s.deckResolution);
    const float factor = float(double(s.deckResolution) / s.tcType);
    if (units > 0) {
      t = (long double)rc * (long double)factor / (long double)units;
    } else {
      // No deck unit left: the engine takes the running count times twice the resolution.
      const long v = long(rc) * 2 * s.deckResolution;
      c.real = double(v);
      c.bin = int(v);
      return c;
    }
  } else {
    const float factor = float(52.0 / s.tcType);
    t = (long double)rc / (long double)unseen * (long double)factor;
  }
  c.real = double(t);
  c.bin = ToInteger(s, t);
  return c;
}

int DefaultStartCount(const std::array<int, 11>& values, const ExactRules& rules) {
  int sum = 0;
  for (int r = 1; r <= 10; ++r) sum += values[r] * rules.perDeck[r];
  return -sum * rules.decks;
}
