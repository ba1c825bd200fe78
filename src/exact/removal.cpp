/*
 * Measures how the house edge, the insurance bet and the gains of a list of playing decisions
 * shift when one card of a rank leaves the shoe, then condenses those shifts into three figures
 * for a set of card values. ComputeRemovalEffects analyses the full shoe, draws the list of
 * decisions from it, and repeats the analysis for each rank present. ComputeSystemFigures takes
 * that result, made under the same rules, and does only statistics on it. Arrays by rank have 11
 * places, and index 0 is not used.
 */
#include "exact/removal.h"

#include <cmath>
#include <memory>

namespace {

constexpr int kAce = 1, kTen = 10;

// Weighted correlation of two rank vectors, the ranks weighted by w.
double Correlation(const std::array<double, 11>& a, const std::array<double, 11>& b,
                   const std::array<int, 11>& w) {
  double sw = 0, ma = 0, mb = 0;
  for (int r = 1; r <= 10; ++r) {
    sw += w[r];
    ma += w[r] * a[r];
    mb += w[r] * b[r];
  }
  // Without any weight there is no mean; 0 avoids the division.
  if (sw <= 0) return 0;
  ma /= sw;
  mb /= sw;
  double sab = 0, saa = 0, sbb = 0;
  for (int r = 1; r <= 10; ++r) {
    sab += w[r] * (a[r] - ma) * (b[r] - mb);
    saa += w[r] * (a[r] - ma) * (a[r] - ma);
    sbb += w[r] * (b[r] - mb) * (b[r] - mb);
  }
  // A vector with no spread, such as card values that are all 0, counts as uncorrelated.
  if (saa <= 0 || sbb <= 0) return 0;
  return sab / std::sqrt(saa * sbb);
}

// The value of insuring (2 to 1) against an ace up, from a shoe.
double InsuranceValue(const Shoe& s) { return 3 * s.Prob(kTen) - 1; }

// Gain of one play over another on a hand: values of the hands of a kind, weighted.
struct DecisionSpec {
  std::string name;
  int up;
  // Ranks of the two-card hands the decision covers; Gain averages over them.
  std::vector<std::pair<int, int>> hands;
  int play;   // 0 stand, 1 hit, 2 double, 3 split, 4 surrender
  // The play set against it, in the same codes.
  int other;
};

// Reads the codes of DecisionSpec::play; a code outside 0 to 3 gives the surrender value.
double ValueOf(const HandValues& v, int what) {
  switch (what) {
    case 0: return v.stand;
    case 1: return v.hit;
    case 2: return v.doubled;
    case 3: return v.split;
    default: return v.surrender;
  }
}

std::string UpName(int up) { return up == kAce ? "A" : up == kTen ? "T" : std::to_string(up); }

// The main decisions: hard 12..17 stand or hit, hard 8..11 double or hit, soft 13..19 double,
// the pairs split or not, and hard 14..16 surrender where the rules allow it; each against every
// up card, set against the play the basic strategy makes.
std::vector<DecisionSpec> MainDecisions(Analyzer& a, const ExactRules& rules) {
  std::vector<DecisionSpec> list;
  // Lists hands of two different ranks without an ace: 12 gives 2,10 3,9 4,8 and 5,7. The totals
  // asked for below, 8 to 17, each have at least one, so h[0] exists.
  auto nonPairs = [](int t) {
    std::vector<std::pair<int, int>> h;
    for (int x = 2; x <= 10; ++x)
      for (int y = x + 1; y <= 10; ++y)
        if (x + y == t) h.push_back({x, y});
    return h;
  };
  auto basicOf = [&](int c1, int c2, int up) {
    switch (a.Play(c1, c2, up)) {
      case Action::kStand: return 0;
      case Action::kHit: return 1;
      case Action::kDouble: return 2;
      case Action::kSplit: return 3;
      default: return 4;
    }
  };
  for (int up = 1; up <= 10; ++up) {
    for (int t = 12; t <= 17; ++t) {
      const auto h = nonPairs(t);
      // The play of the first hand, 2,10 for a 12, stands for the whole total.
      const int b = basicOf(h[0].first, h[0].second, up);
      // The entry swaps stand (0) and hit (1) through 1 - b, so other plays are passed over.
      if (b > 1) continue;
      list.push_back({std::to_string(t) + " v " + UpName(up) + (b == 0 ? " hit" : " stand"), up, h, b, 1 - b});
    }
    for (int t = 8; t <= 11; ++t) {
      if (!rules.hardDouble[t]) continue;
      const auto h = nonPairs(t);
      const int b = basicOf(h[0].first, h[0].second, up);
      if (b != 1 && b != 2) continue;
      list.push_back({std::to_string(t) + " v " + UpName(up) + (b == 2 ? " no double" : " double"), up, h,
                      b, b == 2 ? 1 : 2});
    }
    if (rules.softDouble && up >= 2 && up <= 8) {
      for (int x = 2; x <= 8; ++x) {
        const int b = basicOf(kAce, x, up);
        if (b == 2) {
          // The alternative to doubling is to stand on A,7 and A,8 and to hit below them.
          list.push_back({"A," + std::to_string(x) + " v " + UpName(up) + " no double", up, {{kAce, x}}, 2,
                          (x >= 7) ? 0 : 1});
        } else {
          list.push_back({"A," + std::to_string(x) + " v " + UpName(up) + " double", up, {{kAce, x}}, b, 2});
        }
      }
    }
    for (int c = 2; c <= 10; ++c) {
      const int b = basicOf(c, c, up);
      // A pair whose basic play is double or surrender gets no entry.
      if (b == 3) {
        // Unsplit nines and tens stand on 18 and 20; the other pairs are compared with hitting.
        const int alt = c == kTen || c == 9 ? 0 : 1;
        list.push_back({std::to_string(c) + "," + std::to_string(c) + " v " + UpName(up) + " no split", up,
                        {{c, c}}, 3, alt});
      } else if (b <= 1) {
        list.push_back({std::to_string(c) + "," + std::to_string(c) + " v " + UpName(up) + " split", up,
                        {{c, c}}, b, 3});
      }
    }
    if (SurrenderAgainst(rules, up) != SurrenderKind::kNone) {
      for (int t = 14; t <= 16; ++t) {
        const auto h = nonPairs(t);
        const int b = basicOf(h[0].first, h[0].second, up);
        list.push_back({std::to_string(t) + " v " + UpName(up) + (b == 4 ? " no surrender" : " surrender"), up, h,
                        b, b == 4 ? 1 : 4});
      }
    }
  }
  return list;
}

// Averages the gain of d.other over d.play, each hand weighted by its starting chance. Chances
// 0.01 and 0.03 with gains 0.1 and -0.1 give (0.001 - 0.003) / 0.04 = -0.05. weight may be null
// when the summed chance is not wanted.
double Gain(Analyzer& a, const DecisionSpec& d, double* weight) {
  double sum = 0, w = 0;
  for (auto [c1, c2] : d.hands) {
    const double p = a.StartProb(c1, c2, d.up);
    const HandValues v = a.Values(c1, c2, d.up);
    sum += p * (ValueOf(v, d.other) - ValueOf(v, d.play));
    w += p;
  }
  if (weight) *weight = w;
  return w > 0 ? sum / w : 0;
}

// Expected gain of switching when a normal gain of mean m and deviation s is positive.
double SwitchGain(double m, double s) {
  // Without spread the gain is known beforehand and is taken only when positive.
  if (s <= 0) return m > 0 ? m : 0;
  const double z = m / s;
  const double pdf = std::exp(-0.5 * z * z) / std::sqrt(2 * M_PI);
  const double cdf = 0.5 * std::erfc(-z / std::sqrt(2.0));
  // The mean of the larger of 0 and a normal variable. With m = -0.1 and s = 0.1, z is -1 and the
  // result is 0.0242 - 0.0159 = 0.0083, so a play that loses on average still has some worth.
  return s * pdf + m * cdf;
}

}  // namespace

