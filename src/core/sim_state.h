// The engine's one global state: rules, tables, shoe, counts, money, round scratch, statistics and
// results. Field names and widths are those the postponed-simulation file stores.
#pragma once
#include <cstdint>
#include <string>

#include "core/build.h"
#include "core/range.h"
#include "core/types.h"
#include "platform/clock.h"

inline constexpr int kMinCount = -90;
inline constexpr int kMaxCount = 90;
inline constexpr int kMaxCards = 1000;
inline constexpr int kMaxSpots = 9;
inline constexpr int kMaxOtherPlayers = 9;

template <class T>
using CountTable = Range<T, kMinCount, kMaxCount>;
// A per-count table for each bet row; the cover builds have rows -1..1, the others row 0 only.
template <class T>
using RowTable = Range<CountTable<T>, kRowLo, kRowHi>;
// Result of a spot in half bets (-21..21) by betting count.
using ResultDistTable = Range<CountTable<Counter>, -21, 21>;

struct SimState {
  // Rules and table.
  Byte decks = 0;
  Range<Byte, 2, 11> composition{};
  Word cardsInShoe = 0;
  Byte acesInShoe = 0;
  Word shufflePoint = 0;
  bool useShufflePoint = false;
  Byte roundsPerShoe = 0;
  bool useRoundsPerShoe = false;
  Word startingCard = 1;
  Byte players = 0;
  Byte counterPosition = 0;
  bool faceUp = false;
  bool doubleAfterSplit = false, doubleAnyTwo = false, softDoubling = false, hardDoubleAnyTwo = false,
       hardDouble9to11 = false, hardDouble10to11 = false;
  Range<bool, 0, 255> hardDoubleTotals{};
  bool dealerHitsSoft17 = false;
  Byte dealerSoftStand = 17;
  bool holeCardGame = false;
  bool lateSurrender = false, earlySurrender = false, earlySurrenderVsTen = false, lateSurrenderVsAce = false;
  bool resplitAces = false, multipleDrawSplitAces = false;
  Byte maxSplits = 0;
  bool push21VsTenBlackjack = false;
  bool noSplitDifferentTens = false;
  Single tensSameProb = 0;
  Byte insuranceHalves = 0;
  bool overUnderOn = false;
  Byte overUnderHalves = 0;
  Byte blackjackPayHalves = 3;

  // Counting system and strategy.
  std::string systemName;  // at most 15 characters
  std::string tableName;   // at most 8 characters
  bool usePlayingTable = false;
  Range<ShortInt, 2, 11> countValues{};
  Byte tcType = 0;
  bool tcOn = false;
  Byte deckResolution = 0;
  bool estimateDecks = false;
  ShortInt aceAdjust = 0;
  bool aceSideCount = false;
  Byte acMult = 1;
  ShortInt minObs = 0, maxObs = 0;
  ShortInt minObsTc = 0, maxObsTc = 0;
  ShortInt acCorrLow = 0, acCorrHigh = 0;
  ShortInt betViewHigh = 0, betViewLow = 0;
  ShortInt startCount = 0;
  ShortInt insuranceIndex = 0;
  Byte insuranceDivisor = 1;
  ShortInt overIndex = 0, underIndex = 0;
  ShortInt h7710 = 0, su7710 = 0, su8810 = 0;
  Range<Range<ShortInt, 2, 11>, 12, 17> HHT{};
  Range<Range<ShortInt, 2, 11>, 7, 11> HDT{};
  Range<ShortInt, 2, 11> SHT{};
  Range<Range<ShortInt, 2, 8>, 13, 21> SDT{};
  Range<Range<ShortInt, 2, 11>, 2, 11> SPT{};
  Range<Range<ShortInt, 7, 11>, 4, 19> EST{};
  Range<Range<ShortInt, 7, 11>, 12, 17> E10ST{};
  Range<Range<ShortInt, 7, 11>, 12, 17> LST{};

  // Betting, bankroll and stopping.
  RowTable<Byte> betUnits{};
  CountTable<Byte> handsByCount{};
  Byte unitMult = 1;
  Word startBank = 0, aimBank = 0;
  LongInt maxSessions = 0, maxShoes = 0;
  bool leaveOn = false;
  Byte leaveSegments = 0;
  Range<Word, 1, 10> cutCards{};
  Range<Single, 1, 10> leaveCounts{};
  LongInt randomSeed = 0;

  // Derived counting factors.
  Single unitsPerCard = 0, tcUnitFactor = 0, tcCardFactor = 0, acUnitFactor = 0, acCardFactor = 0,
         aceTermTc = 0, aceTermAc = 0, startTc = 0, startAc = 0;

  // Shoe and deal.
  Range<Byte, 1, kMaxCards> shoe{};
  Word dealPos = 1;
  Byte roundsInShoe = 0;
  // Shoe and session totals are 64-bit: an unlimited run passes 2^31 shoes within hours.
  Counter shoesPlayed = 0;
  Counter shoesLeftOnCount = 0;
  Counter savedShoesPlayed = 0;
  std::uint32_t randSeed = 0;  // the random generator's 32-bit seed

  // Counts.
  Integer runningCount = 0;
  Byte acesRemaining = 0;
  Integer pendingCount = 0;
  Byte pendingAces = 0;
  Byte pendingCards = 0;
  Word deckUnitsLeft = 0;
  Single countNow = 0;
  Integer betCount = 0;
  Integer sideCount = 0;
  Integer postDealCount = 0;
  Integer insuranceCount = 0;
  ShortInt playCount = 0;
  ShortInt decisionCount = 0;

