// One round at the table: dealing, the dealer's drawing, side bets, the counter's spots, settlement,
// the dealer's unneeded cards going back to the shoe.
#include "engine/round.h"

#include "core/extensions.h"
#include "engine/decisions.h"
#include "engine/other_players.h"
#include "engine/philox.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"

namespace {

// Seats and spots are held to the state's fixed limits.
int OtherPlayersAtTable() {
  const int others = int(sim.players) - 1;
  if (others < 0) return 0;
  return others > kMaxOtherPlayers ? kMaxOtherPlayers : others;
}

// The other players who play before the counter.
int OthersBeforeCounter(int others) {
  const int before = int(sim.counterPosition) - 1;
  if (before < 0) return 0;
  return before > others ? others : before;
}

int SpotsAtTable() { return sim.spotsThisRound > kMaxSpots ? kMaxSpots : sim.spotsThisRound; }

// A card for the dealer: face down for the counter until the end of the round.
[[gnu::always_inline]] inline Byte DealerCard() {
  const Byte card = DrawCard(false);
  sim.lastCard = card;
  sim.dealerHits = ShortInt(sim.dealerHits + 1);
  sim.dealerHitCards[card] += 1;
  return card;
}

// A whole stake lost.
void Lose(int x) { LoseHalves(2 * x); }

// One over or under 13 bet of stake half sub-units, won or lost, counted at the bet row and count and
// at the side count.
void SettleOverUnderBet(bool won, int stake, Counter& wonAtCount, Counter& wonBySide, Counter& lostAtCount,
                        Counter& lostBySide) {
  AddBetHalves(sim.overUnderHalves);
  if (won) {
    WinHalves(stake);
    wonAtCount += 1;
    wonBySide += 1;
  } else {
    LoseHalves(stake);
    lostAtCount += 1;
    lostBySide += 1;
  }
}

// Kept out of the round loop: the side bet is rare, and inlined it costs the common round.
[[gnu::noinline]] void OverUnderBets(Byte b) {
  const bool ace = sim.card1 == 11 || sim.card2 == 11;
  sim.overUnderTotal = Byte(sim.card1 + sim.card2 - (ace ? 10 : 0));
  const bool over = TakesOverBet();
  const bool under = TakesUnderBet();
  const int stake = int(sim.overUnderHalves) * b;
  const int r = StatRow();
  const int c = sim.betCount;
  const int side = sim.sideCount;
  if (over)
    SettleOverUnderBet(sim.overUnderTotal > 13, stake, sim.overWon[r][c], sim.overWonBySide[side], sim.overLost[r][c],
                       sim.overLostBySide[side]);
  if (under)
    SettleOverUnderBet(sim.overUnderTotal < 13, stake, sim.underWon[r][c], sim.underWonBySide[side],
                       sim.underLost[r][c], sim.underLostBySide[side]);
}

void InsuranceBet(Byte b) {
  if (!TakesInsurance()) return;
  AddBetHalves(sim.insuranceHalves);
  const int stake = int(sim.insuranceHalves) * b;
  const int r = StatRow();
  if (sim.dealerHole == 10) {
    Win(stake);  // 2 to 1 on a stake of stake half sub-units
    sim.insuranceWon[r][sim.betCount] += 1;
    sim.insuranceWonByCount[sim.postDealCount] += 1;
  } else {
    LoseHalves(stake);
    sim.insuranceLost[r][sim.betCount] += 1;
    sim.insuranceLostByCount[sim.postDealCount] += 1;
  }
}

void SurrenderSpot(Byte b) {
  LoseHalves(b);
  AddBets(1);
  sim.surrenders[StatRow()][sim.betCount] += 1;
}

// The row the spot's next bet comes from: the result of this spot, its side bets included, which is
// the bank of now against spotStartBank (result: the spot's result as CountSpotResult measured it from
// the same bank).
void NextCoverRow(int s, LongInt result) {
  sim.lastBetCount = sim.betCount;
  if constexpr (kCoverBetting) {
    sim.spotLastRow[s] = sim.spotRow[s];
    sim.spotRow[s] = ShortInt(result > 0 ? 1 : (result < 0 ? -1 : 0));
  } else {
    (void)result;
  }
}

void PlayCounterSpot(int s) {
  sim.spot = Byte(s);
  sim.card1 = sim.spotCard1[s];
  sim.card2 = sim.spotCard2[s];
  sim.handDoubled[0] = 0;
  // The bank at the spot's start, which handBaseline holds (set when the round begins and after each
  // spot's result, and nothing between changes the bank); only the next cover row needs it.
  if constexpr (kCoverBetting) sim.spotStartBank = sim.handBaseline;
  const Byte bet = SpotBet(s);
  sim.handBets[0] = bet;
  if (sim.overUnderOn) OverUnderBets(bet);
  if (sim.dealerUp == 11) InsuranceBet(bet);
  if (sim.lateSurrender && sim.dealerUp >= 7 && SurrenderDecision())
    SurrenderSpot(bet);
  else
    PlaySpot();
  NextCoverRow(s, CountSpotResult(s, bet));
}

bool CanSplitAgain() { return sim.splitCount < sim.maxSplits && sim.splitCount < 9; }

// Split aces that stand on their one card: ace and card, a second ace making 12.
Byte OneCardAceTotal(Byte card) { return Byte(card == 11 ? 12 : 11 + card); }

// With resplitting of aces and one card each: a second ace is split again, anything else stands.
void ResplitAceOrStand() {
  if (sim.card2 == 11 && CanSplitAgain())
    SplitHand();
  else
    sim.handTotals[sim.handIndex] = OneCardAceTotal(sim.card2);
}

void PlaySplitAces() {
  if (!sim.multipleDrawSplitAces && !sim.resplitAces) {
    sim.handTotals[0] = OneCardAceTotal(sim.card2);
    sim.card2 = DrawCard(true);
    sim.handTotals[1] = OneCardAceTotal(sim.card2);
    return;
  }
  if (sim.resplitAces) {
    ResplitAceOrStand();
    sim.card2 = DrawCard(true);
    sim.handIndex = ShortInt(sim.handIndex + 1);
    ResplitAceOrStand();
    return;
  }
  PlayCounterHand();
  sim.card2 = DrawCard(true);
  sim.handIndex = ShortInt(sim.handIndex + 1);
  PlayCounterHand();
}

// A hand of a split pair: split again when it is a pair and a split is free, otherwise played.
void SplitAgainOrPlay(bool freshCount) {
  if (sim.card1 == sim.card2 && CanSplitAgain()) {
    SplitDecision();
  } else {
    if (freshCount) PlayingTrueCount();
    PlayCounterHand();
  }
}

// Whether two tens have the same rank; drawn on a side sequence that leaves the main one untouched.
// Under Philox the side draw is a block of a second stream numbered by the shoe, the place in it and
// the bank, so that the shuffle's stream, whose chunks are drawn as the deal goes, is not moved.
bool TensOfSameRank() {
  if (philoxActive) {
    const std::uint32_t place = std::uint32_t(sim.dealPos) * std::uint32_t(LongInt(sim.bank) + 1);
    sim.tensDraw = PhiloxSideReal((std::uint64_t(sim.shoesPlayed) << 32) | place);
    return !(sim.tensDraw > Real(sim.tensSameProb));
  }
  const std::uint32_t saved = sim.randSeed;
  sim.randSeed = saved * std::uint32_t(sim.dealPos) * std::uint32_t(LongInt(sim.bank) + 1);
  sim.tensDraw = RandomReal();
  sim.randSeed = saved;
  return !(sim.tensDraw > Real(sim.tensSameProb));
}

// The cards of the deal before anyone plays: two for each other player and each spot, then the
// dealer's up card and hole card.
int FirstCards(int others, int spots) { return 2 * (others + spots) + 2; }

// Cards taken one after the other from dealPos when none of them is at the deal's limit: the limit's
// test cannot fire, so the counts are added up in locals and stored once (16-bit and 8-bit sums wrap
// alike however they are grouped).
struct CardsBeforeLast {
  Word pos = sim.dealPos;
  bool countAces = sim.aceSideCount;
  int seen = 0, faceDown = 0, faceDownCards = 0, acesSeen = 0, acesFaceDown = 0;

