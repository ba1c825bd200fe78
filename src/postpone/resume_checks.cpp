/*
 * Holds the fields of a postponed simulation to the ranges and mutual relations a run can have,
 * and words the first breach as a message. The raw flag bytes are judged first, then the rules
 * with the shoe, the counting, the betting and the counters, all reporting to one Checker. Many
 * checks compare fields from different sections, so the whole state must have been read into sim
 * beforehand. Nothing in sim is changed. ResumePostponed stops with the returned text and goes on
 * only when it is empty.
 */
#include "postpone/resume_checks.h"

#include "core/sim_state.h"

namespace {

// Collects the first field found out of range.
struct Checker {
  // Empty until a check fails and fixed from then on: Range and Rule return at once when it is
  // set, so later checks can run on without replacing the first message.
  std::string problem;

  bool Failed() const { return !problem.empty(); }

  // Both bounds are allowed values. With 12 players the text becomes "players is 12; it must be
  // from 1 to 9".
  void Range(const std::string& name, long long value, long long lo, long long hi) {
    if (Failed() || (value >= lo && value <= hi)) return;
    problem = name + " is " + std::to_string(value) + "; it must be from " + std::to_string(lo) + " to " +
              std::to_string(hi);
  }
  // Serves conditions that are not a plain range. The caller works out ok and supplies the words
  // that follow "it must be". The arguments are evaluated even after an earlier failure, so they
  // must not index or divide by a field that may be bad.
  void Rule(const std::string& name, long long value, bool ok, const std::string& rule) {
    if (Failed() || ok) return;
    problem = name + " is " + std::to_string(value) + "; it must be " + rule;
  }
};

// Gives names such as "shoe[5]"; the form with a row gives "resultDist[-3, 2]".
std::string At(const std::string& name, long index) { return name + "[" + std::to_string(index) + "]"; }
std::string At(const std::string& name, long row, long index) {
  return name + "[" + std::to_string(row) + ", " + std::to_string(index) + "]";
}

// The names of the boolean section's records, in file order.
std::string BooleanName(long index) {
  // These 28 names must keep the order of the calls in LayoutBooleans.
  static const char* const kFirst[] = {
      "doubleAfterSplit", "doubleAnyTwo",    "softDoubling",      "hardDoubleAnyTwo",  "hardDouble9to11",
      "hardDouble10to11", "dealerHitsSoft17", "holeCardGame",     "lateSurrender",     "earlySurrender",
      "earlySurrenderVsTen", "lateSurrenderVsAce", "resplitAces", "multipleDrawSplitAces",
      "push21VsTenBlackjack", "noSplitDifferentTens", "estimateDecks", "tcOn", "useShufflePoint",
      "useRoundsPerShoe", "reportAcCorr", "reportUpCardBj", "reportVariables", "aceSideCount", "leaveOn",
      "faceUp", "usePlayingTable", "overUnderOn"};
  constexpr long kFirstCount = sizeof kFirst / sizeof kFirst[0];
  constexpr long kRows = kRowHi - kRowLo + 1, kCounts = kMaxCount - kMinCount + 1;
  if (index < kFirstCount) return kFirst[index];
  index -= kFirstCount;
  if (index < kRows * kCounts) {
    // Undoes the row-by-row order of the file: the quotient is the row and the remainder the
    // count. If a row had 10 counts, index 23 would be row kRowLo + 2 and count kMinCount + 3.
    const long row = kRowLo + index / kCounts, count = kMinCount + index % kCounts;
    return kCoverBetting ? At("betsPlacedHalf", row, count) : At("betsPlacedHalf", count);
  }
  // An index past the end would also get the last name, so callers must stay within the section.
  return index == kRows * kCounts ? "bankHalf" : "sessionResultHalf";
}

void CheckCounters(Checker& c) {
  // The largest signed 32-bit number. Zero is a valid count, a negative one is not.
  constexpr long long kMax = 2147483647;
  for (int r = kRowLo; r <= kRowHi; ++r) {
    for (int k = kMinCount; k <= kMaxCount; ++k) {
      // Captures r and k by reference, so it names the element of the current pass. The row
      // appears only with cover betting.
      const auto name = [&](const char* field) { return kCoverBetting ? At(field, r, k) : At(field, k); };
      c.Range(name("betsPlaced"), sim.betsPlaced[r][k], 0, kMax);
      c.Range(name("handsWon"), sim.handsWon[r][k], 0, kMax);
      c.Range(name("handsPushed"), sim.handsPushed[r][k], 0, kMax);
      c.Range(name("blackjacksPaid"), sim.blackjacksPaid[r][k], 0, kMax);
      c.Range(name("blackjackPushes"), sim.blackjackPushes[r][k], 0, kMax);
      c.Range(name("insuranceWon"), sim.insuranceWon[r][k], 0, kMax);
      c.Range(name("insuranceLost"), sim.insuranceLost[r][k], 0, kMax);
      c.Range(name("softDoubles"), sim.softDoubles[r][k], 0, kMax);
      c.Range(name("hardDoubles"), sim.hardDoubles[r][k], 0, kMax);
      c.Range(name("splits"), sim.splits[r][k], 0, kMax);
      c.Range(name("surrenders"), sim.surrenders[r][k], 0, kMax);
      c.Range(name("overWon"), sim.overWon[r][k], 0, kMax);
      c.Range(name("overLost"), sim.overLost[r][k], 0, kMax);
      c.Range(name("underWon"), sim.underWon[r][k], 0, kMax);
      c.Range(name("underLost"), sim.underLost[r][k], 0, kMax);
    }
  }
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    c.Range(At("roundsAtCount", k), sim.roundsAtCount[k], 0, kMax);
    c.Range(At("postDealFreq", k), sim.postDealFreq[k], 0, kMax);
    c.Range(At("insuranceWonByCount", k), sim.insuranceWonByCount[k], 0, kMax);
    c.Range(At("insuranceLostByCount", k), sim.insuranceLostByCount[k], 0, kMax);
    c.Range(At("overWonBySide", k), sim.overWonBySide[k], 0, kMax);
    c.Range(At("overLostBySide", k), sim.overLostBySide[k], 0, kMax);
    c.Range(At("underWonBySide", k), sim.underWonBySide[k], 0, kMax);
    c.Range(At("underLostBySide", k), sim.underLostBySide[k], 0, kMax);
    for (int h = -21; h <= 21; ++h) c.Range(At("resultDist", h, k), (*sim.resultDist)[h][k], 0, kMax);
  }
  for (int up = 2; up <= 11; ++up)
    for (int t = 17; t <= 26; ++t) c.Range(At("dealerFinal", up, t), sim.dealerFinal[up][t], 0, kMax);
  c.Range("dealerBjTenUp", sim.dealerBjTenUp, 0, kMax);
  c.Range("dealerBjAceUp", sim.dealerBjAceUp, 0, kMax);
  for (int v = 2; v <= 11; ++v) c.Range(At("dealerHitCards", v), sim.dealerHitCards[v], 0, kMax);
  for (int n = 2; n <= 17; ++n) c.Range(At("dealerHandSize", n), sim.dealerHandSize[n], 0, kMax);
  c.Range("sessionsWon", sim.sessionsWon, 0, kMax);
  c.Range("shoesPlayed", sim.shoesPlayed, 0, kMax);
  // The upper bound is itself a stored field, checked just before. Both are compared as saved,
  // before ResumePostponed lowers shoesPlayed.
  c.Range("shoesLeftOnCount", sim.shoesLeftOnCount, 0, sim.shoesPlayed);
}