RemovalEffects ComputeRemovalEffects(const ExactRules& rules) {
  RemovalEffects out;
  const DealerTable dealer(rules.hitSoft17);
  const Shoe full = FullShoe(rules);
  Analyzer base(rules, dealer, full);
  base.ChooseStrategy();
  out.edge = base.Edge().edge;
  const std::vector<DecisionSpec> specs = MainDecisions(base, rules);
  // Index i means the same decision in specs and out.decisions; the loop over ranks relies on it.
  out.decisions.resize(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    out.decisions[i].name = specs[i].name;
    out.decisions[i].mean = Gain(base, specs[i], &out.decisions[i].weight);
    out.decisions[i].weight *= 1;  // chance of the hand and up card
  }
  Shoe insuranceShoe = full;
  // Insurance is offered with an ace up, so that ace has left the shoe. With 16 tens among the
  // other 51 cards the value is 3 * 16 / 51 - 1 = -0.059.
  insuranceShoe.Remove(kAce);
  const double insurance0 = InsuranceValue(insuranceShoe);
  for (int r = 1; r <= 10; ++r) {
    // A rank the shoe does not hold keeps effects of 0.
    if (full.count[r] == 0) continue;
    Shoe s = full;
    s.Remove(r);
    Analyzer a(rules, dealer, s);
    a.ChooseStrategy();
    // Read before SetStrategy below, while the strategy chosen for the reduced shoe still applies.
    // A positive effect means the house gains.
    out.effect[r] = a.Edge().edge - out.edge;
    Shoe ins = s;
    // When r is the ace, this takes out a second one.
    ins.Remove(kAce);
    out.insurance[r] = InsuranceValue(ins) - insurance0;
    a.SetStrategy(base.Strategy());  // the decisions are measured against the full shoe's play
    for (size_t i = 0; i < specs.size(); ++i) out.decisions[i].effect[r] = Gain(a, specs[i], nullptr) - out.decisions[i].mean;
  }
  return out;
}