  Byte Take(bool faceUp) {
    const Byte card = sim.shoe[pos];
    pos = Word(pos + 1);
    if (faceUp) {
      seen += sim.countValues[card];
      if (countAces) acesSeen += AceValue(card);
    } else {
      faceDown += sim.countValues[card];
      faceDownCards += 1;
      if (countAces) acesFaceDown += AceValue(card);
    }
    return card;
  }

  // What CountSeen and CountFaceDown would have left for these cards.
  void Store() const {
    sim.dealPos = pos;
    sim.runningCount = Integer(sim.runningCount + seen);
    sim.pendingCount = Integer(sim.pendingCount + faceDown);
    sim.pendingCards = Byte(sim.pendingCards + faceDownCards);
    if (countAces) {
      sim.acesRemaining = Byte(sim.acesRemaining - acesSeen);
      sim.pendingAces = Byte(sim.pendingAces + acesFaceDown);
    }
  }
};

// The first cards one by one, each with its end-of-shoe test.
void DealFirstCardsOneByOne(int others, int spots) {
  for (int p = 1; p <= others; ++p) {
    sim.otherCard1[p] = DrawCard(sim.faceUp);
    sim.otherCard2[p] = DrawCard(sim.faceUp);
  }
  for (int s = 1; s <= spots; ++s) {
    sim.spotCard1[s] = DrawCard(true);
    sim.spotCard2[s] = DrawCard(true);
  }
  sim.dealerUp = DrawCard(true);
  sim.dealerHole = DrawCard(false);
}

void DealFirstCardsBeforeLast(int others, int spots) {
  CardsBeforeLast cards;
  const bool faceUp = sim.faceUp;
  for (int p = 1; p <= others; ++p) {
    sim.otherCard1[p] = cards.Take(faceUp);
    sim.otherCard2[p] = cards.Take(faceUp);
  }
  for (int s = 1; s <= spots; ++s) {
    sim.spotCard1[s] = cards.Take(true);
    sim.spotCard2[s] = cards.Take(true);
  }
  sim.dealerUp = cards.Take(true);
  sim.dealerHole = cards.Take(false);
  cards.Store();
}

}  // namespace