  // Money.
  Integer bank = 0;
  bool bankHalf = false;
  LongInt session = 0, firstSession = 1;
  bool keepBank = false;
  Counter sessionsWon = 0;
  Counter sessionResultSum = 0;  // 64-bit: a long run's session results may pass 32 bits
  bool sessionResultHalf = false;

  // Round scratch.
  Range<Byte, 1, kMaxOtherPlayers> otherCard1{}, otherCard2{};
  Byte spotsThisRound = 0, spot = 0;
  Range<Byte, 1, kMaxSpots> spotCard1{}, spotCard2{};
  Byte card1 = 0, card2 = 0;
  Byte dealerUp = 0, dealerHole = 0, dealerTwoCards = 0, dealerTotal = 0;
  ShortInt dealerHits = 0;
  Word dealerDrawPos = 1;
  Byte dealerUnneeded = 1;
  Byte lastCard = 0;
  ShortInt splitCount = 0, handIndex = 0;
  Range<Byte, 0, 9> handTotals{}, handBets{}, handDoubled{};
  ShortInt doubleSplitLevel = 0;
  Byte overUnderTotal = 0;
  Single overUnderTc = 0;
  // 2 x bank + bankHalf snapshots, 32 bits so that a bank above 16383 does not wrap them.
  LongInt handBaseline = 0, firstSpotResult = 0, spotStartBank = 0;
  Range<ShortInt, 1, kMaxSpots> spotRow{}, spotLastRow{};
  Integer lastBetCount = 0;
  Real tensDraw = 0;

  // True while the dealer draws: a shoe renewed then keeps the dealer's cards of the round from going
  // back to the shoe instead of forgetting the dealer's draws. Not stored in the postponed file,
  // which is written between shoes, when it is false.
  bool dealerDrawing = false;

  // Statistics accumulators (64-bit, never wrapping).
  RowTable<Counter> betsPlaced{};
  RowTable<bool> betsPlacedHalf{};
  RowTable<Counter> handsWon{}, handsPushed{}, blackjacksPaid{}, blackjackPushes{};
  RowTable<Counter> insuranceWon{}, insuranceLost{};
  RowTable<Counter> overWon{}, overLost{}, underWon{}, underLost{};
  RowTable<Counter> softDoubles{}, hardDoubles{}, splits{}, surrenders{};
  CountTable<Counter> roundsAtCount{};
  CountTable<Counter> postDealFreq{};
  CountTable<Counter> insuranceWonByCount{}, insuranceLostByCount{};
  CountTable<Counter> overWonBySide{}, overLostBySide{}, underWonBySide{}, underLostBySide{};
  CountTable<Counter> spotCovariance{};
  // In the cover builds this points into the block taken at start-up; otherwise into static storage.
  ResultDistTable* resultDist = nullptr;
  Counter dealerBjTenUp = 0, dealerBjAceUp = 0;
  Range<Counter, 2, 11> dealerHitCards{};
  Range<Counter, 2, 17> dealerHandSize{};
  Range<Range<Counter, 17, 26>, 2, 11> dealerFinal{};
  Counter spotProduct = 0;

  // Results computation (rebuilt by ComputeResults).
  Counter roundsObserved = 0, roundsWatched = 0;  // held exactly
  Real averageBet = 0;
  RowTable<Real> rowShare{}, rowShareVar{}, handMean{}, handMeanVar{};
  CountTable<Single> countShare{}, countShareVar{}, countAdvantage{}, countAdvantageVar{};
  Real initialBetAdvantage = 0, initialBetAdvantageSe = 0;
  Counter insuranceNet = 0, insuranceStake = 0;
  Counter overNet = 0, overStake = 0, underNet = 0, underStake = 0;

  // Figures the postponed file has no field for: a postponed simulation keeps them in its digest
  // file. The counter's hands dealt at each post-deal count (the denominator of the insurance share
  // by true count, which handsByCount x postDealFreq gets wrong when the spots vary or the counter
  // only watches); a resume without them marks them unknown and the report falls back to
  // handsByCount x postDealFreq.
  CountTable<Counter> handsByPostDeal{};
  bool handsByPostDealKnown = true;
  // The part of the spots' results that the half-stake steps of resultDist cannot hold (a 6:5
  // blackjack of 2.4 half stakes enters it as 2), by betting count, in 1/B half stakes for a
  // payoff A:B of the extensions: the sum of (exact - bucket) and of (exact^2 - bucket^2), B^2
  // times. The spread of a hand's result adds them back. Zero unless blackjack pays A:B.
  CountTable<Counter> resultFractionSum{}, resultFractionSquareSum{};

  // Run identification and console.
  ClockTime startTime{};
  ClockDate startDate{};
  std::string reportDir, reportName, reportPath;
  LongInt workfileRounds = 0;
  bool reportAcCorr = false, reportUpCardBj = false, reportVariables = false;
  std::string postponeDir, postponeNumber;
  LongInt variableBytes = 0;
  bool showResults = false, showVariables = false, showRules = false, postponeRequested = false,
       returnToMain = false;

};

extern SimState sim;

// Gives sim.resultDist its storage: the heap block in the cover builds, static storage otherwise.
// Returns false when the block cannot be had.
bool AllocateResultDist();

// Puts the whole state back to its initial values with the result distribution attached and zeroed
// (for tests and a fresh start).
void ResetSimState();