void CheckRulesAndShoe(Checker& c) {
  c.Range("decks", sim.decks, 1, 255);
  long perDeck = 0;
  for (int v = 2; v <= 11; ++v) perDeck += sim.composition[v];
  // Six decks of 52 cards give 312, which cardsInShoe must equal.
  const long cards = long(sim.decks) * perDeck;
  c.Rule("cardsInShoe", sim.cardsInShoe, sim.cardsInShoe == cards && cards >= 2 && cards <= kMaxCards,
         "decks x the cards of a deck (" + std::to_string(cards) + "), from 2 to " + std::to_string(kMaxCards));
  // The product is cut to a byte like the stored field: 70 decks with 4 aces each would be 280 and
  // compare as 24.
  c.Rule("acesInShoe", sim.acesInShoe, sim.acesInShoe == Byte(sim.decks * sim.composition[11]),
         "decks x composition[11] (" + std::to_string(Byte(sim.decks * sim.composition[11])) + ")");
  // The loop below runs to cardsInShoe, which could lead past the end of the shoe if the checks
  // above have failed.
  if (c.Failed()) return;
  // The shoe is the cards of the composition, permuted.
  long seen[12] = {};
  for (int i = 1; i <= sim.cardsInShoe; ++i) {
    c.Range(At("shoe", i), sim.shoe[i], 2, 11);
    // The card is about to index seen, which has places only up to 11, so a bad value must leave
    // here.
    if (c.Failed()) return;
    seen[sim.shoe[i]] += 1;
  }
  for (int v = 2; v <= 11; ++v)
    c.Rule("the number of cards of value " + std::to_string(v) + " in the shoe", seen[v],
           seen[v] == long(sim.decks) * sim.composition[v],
           "decks x composition[" + std::to_string(v) + "] (" + std::to_string(long(sim.decks) * sim.composition[v]) +
               ")");
  c.Rule("shufflePoint", sim.shufflePoint, sim.shufflePoint <= sim.cardsInShoe,
         "at most cardsInShoe (" + std::to_string(sim.cardsInShoe) + ")");
  // A shufflePoint of 0 means that none is used, so the flag and the number must agree.
  c.Rule("useShufflePoint", sim.useShufflePoint, sim.useShufflePoint == (sim.shufflePoint != 0),
         "1 exactly when shufflePoint is not 0");
  c.Rule("useRoundsPerShoe", sim.useRoundsPerShoe, sim.useRoundsPerShoe == (sim.roundsPerShoe != 0),
         "1 exactly when roundsPerShoe is not 0");
  c.Range("players", sim.players, 1, 9);
  c.Range("counterPosition", sim.counterPosition, 1, sim.players);
  c.Range("splitCount", sim.splitCount, 0, 9);
  // The value must be 18 when the dealer hits soft 17 and 17 otherwise.
  c.Rule("dealerSoftStand", sim.dealerSoftStand, sim.dealerSoftStand == 17 + (sim.dealerHitsSoft17 ? 1 : 0),
         "17 + dealerHitsSoft17 (" + std::to_string(17 + (sim.dealerHitsSoft17 ? 1 : 0)) + ")");
  // Binds one way only: the flag may be off whatever overUnderHalves holds, but it may not be on
  // when that is 0.
  c.Rule("overUnderOn", sim.overUnderOn, !sim.overUnderOn || sim.overUnderHalves != 0,
         "0 when overUnderHalves is 0");
}