SystemFigures ComputeSystemFigures(const RemovalEffects& eor, const ExactRules& rules,
                                   const std::array<int, 11>& values) {
  SystemFigures f;
  std::array<double, 11> v{}, player{};
  for (int r = 1; r <= 10; ++r) {
    v[r] = values[r];
    // The effects are changes of the house edge, so the sign is turned to give the player's side.
    player[r] = -eor.effect[r];
  }
  f.bettingCorrelation = Correlation(v, player, rules.perDeck);
  f.insuranceCorrelation = Correlation(v, eor.insurance, rules.perDeck);
  // Deviation of a decision's gain half way through the shoe: half the cards gone.
  const Shoe full = FullShoe(rules);
  const double n = full.total, k = n / 2;
  // Variance factor for k cards drawn from n without replacement; 26 of 52 give 676 / 51 = 13.25.
  const double depth = k * (n - k) / (n - 1);
  double caught = 0, perfect = 0;
  for (const auto& d : eor.decisions) {
    double mean = 0, sq = 0, w = 0;
    for (int r = 1; r <= 10; ++r) {
      w += rules.perDeck[r];
      mean += rules.perDeck[r] * d.effect[r];
    }
    mean /= w;
    for (int r = 1; r <= 10; ++r) sq += rules.perDeck[r] * (d.effect[r] - mean) * (d.effect[r] - mean);
    // sq / w is the variance of the effect of one card, and depth scales it to all the cards gone.
    const double sigma = std::sqrt(depth * sq / w);
    // A count that moves against the gain tells as much as one that moves with it, so the sign is
    // dropped.
    const double rho = std::fabs(Correlation(v, d.effect, rules.perDeck));
    perfect += d.weight * SwitchGain(d.mean, sigma);
    // The count sees only the part rho of the spread. For a decision of mean 0 the share caught is
    // then rho itself.
    caught += d.weight * SwitchGain(d.mean, rho * sigma);
  }
  f.playingEfficiency = perfect > 0 ? caught / perfect : 0;
  return f;
}