void Win(int x) { sim.bank = Integer(sim.bank + x); }

void WinHalves(int h) {
  sim.bank = Integer(sim.bank + h / 2);
  if (h % 2 != 0) {
    if (sim.bankHalf) {
      sim.bank = Integer(sim.bank + 1);
      sim.bankHalf = false;
    } else {
      sim.bankHalf = true;
    }
  }
}

void LoseHalves(int h) {
  sim.bank = Integer(sim.bank - h / 2);
  if (h % 2 != 0) {
    if (sim.bankHalf) {
      sim.bankHalf = false;
    } else {
      sim.bank = Integer(sim.bank - 1);
      sim.bankHalf = true;
    }
  }
}

TableSeats SeatsAtTable() {
  TableSeats seats;
  seats.others = OtherPlayersAtTable();
  seats.before = OthersBeforeCounter(seats.others);
  return seats;
}

void PlayRound(const TableSeats& seats) {
  sim.pendingCount = 0;
  sim.pendingAces = 0;
  sim.pendingCards = 0;
  sim.dealerUnneeded = 1;

  const int others = seats.others;
  const int spots = SpotsAtTable();
  // None of the first cards at the deal's limit: their deal needs no limit test.
  if (int(sim.dealPos) + FirstCards(others, spots) <= int(dealLimit))
    DealFirstCardsBeforeLast(others, spots);
  else
    DealFirstCardsOneByOne(others, spots);
  sim.dealerTwoCards = Byte(sim.dealerUp + sim.dealerHole);

  if (sim.dealerTwoCards == 21) {
    CountDealerBlackjack();
    sim.dealerHits = 0;
  } else {
    DealerDraw();
  }

  const int postDealDecision = PostDealCounts();
  sim.postDealFreq[sim.postDealCount] += 1;
  sim.handsByPostDeal[sim.postDealCount] += spots;  // the counter's hands dealt at this count

  const int before = seats.before;
  for (int p = 1; p <= before; ++p) PlayOtherPlayer(p);
  firstHandDecision = before == 0 ? postDealDecision : kNoFirstHandDecision;
  for (int s = 1; s <= spots; ++s) PlayCounterSpot(s);
  firstHandDecision = kNoFirstHandDecision;
  for (int p = before + 1; p <= others; ++p) PlayOtherPlayer(p);

  if (sim.dealerUnneeded == 1 && sim.dealerHits > 0) ReturnDealerDraws();
  CloseRoundCounts();
}

