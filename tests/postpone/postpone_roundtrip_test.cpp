// A save followed by a resume restores every saved field, the playing variables and the random
// sequence.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "console/console.h"
#include "core/sim_state.h"
#include "engine/shoe.h"
#include "platform/process.h"
#include "postpone/postpone_file.h"
#include "postpone/postpone_test_support.h"
#include "postpone/resume.h"
#include "support/test_support.h"
#include "tables/playing_variables.h"

namespace {

// Values for the fields, from a fixed sequence, so that two fields rarely hold the same value and a
// field read into the wrong place shows.
struct Filler {
  // The seed is fixed, so each new Filler yields the same values and a failing test can be
  // repeated exactly.
  std::uint32_t state = 20240611u;
  // A linear congruential step modulo 2^32; the unsigned arithmetic wraps by definition.
  // Multiplier and increment are both odd, so the lowest bit simply alternates between 0 and 1,
  // which is why callers shift low bits away or, for a signed fraction, use the whole number.
  std::uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  void operator()(bool& v) { v = (Next() >> 7) & 1; }
  // Dividing a whole number below 200000 in size by 16 is exact in binary floating point, so the
  // value can later be compared with plain equality. For example 100001 / 16 gives 6250.0625 with
  // nothing rounded off.
  void operator()(Single& v) { v = Single(LongInt(Next()) % 200000) / 16.0f; }
  // Fallback for the remaining number types. The shift by 8 leaves 24 bits, and the cast then
  // narrows them to the field, so a one-byte field gets bits 8 to 15 of the draw.
  template <class T>
  void operator()(T& v) {
    if constexpr (std::is_same_v<T, Counter>)
      v = LongInt(Next() >> 1);  // any count the 32-bit record holds
    else
      v = T(Next() >> 8);
  }
  // Overload resolution prefers this more specialized template for a Range. The call on each
  // element chooses an overload again, so a Range of Ranges is walked down to its single values,
  // each taking its own draw.
  template <class T, long Lo, long Hi>
  void operator()(Range<T, Lo, Hi>& r) {
    for (auto& x : r) (*this)(x);
  }
};

// Remainder in 0 to n - 1 even for a negative v, for which C++ % gives a negative result: with v =
// -7 and n = 3, -7 % 3 is -1, adding 3 gives 2, and 2 % 3 stays 2. n must be positive.
int Mod(long v, long n) { return int(((v % n) + n) % n); }

// The filled values moved into the ranges a run can give them (a resume refuses any other), each
// still drawn from the sequence; the fields that depend on others are made to agree with them.
void KeepWithinRanges(Filler& f) {
  for (auto& c : sim.spotCovariance) c = -c;  // a covariance may be negative
  // Decks and composition come first, because the card total, the aces, the shoe and the shuffle
  // point are all computed from them.
  sim.decks = Byte(1 + Mod(sim.decks, 11));
  // At least one card of each value and at most nine: with 11 decks the shoe holds no more than 11
  // x 10 x 9 = 990 cards.
  for (int v = 2; v <= 11; ++v) sim.composition[v] = Byte(1 + Mod(sim.composition[v], 9));
  int cards = 0;
  for (int v = 2; v <= 11; ++v) cards += sim.decks * sim.composition[v];
  sim.cardsInShoe = Word(cards);
  sim.acesInShoe = Byte(sim.decks * sim.composition[11]);
  // The shoe is filled from position 1, in order of value, with as many cards of each as decks and
  // composition call for; pos ends at cards + 1.
  int pos = 1;
  for (int v = 2; v <= 11; ++v)
    for (int n = 0; n < sim.decks * sim.composition[v]; ++n) sim.shoe[pos++] = Byte(v);
  // A Fisher-Yates shuffle from the top down: position i swaps with one of 1 to i. It only
  // reorders, so the shoe still agrees with the composition, while a shoe restored in another
  // order would be noticed.
  for (int i = cards; i > 1; --i) std::swap(sim.shoe[i], sim.shoe[1 + Mod(f.Next() >> 1, i)]);
  // The range 0 to cards includes both ends; the flag on the next line is then derived from the
  // result, so a point of 0 goes with a flag that is off.
  sim.shufflePoint = Word(Mod(sim.shufflePoint, cards + 1));
  sim.useShufflePoint = sim.shufflePoint != 0;
  sim.useRoundsPerShoe = sim.roundsPerShoe != 0;
  sim.players = Byte(1 + Mod(sim.players, 9));
  // Needs the final number of players, so it must follow the line above; the position then lies
  // between 1 and that number.
  sim.counterPosition = Byte(1 + Mod(sim.counterPosition, sim.players));
  sim.splitCount = ShortInt(Mod(sim.splitCount, 10));
  // Tied to the rule flag: 18 when the dealer hits soft 17, otherwise 17.
  sim.dealerSoftStand = Byte(17 + (sim.dealerHitsSoft17 ? 1 : 0));
  // Forces the flag off when the payoff is zero; with any other payoff the filled value stands, on
  // or off.
  if (sim.overUnderHalves == 0) sim.overUnderOn = false;
  sim.tcType = Byte(1 + Mod(sim.tcType, 9));
  sim.tcOn = true;
  sim.estimateDecks = sim.deckResolution != 0;
  sim.insuranceDivisor = Byte(1 + Mod(sim.insuranceDivisor, 255));
  sim.betViewLow = ShortInt(Mod(sim.betViewLow, 181) - 90);
  sim.betViewHigh = ShortInt(Mod(sim.betViewHigh, 181) - 90);
  for (auto& h : sim.handsByCount) h = Byte(Mod(h, 10));
  if constexpr (kCoverBetting) {
    for (auto& r : sim.spotRow) r = ShortInt(Mod(r, 3) - 1);
    for (auto& r : sim.spotLastRow) r = ShortInt(Mod(r, 3) - 1);
  }
  sim.unitMult = Byte(1 + Mod(sim.unitMult, 255));
  sim.startBank = Word(1 + Mod(sim.startBank, 16383));
  // Keeps the aim above the starting bank and no higher than 32767. With startBank = 100 the
  // remainder runs from 0 to 32666, so the aim runs from 101 to 32767.
  sim.aimBank = Word(sim.startBank + 1 + Mod(sim.aimBank, 32767 - sim.startBank));
  sim.leaveSegments = Byte(Mod(sim.leaveSegments, 10));
  sim.leaveOn = sim.leaveSegments != 0;
  sim.maxSessions = LongInt(1 + Mod(sim.maxSessions, 2147483647L));
  // Bounded by maxSessions, which therefore has to be brought into its range first.
  sim.session = LongInt(1 + Mod(sim.session, sim.maxSessions));
  sim.maxShoes = LongInt(1 + Mod(sim.maxShoes, 2147483647L));
  sim.shoesLeftOnCount = Mod(sim.shoesLeftOnCount, sim.shoesPlayed + 1);
}

// Every field the file holds, by name.
void FillSavedFields() {
  // The same Filler goes on to KeepWithinRanges at the end, so the draws for the shuffle continue
  // this sequence instead of restarting it. A field added to the file needs a line here and one in
  // ExpectSavedFieldsRestored.
  Filler f;
  sim.systemName = "ZEN COUNT";
  sim.tableName = "MYTABLE";
  f(sim.tensSameProb);
  f(sim.leaveCounts);
  f(sim.randSeed);
  f(sim.randomSeed);
  f(sim.session);
  f(sim.maxShoes);
  f(sim.workfileRounds);
  // The table is reached through a pointer, so its contents are filled here, and the test keeps a
  // separate copy of them to compare with.
  f(*sim.resultDist);
  f(sim.betsPlaced);
  f(sim.handsWon);
  f(sim.blackjacksPaid);
  f(sim.handsPushed);
  f(sim.blackjackPushes);
  f(sim.insuranceWon);
  f(sim.insuranceLost);
  f(sim.softDoubles);
  f(sim.hardDoubles);
  f(sim.splits);
  f(sim.surrenders);
  f(sim.overWon);
  f(sim.overLost);
  f(sim.underWon);
  f(sim.underLost);
  f(sim.insuranceWonByCount);
  f(sim.insuranceLostByCount);
  f(sim.roundsAtCount);
  f(sim.postDealFreq);
  f(sim.spotCovariance);
  f(sim.overWonBySide);
  f(sim.overLostBySide);
  f(sim.underWonBySide);
  f(sim.underLostBySide);
  f(sim.dealerFinal);
  f(sim.dealerBjTenUp);
  f(sim.dealerBjAceUp);
  f(sim.dealerHitCards);
  f(sim.dealerHandSize);
  f(sim.sessionsWon);
  f(sim.maxSessions);
  f(sim.sessionResultSum);
  // A known value, since the resumed count is expected to be one less, 5000. It must be set before
  // KeepWithinRanges, which uses it as the bound of shoesLeftOnCount.
  sim.shoesPlayed = 5001;
  f(sim.shoesLeftOnCount);
  f(sim.bank);
  f(sim.shufflePoint);
  f(sim.startBank);
  f(sim.aimBank);
  f(sim.cardsInShoe);
  f(sim.cutCards);
  f(sim.startTime.hour);
  f(sim.startTime.minute);
  f(sim.startTime.second);
  f(sim.startTime.hundredths);
  f(sim.startDate.month);
  f(sim.startDate.year);
  f(sim.startDate.day);
  f(sim.startDate.dayOfWeek);
  f(sim.SHT);
  f(sim.HDT);
  f(sim.SDT);
  f(sim.HHT);
  f(sim.SPT);
  f(sim.EST);
  f(sim.E10ST);
  f(sim.LST);
  f(sim.countValues);
  f(sim.aceAdjust);
  f(sim.startCount);
  f(sim.su7710);
  f(sim.su8810);
  f(sim.h7710);
  // Neither limit is a multiple of the acMult of 4 set below, so the true-count limits checked
  // after the resume also show which way the division rounds.
  sim.minObs = -37;
  sim.maxObs = 90;
  f(sim.acCorrLow);
  f(sim.acCorrHigh);
  f(sim.betViewHigh);
  f(sim.betViewLow);
  f(sim.insuranceIndex);
  f(sim.overIndex);
  f(sim.underIndex);
  if constexpr (kCoverBetting) {
    f(sim.spotRow);
    f(sim.spotLastRow);
  }
  f(sim.composition);
  f(sim.decks);
  f(sim.maxSplits);
  f(sim.roundsPerShoe);
  f(sim.players);
  f(sim.counterPosition);
  f(sim.blackjackPayHalves);
  f(sim.overUnderHalves);
  f(sim.dealerSoftStand);
  f(sim.unitMult);
  f(sim.insuranceHalves);
  f(sim.deckResolution);
  f(sim.leaveSegments);
  f(sim.acesInShoe);
  f(sim.betUnits);
  f(sim.handsByCount);
  sim.acMult = 4;
  f(sim.splitCount);
  f(sim.shoe);
  f(sim.tcType);
  f(sim.insuranceDivisor);
  f(sim.doubleAfterSplit);
  f(sim.doubleAnyTwo);
  f(sim.softDoubling);
  f(sim.hardDoubleAnyTwo);
  f(sim.hardDouble9to11);
  f(sim.hardDouble10to11);
  f(sim.dealerHitsSoft17);
  f(sim.holeCardGame);
  f(sim.lateSurrender);
  f(sim.earlySurrender);
  f(sim.earlySurrenderVsTen);
  f(sim.lateSurrenderVsAce);
  f(sim.resplitAces);
  f(sim.multipleDrawSplitAces);
  f(sim.push21VsTenBlackjack);
  f(sim.noSplitDifferentTens);
  f(sim.estimateDecks);
  f(sim.tcOn);
  f(sim.useShufflePoint);
  f(sim.useRoundsPerShoe);
  f(sim.reportAcCorr);
  f(sim.reportUpCardBj);
  f(sim.reportVariables);
  f(sim.aceSideCount);
  f(sim.leaveOn);
  f(sim.faceUp);
  f(sim.usePlayingTable);
  f(sim.overUnderOn);
  f(sim.betsPlacedHalf);
  sim.bankHalf = true;
  sim.sessionResultHalf = true;
  // Saved as true so that the test's later check for false cannot be met by the saved value coming
  // back.
  sim.keepBank = true;
  // Has to come last: it works on the filled values and would be undone by any fill after it.
  KeepWithinRanges(f);
}

// The unary plus promotes small integers to int, so a failing one-byte field is printed as a
// number and not as a character. Strings take the other branch.
template <class T>
void ExpectSame(const T& got, const T& want, const std::string& name) {
  if constexpr (std::is_arithmetic_v<T>)
    EXPECT_EQ(+got, +want) << name;
  else
    EXPECT_EQ(got, want) << name;
}

// Compares element by element, both bounds included, and extends the name at each level, so a
// failure in a nested table reads like name[2][5].
template <class T, long Lo, long Hi>
void ExpectSame(const Range<T, Lo, Hi>& got, const Range<T, Lo, Hi>& want, const std::string& name) {
  for (long i = Lo; i <= Hi; ++i) ExpectSame(got[i], want[i], name + "[" + std::to_string(i) + "]");
}

// Relies on a parameter called was in the calling function. The field's text becomes the label,
// and nested members such as startTime.hour work too.
#define EXPECT_SAME(field) ExpectSame(sim.field, was.field, #field)

// Every field the file holds, compared with the state that was saved.
void ExpectSavedFieldsRestored(const SimState& was, const ResultDistTable& wasDist) {
  EXPECT_SAME(systemName);
  EXPECT_SAME(tableName);
  EXPECT_SAME(tensSameProb);
  EXPECT_SAME(leaveCounts);
  EXPECT_SAME(randSeed);
  EXPECT_SAME(randomSeed);
  // The saved session number comes back in a different field, firstSession, so the macro, which
  // compares a field with its namesake, does not fit.
  ExpectSame(sim.firstSession, was.session, "firstSession");
  EXPECT_SAME(maxShoes);
  EXPECT_SAME(workfileRounds);
  // Compares the contents with the copy taken at the save; comparing the pointers would say
  // nothing about the restored numbers.
  ExpectSame(*sim.resultDist, wasDist, "resultDist");
  EXPECT_SAME(betsPlaced);
  EXPECT_SAME(handsWon);
  EXPECT_SAME(blackjacksPaid);
  EXPECT_SAME(handsPushed);
  EXPECT_SAME(blackjackPushes);
  EXPECT_SAME(insuranceWon);
  EXPECT_SAME(insuranceLost);
  EXPECT_SAME(softDoubles);
  EXPECT_SAME(hardDoubles);
  EXPECT_SAME(splits);
  EXPECT_SAME(surrenders);
  EXPECT_SAME(overWon);
  EXPECT_SAME(overLost);
  EXPECT_SAME(underWon);
  EXPECT_SAME(underLost);
  EXPECT_SAME(insuranceWonByCount);
  EXPECT_SAME(insuranceLostByCount);
  EXPECT_SAME(roundsAtCount);
  EXPECT_SAME(postDealFreq);
  EXPECT_SAME(spotCovariance);
  EXPECT_SAME(overWonBySide);
  EXPECT_SAME(overLostBySide);
  EXPECT_SAME(underWonBySide);
  EXPECT_SAME(underLostBySide);
  EXPECT_SAME(dealerFinal);
  EXPECT_SAME(dealerBjTenUp);
  EXPECT_SAME(dealerBjAceUp);
  EXPECT_SAME(dealerHitCards);
  EXPECT_SAME(dealerHandSize);
  EXPECT_SAME(sessionsWon);
  EXPECT_SAME(maxSessions);
  EXPECT_SAME(sessionResultSum);
  EXPECT_EQ(sim.shoesPlayed, 5000);  // one less: the next shoe counts it again
  EXPECT_SAME(shoesLeftOnCount);
  EXPECT_SAME(bank);
  EXPECT_SAME(shufflePoint);
  EXPECT_SAME(startBank);
  EXPECT_SAME(aimBank);
  EXPECT_SAME(cardsInShoe);
  EXPECT_SAME(cutCards);
  EXPECT_SAME(startTime.hour);
  EXPECT_SAME(startTime.minute);
  EXPECT_SAME(startTime.second);
  EXPECT_SAME(startTime.hundredths);
  EXPECT_SAME(startDate.month);
  EXPECT_SAME(startDate.year);
  EXPECT_SAME(startDate.day);
  EXPECT_SAME(startDate.dayOfWeek);
  EXPECT_SAME(SHT);
  EXPECT_SAME(HDT);
  EXPECT_SAME(SDT);
  EXPECT_SAME(HHT);
  EXPECT_SAME(SPT);
  EXPECT_SAME(EST);
  EXPECT_SAME(E10ST);
  EXPECT_SAME(LST);
  EXPECT_SAME(countValues);
  EXPECT_SAME(aceAdjust);
  EXPECT_SAME(startCount);
  EXPECT_SAME(su7710);
  EXPECT_SAME(su8810);
  EXPECT_SAME(h7710);
  EXPECT_SAME(minObs);
  EXPECT_SAME(maxObs);
  EXPECT_SAME(acCorrLow);
  EXPECT_SAME(acCorrHigh);
  EXPECT_SAME(betViewHigh);
  EXPECT_SAME(betViewLow);
  EXPECT_SAME(insuranceIndex);
  EXPECT_SAME(overIndex);
  EXPECT_SAME(underIndex);
  if constexpr (kCoverBetting) {
    EXPECT_SAME(spotRow);
    EXPECT_SAME(spotLastRow);
  }
  EXPECT_SAME(composition);
  EXPECT_SAME(decks);
  EXPECT_SAME(maxSplits);
  EXPECT_SAME(roundsPerShoe);
  EXPECT_SAME(players);
  EXPECT_SAME(counterPosition);
  EXPECT_SAME(blackjackPayHalves);
  EXPECT_SAME(overUnderHalves);
  EXPECT_SAME(dealerSoftStand);
  EXPECT_SAME(unitMult);
  EXPECT_SAME(insuranceHalves);
  EXPECT_SAME(deckResolution);
  EXPECT_SAME(leaveSegments);
  EXPECT_SAME(acesInShoe);
  EXPECT_SAME(betUnits);
  EXPECT_SAME(handsByCount);
  EXPECT_SAME(acMult);
  EXPECT_SAME(splitCount);
  EXPECT_SAME(shoe);
  EXPECT_SAME(tcType);
  EXPECT_SAME(insuranceDivisor);
  EXPECT_SAME(doubleAfterSplit);
  EXPECT_SAME(doubleAnyTwo);
  EXPECT_SAME(softDoubling);
  EXPECT_SAME(hardDoubleAnyTwo);
  EXPECT_SAME(hardDouble9to11);
  EXPECT_SAME(hardDouble10to11);
  EXPECT_SAME(dealerHitsSoft17);
  EXPECT_SAME(holeCardGame);
  EXPECT_SAME(lateSurrender);
  EXPECT_SAME(earlySurrender);
  EXPECT_SAME(earlySurrenderVsTen);
  EXPECT_SAME(lateSurrenderVsAce);
  EXPECT_SAME(resplitAces);
  EXPECT_SAME(multipleDrawSplitAces);
  EXPECT_SAME(push21VsTenBlackjack);
  EXPECT_SAME(noSplitDifferentTens);
  EXPECT_SAME(estimateDecks);
  EXPECT_SAME(tcOn);
  EXPECT_SAME(useShufflePoint);
  EXPECT_SAME(useRoundsPerShoe);
  EXPECT_SAME(reportAcCorr);
  EXPECT_SAME(reportUpCardBj);
  EXPECT_SAME(reportVariables);
  EXPECT_SAME(aceSideCount);
  EXPECT_SAME(leaveOn);
  EXPECT_SAME(faceUp);
  EXPECT_SAME(usePlayingTable);
  EXPECT_SAME(overUnderOn);
  EXPECT_SAME(betsPlacedHalf);
  EXPECT_SAME(bankHalf);
  EXPECT_SAME(sessionResultHalf);
}

class PostponeRoundTrip : public ::testing::Test {
 protected:
  // The engine state is global, so each test starts by resetting it and does not depend on what
  // ran before.
  void SetUp() override { FreshEngine(); }
  TempDir dir;
};

TEST_F(PostponeRoundTrip, ResumeRestoresEverySavedField) {
  SetTenPlayingVariables();
  FillSavedFields();
  const std::vector<PlayingVariable> savedVariables = playingVariables;
  ASSERT_TRUE(SavePostponed(dir.path() + "/POSTPONE.007"));
  // Both copies are taken before the draws below, so whatever state those draws advance does not
  // enter the expected values.
  auto was = std::make_unique<SimState>(sim);
  auto wasDist = std::make_unique<ResultDistTable>(*sim.resultDist);
  // The generator's next draws in the postponed run.
  std::vector<Word> draws;
  for (int i = 0; i < 20; ++i) draws.push_back(Random(1000));

  // Wipes the state, and the next line the variables, so that matching values afterwards must come
  // from the file.
  FreshEngine();
  playingVariables.clear();
  // The third parameter is the directory and the fourth the number; together they lead to the
  // POSTPONE.007 saved above. The fifth becomes the report name.
  SetCommandLine({"KVT_SC.INI", "reports", dir.path(), "007", "My simulation"});
  ResumePostponed();

  // Must run before the new draws at the end of the test, which move the generator on from its
  // restored state.
  ExpectSavedFieldsRestored(*was, *wasDist);
  // Stops the test on a mismatch, because the loop below indexes both lists by the saved size.
  ASSERT_EQ(playingVariables.size(), savedVariables.size());
  for (std::size_t i = 0; i < savedVariables.size(); ++i) {
    EXPECT_EQ(playingVariables[i].name, savedVariables[i].name) << i;
    EXPECT_EQ(playingVariables[i].value, savedVariables[i].value) << i;
  }
  EXPECT_EQ(playingVariables[3].value, -99);
  // Ten variables at 16 bytes each.
  EXPECT_EQ(sim.variableBytes, 160);
  EXPECT_FALSE(sim.keepBank);
  EXPECT_EQ(sim.reportName, "My simulation");
  EXPECT_EQ(sim.postponeNumber, "007");
  EXPECT_EQ(sim.postponeDir, dir.path() + "/");
  // The count limits in true counts, divided back by acMult = 4 and truncated toward zero.
  EXPECT_EQ(sim.maxObsTc, 22);
  // -37 / 4 is -9.25, which truncates to -9; rounding down would give -10.
  EXPECT_EQ(sim.minObsTc, -9);
  // The postponed file stays until the resumed run's report is written; then it and its digest go,
  // and the marker file stays for the front end.
  EXPECT_TRUE(Exists(dir.path() + "/POSTPONE.007"));
  EXPECT_EQ(ResumedFile(), dir.path() + "/POSTPONE.007");
  RetireResumedFile();
  EXPECT_FALSE(Exists(dir.path() + "/POSTPONE.007"));
  EXPECT_FALSE(Exists(dir.path() + "/POSTPONE.007.sum"));
  EXPECT_TRUE(Exists(dir.path() + "/START.007"));

  std::vector<Word> resumedDraws;
  for (int i = 0; i < 20; ++i) resumedDraws.push_back(Random(1000));
  EXPECT_EQ(resumedDraws, draws);
}

TEST_F(PostponeRoundTrip, ShoesPlayedZeroStaysZero) {
  SetResumableState();
  // Zero is the exception to the step back by one that the first test expects (5001 to 5000):
  // there is no shoe to count again.
  sim.shoesPlayed = 0;
  ASSERT_TRUE(SavePostponed("POSTPONE.001"));
  FreshEngine();
  // A value other than zero, so the zero expected below has to be written by the resume.
  sim.shoesPlayed = 77;
  SetCommandLine({"KVT_SC.INI", "", "", "001"});
  ResumePostponed();
  EXPECT_EQ(sim.shoesPlayed, 0);
  EXPECT_EQ(sim.reportName, "");  // no fifth parameter
  EXPECT_EQ(ScreenRow(1), std::string(80, ' '));  // the loading line is cleared away
}

TEST_F(PostponeRoundTrip, LongestStringsComeBackWhole) {
  SetResumableState();
  // Exactly 15 and 8 characters, so a field that is one character short in writing or reading
  // would lose the last one.
  sim.systemName = "FIFTEEN CHARS!!";
  sim.tableName = "EIGHTCHR";
  ASSERT_TRUE(SavePostponed("POSTPONE.002"));
  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "", "", "002", "x"});
  ResumePostponed();
  EXPECT_EQ(sim.systemName, "FIFTEEN CHARS!!");
  EXPECT_EQ(sim.tableName, "EIGHTCHR");
}

}  // namespace
