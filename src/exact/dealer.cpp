/*
 * Splits the dealer's odds into a part that does not depend on the shoe and a part that does. The
 * constructor walks the draws for each up card and stores the merged results as groups, their rank
 * counts in one flat array. Probs then only evaluates those groups against the shoe it is given,
 * without walking again.
 */
#include "exact/dealer.h"

#include <map>
#include <utility>

namespace {

struct Enumeration {
  bool hitSoft17;
  std::array<int, 11> drawn{};
  std::map<std::pair<std::uint64_t, int>, double> groups;

  // Packs the drawn counts at four bits a rank, so a count must stay below 16; two aces and a six
  // give 0x100002.
  std::uint64_t Key() const {
    std::uint64_t key = 0;
    for (int r = 1; r <= 10; ++r) key |= std::uint64_t(drawn[r]) << (4 * (r - 1));
    return key;
  }

  // hard: total with aces as 1; cards: cards held including the up card.
  void Walk(int hard, bool ace, int cards) {
    if (cards >= 2) {
      const bool soft = ace && hard + 10 <= 21;
      const int total = soft ? hard + 10 : hard;
      int outcome = -1;
      if (total > 21) {
        outcome = kDealerBust;
      } else if (cards == 2 && total == 21) {
        outcome = kDealerBlackjack;
      } else if (total >= 17 && !(hitSoft17 && soft && total == 17)) {
        outcome = total - 17;
      }
      if (outcome >= 0) {
        // Each finished path adds one ordering: with a ten up, 2 then 5 and 5 then 2 both end on
        // 17, so their group holds 2.
        groups[{Key(), outcome}] += 1.0;
        return;
      }
    }
    for (int r = 1; r <= 10; ++r) {
      ++drawn[r];
      Walk(hard + r, ace || r == 1, cards + 1);
      --drawn[r];
    }
  }
};

}  // namespace

DealerTable::DealerTable(bool hitSoft17) {
  for (int up = 1; up <= 10; ++up) {
    Enumeration e{hitSoft17, {}, {}};
    e.Walk(up, up == 1, 1);
    for (const auto& [key, orderings] : e.groups) {
      Group g{};
      g.termBegin = std::uint32_t(terms_.size());
      int cards = 0;
      for (int r = 1; r <= 10; ++r) {
        const int m = int((key.first >> (4 * (r - 1))) & 15);
        if (m == 0) continue;
        terms_.push_back(std::uint8_t(r));
        terms_.push_back(std::uint8_t(m));
        ++g.terms;
        cards += m;
      }
      g.cards = std::uint8_t(cards);
      g.outcome = std::uint8_t(key.second);
      g.orderings = orderings;
      if (cards > maxCards_) maxCards_ = cards;
      groups_[up].push_back(g);
    }
  }
}

DealerProbs DealerTable::Probs(const Shoe& shoe, int up) const {
  constexpr int kMax = 16;
  double fall[11][kMax + 1];
  double inverse[kMax + 1];
  const int depth = maxCards_ < kMax ? maxCards_ : kMax;
  for (int r = 1; r <= 10; ++r) {
    fall[r][0] = 1.0;
    const double p = shoe.Prob(r);
    for (int j = 1; j <= depth; ++j) {
      if (shoe.infinite) {
        fall[r][j] = fall[r][j - 1] * p;
      } else {
        const double left = shoe.count[r] - (j - 1);
        // Once a rank runs out its product stays zero, which cancels groups needing more of that
        // card than remain.
        fall[r][j] = left > 0 ? fall[r][j - 1] * left : 0.0;
      }
    }
  }
  inverse[0] = 1.0;
  for (int k = 1; k <= depth; ++k) {
    // The powers of an infinite shoe are already probabilities, so they are divided by 1.
    const double left = shoe.infinite ? 1.0 : double(shoe.total - (k - 1));
    inverse[k] = left > 0 ? inverse[k - 1] / left : 0.0;
  }
  DealerProbs out{};
  const std::uint8_t* terms = terms_.data();
  for (const Group& g : groups_[up]) {
    // For the ten-up group of 2 and 5, with four of each among 51 cards, this gives 2 * 4 * 4 /
    // (51 * 50), about 0.0125.
    double product = g.orderings * inverse[g.cards];
    const std::uint8_t* t = terms + g.termBegin;
    for (int i = 0; i < g.terms; ++i) product *= fall[t[2 * i]][t[2 * i + 1]];
    out[g.outcome] += product;
  }
  return out;
}