void PlayRound() { PlayRound(SeatsAtTable()); }

namespace {

// An ace drawn to a soft total counts 1.
int AceAsOne(Byte card) { return card == 11 ? 1 : card; }

// The dealer's soft drawing from total t (one ace counting 11); returns the final total. The total is
// a local while the dealer draws, so that the test of each draw does not wait on memory.
int DealerSoftTotal(int t) {
  while (t < sim.dealerSoftStand) t += AceAsOne(DealerCard());
  if (t > 21) {
    t -= 10;
    while (t < 17) t += AceAsOne(DealerCard());
  }
  return t;
}

}  // namespace

void DealerDraw() {
  int t = sim.dealerTwoCards;
  sim.dealerHits = 0;
  sim.dealerDrawPos = sim.dealPos;
  sim.dealerDrawing = true;
  if (sim.dealerUp == 11 || sim.dealerHole == 11) {
    if (t == 22) t = 12;
    t = DealerSoftTotal(t);
  } else {
    while (t < 17) {
      const Byte card = DealerCard();
      t += card;
      if (card == 11) {
        t = DealerSoftTotal(t);
        break;
      }
    }
  }
  sim.dealerTotal = Byte(t);
  sim.dealerDrawing = false;
  CountDealerFinished();
}

void DealerSoftDraw() { sim.dealerTotal = Byte(DealerSoftTotal(sim.dealerTotal)); }

void PlaySpot() {
  if (sim.dealerTwoCards != 21) {
    StartHand();
    SettleHand(0);  // every spot has a first hand; split hands follow it
    for (int k = 1; k <= sim.splitCount; ++k) SettleHand(k);
    return;
  }

  const int b = sim.handBets[0];
  const int r = StatRow();
  const int c = sim.betCount;
  if (sim.holeCardGame) {
    if (!sim.push21VsTenBlackjack || sim.dealerUp == 11) {
      // The dealer has looked at the hole card: the spot is not played.
      AddBets(1);
      if (sim.card1 + sim.card2 == 21)
        sim.blackjackPushes[r][c] += 1;
      else
        Lose(b);
      return;
    }
    sim.dealerTotal = 21;
    if (sim.card1 + sim.card2 == 21) {
      AddBets(1);
      sim.blackjackPushes[r][c] += 1;
      return;
    }
    StartHand();
    for (int k = 0; k <= sim.splitCount; ++k) SettleHand(k);
    return;
  }

  // No hole card: the dealer's blackjack becomes known after the players have played.
  StartHand();
  if (sim.card1 + sim.card2 == 21 && sim.splitCount == 0) {
    AddBets(1);
    sim.blackjackPushes[r][c] += 1;
    return;
  }
  for (int k = 0; k <= sim.splitCount; ++k) {
    const int n = sim.handDoubled[k] ? 2 : 1;
    AddBets(n);
    if (sim.push21VsTenBlackjack && sim.handTotals[k] == 21 && sim.dealerUp == 10)
      sim.handsPushed[r][c] += n;
    else
      Lose(sim.handBets[k]);
  }
}