void CheckCounting(Checker& c) {
  c.Range("tcType", sim.tcType, 0, 9);  // the counting-systems file gives one digit
  c.Rule("tcOn", sim.tcOn, sim.tcOn == (sim.tcType != 0), "1 exactly when tcType is not 0");
  // With tcOn off the multiplier must be exactly 1. It may never be 0, because ResumePostponed
  // divides minObs and maxObs by it once these checks have passed.
  c.Range("acMult", sim.acMult, 1, sim.tcOn ? 255 : 1);
  c.Rule("estimateDecks", sim.estimateDecks, sim.estimateDecks == (sim.deckResolution != 0),
         "1 exactly when deckResolution is not 0");
  c.Range("insuranceDivisor", sim.insuranceDivisor, 1, 255);
  c.Range("minObs", sim.minObs, kMinCount, kMaxCount);
  // Starting the range at minObs refuses a window whose end lies before its beginning; equal ends
  // are allowed.
  c.Range("maxObs", sim.maxObs, sim.minObs, kMaxCount);
  c.Range("betViewLow", sim.betViewLow, kMinCount, kMaxCount);
  c.Range("betViewHigh", sim.betViewHigh, kMinCount, kMaxCount);
}

void CheckBettingAndRun(Checker& c) {
  for (int k = kMinCount; k <= kMaxCount; ++k) c.Range(At("handsByCount", k), sim.handsByCount[k], 0, kMaxSpots);
  if constexpr (kCoverBetting) {
    for (int s = 1; s <= kMaxSpots; ++s) {
      c.Range(At("spotRow", s), sim.spotRow[s], -1, 1);
      c.Range(At("spotLastRow", s), sim.spotLastRow[s], -1, 1);
    }
  }
  c.Range("unitMult", sim.unitMult, 1, 255);
  // A session plays while its bank is above 0 and below the aim.
  c.Range("startBank", sim.startBank, 1, 32766);
  // The start bank stops at 32766 so that an aim at least one higher still fits below 32768.
  c.Range("aimBank", sim.aimBank, sim.startBank + 1, 32767);
  c.Range("leaveSegments", sim.leaveSegments, 0, 9);
  c.Rule("leaveOn", sim.leaveOn, sim.leaveOn == (sim.leaveSegments != 0), "1 exactly when leaveSegments is not 0");
  c.Range("maxSessions", sim.maxSessions, 1, 2147483647);
  c.Range("maxShoes", sim.maxShoes, 1, 2147483647);
  // The message says "session" because LayoutLongInts stores the session current at the
  // postponement and reads it back into firstSession. Its bound maxSessions is checked first.
  c.Range("session", sim.firstSession, 1, sim.maxSessions);
}

}  // namespace

// The flags are judged from the file's bytes because a bool holds only true or false: a damaged
// byte of 7 could no longer be told from 1 once read into sim. booleanCount must be the length of
// the boolean section.
std::string FirstFieldOutOfRange(const std::uint8_t* booleanBytes, long booleanCount) {
  Checker c;
  for (long i = 0; i < booleanCount && !c.Failed(); ++i) c.Range(BooleanName(i), booleanBytes[i], 0, 1);
  CheckRulesAndShoe(c);
  CheckCounting(c);
  CheckBettingAndRun(c);
  CheckCounters(c);
  return c.problem;
}
