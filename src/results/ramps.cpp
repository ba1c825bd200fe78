// DI-optimal whole bets within a spread. DI = sum A b / sqrt(sum W b^2) with, at each count, A =
// share x spots x advantage and W = share x spots x variance x (1 + (spots - 1) x correlation).
// Where the win is positive its upper level sets are convex cones, so the continuous optimum is
// b = k x A / W held within the spread for one scale k; the whole ramps along that line, rounded,
// are weighed and the best of them settled by a local search.
#include "results/ramps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();

// The terms of one count, and whether the search may change its bet.
struct Term {
  double a = 0, w = 0;
  bool free = false;
};

struct Sums {
  double s = 0, q = 0;
};

double Value(const Sums& sums) { return sums.q > 0 ? sums.s / std::sqrt(sums.q) : kNone; }

bool Better(double candidate, double current) {
  if (!(candidate > current)) return false;
  return std::isinf(current) || candidate - current > 1e-12 * std::fabs(current);
}

// Of two ramps the one of higher DI; of two of the same DI (one a multiple of the other) the one
// that wins more, since it uses more of the spread.
bool Beats(const Sums& candidate, const Sums& current) {
  const double c = Value(candidate), v = Value(current);
  if (Better(c, v)) return true;
  return !Better(v, c) && !std::isinf(c) && candidate.s > current.s * (1 + 1e-12) + 1e-300;
}

std::vector<Term> TermsOf(const std::vector<CountFigures>& counts, std::optional<int> wongOutBelow) {
  std::vector<Term> terms;
  terms.reserve(counts.size());
  for (const CountFigures& c : counts) {
    Term t;
    t.free = c.hasData && !(wongOutBelow && c.index < *wongOutBelow);
    if (c.hasData) {
      t.a = c.shareDealt * c.spots * c.advantage;
      t.w = c.shareDealt * c.spots * c.variance * (1 + (c.spots - 1) * c.correlation);
    }
    terms.push_back(t);
  }
  return terms;
}

template <typename Bet>
Sums SumsOf(const std::vector<Term>& terms, const std::vector<Bet>& bets) {
  Sums sums;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    sums.s += terms[i].a * double(bets[i]);
    sums.q += terms[i].w * double(bets[i]) * double(bets[i]);
  }
  return sums;
}

// The whole ramps along the scale k: round(k x A / W) held within lo..hi where A > 0, lo
// elsewhere. DI does not change with the scale of a ramp, so the best whole ramp lies near this
// line; as k grows each bet steps up by one where k x A / W passes a half, and every ramp met is
// weighed. The best few (at most keep) are returned, the best first.
std::vector<std::vector<int>> RoundedAlongTheScale(const std::vector<Term>& terms, const std::vector<int>& fixed,
                                                   int lo, int hi, std::size_t keep) {
  struct Step {
    double k;
    std::size_t count;
  };
  std::vector<Step> steps;
  std::vector<int> bets = fixed;
  // Beyond this many steps the line is followed in coarser strides (every bet still reaches hi).
  constexpr std::size_t kMaxSteps = 400000;
  std::size_t rising = 0;
  for (const Term& t : terms) rising += t.free && t.a > 0 ? 1 : 0;
  const long span = hi - lo;
  const long stride = rising == 0 ? 1 : std::max(1L, long(double(rising) * double(span) / kMaxSteps));
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Term& t = terms[i];
    if (!t.free) continue;
    bets[i] = t.a > 0 && t.w <= 0 ? hi : lo;
    if (!(t.a > 0 && t.w > 0)) continue;
    for (long j = lo; j < hi; j += stride) steps.push_back({(double(j) + 0.5) * t.w / t.a, i});
  }
  std::sort(steps.begin(), steps.end(), [](const Step& x, const Step& y) { return x.k < y.k; });
  Sums sums = SumsOf(terms, bets);
  std::vector<std::pair<Sums, std::vector<int>>> best = {{sums, bets}};
  for (std::size_t s = 0; s < steps.size(); ++s) {
    const std::size_t i = steps[s].count;
    const long next = std::min<long>(hi, bets[i] + stride);
    sums.s += terms[i].a * double(next - bets[i]);
    sums.q += terms[i].w * (double(next) * next - double(bets[i]) * bets[i]);
    bets[i] = int(next);
    if (s + 1 < steps.size() && steps[s + 1].k == steps[s].k) continue;
    if (best.size() < keep || Beats(sums, best.back().first)) {
      if (best.size() == keep) best.pop_back();
      best.emplace_back(sums, bets);
      std::stable_sort(best.begin(), best.end(), [](const auto& x, const auto& y) { return Beats(x.first, y.first); });
    }
  }
  std::vector<std::vector<int>> ramps;
  for (auto& entry : best) ramps.push_back(std::move(entry.second));
  return ramps;
}

