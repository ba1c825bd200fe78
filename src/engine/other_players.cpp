// The other players at the table: a fixed basic strategy that ignores the count.
#include "engine/other_players.h"

#include "engine/shoe.h"

#include <array>

namespace {

constexpr bool Between(int x, int lo, int hi) { return x >= lo && x <= hi; }

// The fixed strategy's choices by total t and dealer's up card u. Each is looked up in a table built
// from its rule, so a hand takes one branch per choice rather than a chain of tests.
constexpr bool HardDoubleRule(int t, int u) {
  return (Between(t, 9, 11) && Between(u, 3, 6)) || (Between(t, 10, 11) && Between(u, 2, 9)) || (t == 11 && u == 10);
}
constexpr bool SoftDoubleRule(int t, int u) {
  return Between(u, 3, 6) && t <= 18 && (u == 5 || u == 6 || t == 17 || t == 18 || (u == 4 && (t == 15 || t == 16)));
}
constexpr bool HitRule(int t, int u) {
  return t <= 11 || (Between(t, 12, 16) && u >= 7) || (t == 12 && (u == 2 || u == 3));
}

// Totals 0..kTotals-1 by up cards 0..11; a total beyond the table goes by the rule itself.
constexpr int kTotals = 48;
using ChoiceTable = std::array<std::array<bool, 12>, kTotals>;

template <bool (*Rule)(int, int)>
constexpr ChoiceTable MakeChoiceTable() {
  ChoiceTable table{};
  for (int t = 0; t < kTotals; ++t)
    for (int u = 0; u < 12; ++u) table[std::size_t(t)][std::size_t(u)] = Rule(t, u);
  return table;
}

constexpr ChoiceTable kHardDouble = MakeChoiceTable<HardDoubleRule>();
constexpr ChoiceTable kSoftDouble = MakeChoiceTable<SoftDoubleRule>();
constexpr ChoiceTable kHit = MakeChoiceTable<HitRule>();

inline bool Choice(const ChoiceTable& table, bool (*rule)(int, int), int t, int u) {
  if (static_cast<unsigned>(t) < unsigned(kTotals) && static_cast<unsigned>(u) < 12u)
    return table[std::size_t(t)][std::size_t(u)];
  return rule(t, u);
}

bool OtherSurrenders(Byte c1, Byte c2) {
  const int u = sim.dealerUp;
  if (!sim.lateSurrender || u < 9 || c1 == 11 || c2 == 11) return false;
  const int t = c1 + c2;
  if (t == 16 && !(c1 == 8 && c2 == 8)) return true;
  if (t == 15 && u == 10) return true;
  if (t == 14 && u == 10 && (sim.earlySurrender || sim.earlySurrenderVsTen)) return true;
  return sim.earlySurrender && u == 11 && (Between(t, 5, 7) || Between(t, 12, 17));
}

bool OtherSplits(Byte c) {
  const int u = sim.dealerUp;
  const bool das = sim.doubleAfterSplit;
  switch (c) {
    case 11: return sim.holeCardGame || u != 11;
    case 8: return sim.holeCardGame || Between(u, 2, 9);
    case 9: return Between(u, 2, 6) || u == 8 || u == 9;
    case 7: return Between(u, 2, 7);
    case 6: return Between(u, 3, 6) || (u == 2 && das);
    case 2:
    case 3: return Between(u, 4, 7) || (Between(u, 2, 3) && das);
    case 4: return das && (u == 5 || u == 6);
    default: return false;  // fives and tens
  }
}

void RevealBoth(Byte c1, Byte c2) {
  RevealCard(c1);
  RevealCard(c2);
}

Byte HitCard() {
  const Byte card = DrawCard(true);
  sim.lastCard = card;
  return card;
}

// Soft play: an ace counts 11 once; hits soft 17 and less, and soft 18 against 9, ten or ace.
void OtherSoftPlay(int& t) {
  const int u = sim.dealerUp;
  while (t <= 17 || (t == 18 && u >= 9)) {
    const Byte card = HitCard();
    t += card == 11 ? 1 : card;
  }
  if (t >= 22) t -= 10;
}

}  // namespace

void PlayOtherPlayer(int p) {
  const Byte c1 = sim.otherCard1[p];
  const Byte c2 = sim.otherCard2[p];
  const bool faceDown = !sim.faceUp;

  if (OtherSurrenders(c1, c2)) {
    if (faceDown) RevealBoth(c1, c2);
    return;
  }
  if (c1 == c2 && OtherSplits(c1)) {
    if (faceDown) RevealBoth(c1, c2);
    for (int hand = 1; hand <= 2; ++hand) {
      const Byte second = HitCard();
      if (c1 != 11 || sim.multipleDrawSplitAces)
        PlayOtherHand(c1, second, true);
      else
        sim.dealerUnneeded = 0;  // the ace stands on its one card
    }
    return;
  }
  PlayOtherHand(c1, c2, false);
}

void PlayOtherHand(Byte c1, Byte c2, bool split) {
  const int u = sim.dealerUp;
  const bool soft = c1 == 11 || c2 == 11;
  int t = c1 + c2;

  const bool hardDouble = Choice(kHardDouble, HardDoubleRule, t, u);
  const bool softDouble = sim.softDoubling && soft && Choice(kSoftDouble, SoftDoubleRule, t, u);
  if ((hardDouble || softDouble) && (sim.doubleAfterSplit || !split)) {
    if (!sim.faceUp && !split) RevealBoth(c1, c2);
    const Byte card = DrawCard(sim.faceUp);
    sim.lastCard = card;
    sim.dealerUnneeded = 0;
    return;
  }

  bool softDone = false;
  if (soft) {
    if (t == 22) t = 12;
    OtherSoftPlay(t);
    softDone = true;
  }
  while (Choice(kHit, HitRule, t, u)) {
    const Byte card = HitCard();
    if (card == 11 && !softDone) {
      t += 11;
      OtherSoftPlay(t);
      softDone = true;
    } else {
      t += card == 11 ? 1 : card;
    }
  }
  if (t <= 21 && c1 + c2 < 21) sim.dealerUnneeded = 0;
}