void DoubleDown(int t, bool soft) {
  const Byte card = DrawCard(true);
  sim.lastCard = card;
  int acesAsEleven = soft ? 1 : 0;
  t += card;
  if (card == 11) acesAsEleven += 1;
  while (t > 21 && acesAsEleven > 0) {
    t -= 10;
    acesAsEleven -= 1;
  }
  const int k = sim.handIndex;
  sim.handBets[k] = Byte(2 * sim.handBets[k]);
  sim.handDoubled[k] = 1;
  sim.handTotals[k] = Byte(t);
}

void SplitHand() {
  if (sim.noSplitDifferentTens && sim.card1 == 10 && !TensOfSameRank()) {
    sim.handTotals[sim.handIndex] = 20;  // different tens stand
    return;
  }
  sim.splitCount = ShortInt(sim.splitCount + 1);
  sim.splits[StatRow()][sim.betCount] += 1;
  sim.handDoubled[sim.splitCount] = 0;
  sim.handBets[sim.splitCount] = sim.handBets[sim.splitCount - 1];
  sim.card2 = DrawCard(true);

  if (sim.card1 == 11 && !(sim.multipleDrawSplitAces && sim.resplitAces)) {
    PlaySplitAces();
    return;
  }
  SplitAgainOrPlay(false);
  sim.card2 = DrawCard(true);
  sim.handIndex = ShortInt(sim.handIndex + 1);
  SplitAgainOrPlay(true);
}

void SettleHand(int k) {
  const int t = sim.handTotals[k];
  const int x = sim.handBets[k];
  const int n = sim.handDoubled[k] ? 2 : 1;
  const int r = StatRow();
  const int c = sim.betCount;
  AddBets(n);
  if (t > 21) {
    Lose(x);
    return;
  }
  if (sim.card1 + sim.card2 == 21 && sim.splitCount == 0 && sim.dealerTwoCards != 21) {
    // A payoff A:B of the extensions pays 2xA/B halves, exact when the money unit makes x a
    // multiple of B (simulate and mksettings choose it so).
    WinHalves(extensionPayoff.den != 0 ? 2 * x * extensionPayoff.num / extensionPayoff.den
                                       : int(sim.blackjackPayHalves) * x);
    sim.blackjacksPaid[r][c] += 1;
    return;
  }
  sim.dealerUnneeded = 0;
  if (sim.dealerTotal > 21 || sim.dealerTotal < t) {
    Win(x);
    sim.handsWon[r][c] += n;
  } else if (sim.dealerTotal > t) {
    Lose(x);
  } else {
    sim.handsPushed[r][c] += n;
  }
}

void ReturnDealerDraws() {
  const int hits = sim.dealerHits;
  sim.dealerHandSize[hits + 2] -= 1;
  sim.dealerHandSize[2] += 1;
  for (int k = 1; k <= hits; ++k) {
    const int from = int(sim.dealerDrawPos) + hits - k;
    const int to = int(sim.dealPos) - k;
    const Byte card = sim.shoe[from];
    sim.dealerHitCards[card] -= 1;
    sim.pendingCards = Byte(sim.pendingCards - 1);
    sim.pendingCount = Integer(sim.pendingCount - sim.countValues[card]);
    if (sim.aceSideCount && card == 11) sim.pendingAces = Byte(sim.pendingAces - 1);
    sim.shoe[from] = sim.shoe[to];
    sim.shoe[to] = card;
  }
  sim.dealPos = Word(sim.dealPos - hits);
}