// One pass of single steps: each free bet moved to its best whole value with the others held. DI
// along one bet b is (S + A b) / sqrt(Q + W b^2), whose slope has the sign of A Q - S W b: its
// best whole value is a bound or next to b = A Q / (S W).
bool SingleSteps(const std::vector<Term>& terms, int lo, int hi, std::vector<int>& bets) {
  bool moved = false;
  Sums sums = SumsOf(terms, bets);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Term& t = terms[i];
    if (!t.free) continue;
    const Sums rest{sums.s - t.a * bets[i], sums.q - t.w * double(bets[i]) * bets[i]};
    std::vector<long> tries = {lo, hi};
    if (t.w > 0 && rest.s != 0) {
      const double turn = t.a * rest.q / (rest.s * t.w);
      if (std::isfinite(turn) && turn > lo && turn < hi) {
        tries.push_back(long(std::floor(turn)));
        tries.push_back(long(std::ceil(turn)));
      }
    }
    long best = bets[i];
    double bestValue = Value(sums);
    for (const long b : tries) {
      const double value = Value({rest.s + t.a * b, rest.q + t.w * double(b) * b});
      if (Better(value, bestValue)) {
        bestValue = value;
        best = b;
      }
    }
    if (best != bets[i]) {
      bets[i] = int(best);
      sums = {rest.s + t.a * best, rest.q + t.w * double(best) * best};
      moved = true;
    }
  }
  return moved;
}

// One pass of paired steps: two free bets moved by one unit each, together, where that gains.
bool PairedSteps(const std::vector<Term>& terms, int lo, int hi, std::vector<int>& bets) {
  bool moved = false;
  Sums sums = SumsOf(terms, bets);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    if (!terms[i].free) continue;
    for (std::size_t j = i + 1; j < terms.size(); ++j) {
      if (!terms[j].free) continue;
      for (const int di : {-1, 1})
        for (const int dj : {-1, 1}) {
          const long bi = bets[i] + di, bj = bets[j] + dj;
          if (bi < lo || bi > hi || bj < lo || bj > hi) continue;
          const Sums next{sums.s + terms[i].a * di + terms[j].a * dj,
                          sums.q + terms[i].w * (double(bi) * bi - double(bets[i]) * bets[i]) +
                              terms[j].w * (double(bj) * bj - double(bets[j]) * bets[j])};
          if (Better(Value(next), Value(sums))) {
            bets[i] = int(bi);
            bets[j] = int(bj);
            sums = SumsOf(terms, bets);
            moved = true;
          }
        }
    }
  }
  return moved;
}

std::vector<int> Search(const std::vector<Term>& terms, int lo, int hi, std::vector<int> bets) {
  for (int round = 0; round < 1000; ++round) {
    while (SingleSteps(terms, lo, hi, bets) && ++round < 1000) {
    }
    if (!PairedSteps(terms, lo, hi, bets)) break;
  }
  return bets;
}

// A start held to the spread and whole, the bets the search may not change set to theirs.
std::vector<int> WholeStart(const std::vector<Term>& terms, const std::vector<double>& start,
                            const std::vector<int>& fixed, int lo, int hi) {
  std::vector<int> bets = fixed;
  for (std::size_t i = 0; i < terms.size(); ++i)
    if (terms[i].free) {
      const double b = i < start.size() && std::isfinite(start[i]) ? start[i] : lo;
      bets[i] = int(std::lround(std::clamp(b, double(lo), double(hi))));
    }
  return bets;
}

}  // namespace

std::optional<double> RampDi(const std::vector<CountFigures>& counts, const std::vector<double>& bets) {
  const RampFigures f = EvaluateRamp(counts, bets);
  if (!(f.sdPerRound > 0)) return std::nullopt;
  return 1000 * f.winPerRound / f.sdPerRound;
}

std::vector<int> ScoreOptimalRamp(const std::vector<CountFigures>& figuresByCount, int minBet, int maxBet,
                                  std::optional<int> wongOutBelow, const std::vector<std::vector<double>>& starts) {
  const int lo = std::max(0, minBet), hi = std::max(lo, maxBet);
  const std::vector<Term> terms = TermsOf(figuresByCount, wongOutBelow);
  std::vector<int> fixed(terms.size(), lo);
  for (std::size_t i = 0; i < terms.size(); ++i)
    if (wongOutBelow && figuresByCount[i].index < *wongOutBelow) fixed[i] = 0;
  std::vector<std::vector<int>> tries = RoundedAlongTheScale(terms, fixed, lo, hi, 8);
  for (const std::vector<double>& start : starts) tries.push_back(WholeStart(terms, start, fixed, lo, hi));
  std::vector<int> best = fixed;
  Sums bestSums{0, 0};
  for (const std::vector<int>& start : tries) {
    std::vector<int> bets = Search(terms, lo, hi, start);
    const Sums sums = SumsOf(terms, bets);
    if (Beats(sums, bestSums)) {
      bestSums = sums;
      best = std::move(bets);
    }
  }
  return best;
}
