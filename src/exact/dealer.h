// The dealer's final totals for an up card and a shoe: every sequence of the dealer's cards is
// enumerated once per up card and rule, grouped by the cards it holds, so that the probabilities
// for any shoe are a sum of products of falling factorials.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Outcome index of the dealer's hand: 0..4 a final 17..21, 5 bust, 6 blackjack.
inline constexpr int kDealerBust = 5;
inline constexpr int kDealerBlackjack = 6;
using DealerProbs = std::array<double, 7>;

// The cards left to draw from, by rank (1 ace .. 10 ten). An infinite shoe keeps its proportions
// whatever is removed.
struct Shoe {
  std::array<int, 11> count{};
  int total = 0;
  bool infinite = false;

  double Prob(int rank) const { return total > 0 ? double(count[rank]) / total : 0.0; }
  void Remove(int rank) {
    if (infinite) return;
    --count[rank];
    --total;
  }
  void Add(int rank) {
    if (infinite) return;
    ++count[rank];
    ++total;
  }
};

class DealerTable {
 public:
  DealerTable(bool hitSoft17);
  // Probabilities of the dealer's outcomes with up card `up` (already taken from the shoe), the hole
  // card and the draws coming from `shoe`. Unconditional: the blackjack entry is the chance of a
  // blackjack; the others sum with it to 1 unless the shoe runs out of cards.
  DealerProbs Probs(const Shoe& shoe, int up) const;
  // Distinct card groups enumerated for an up card (for the benchmark and tests).
  std::size_t Groups(int up) const { return groups_[up].size(); }

 private:
  struct Group {
    std::uint32_t termBegin;  // into terms_: (rank, count) pairs
    std::uint8_t terms;
    std::uint8_t cards;
    std::uint8_t outcome;
    double orderings;
  };
  std::array<std::vector<Group>, 11> groups_;
  std::vector<std::uint8_t> terms_;
  int maxCards_ = 0;
};
