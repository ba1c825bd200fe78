// The sections of the postponed-simulation file: their temporary files, record sizes, byte counts
// and the order of the fields in each. One layout serves saving and resuming, so the two cannot drift
// apart: an Io object either writes each field it is shown or reads it back (SectionWriter and
// SectionReader in postpone_io.h).
#pragma once
#include <string>

#include "core/build.h"
#include "core/sim_state.h"

// Section numbers in file order.
enum PostponeSection {
  // Numbers run from 1 without gaps, so kBooleanSection is 9. A name put in between renumbers the
  // ones after it, and their place in the file moves with the number.
  kStringSection = 1,
  kVariableSection,
  kSingleSection,
  kLongIntSection,
  kIntegerSection,
  kWordSection,
  kShortIntSection,
  kByteSection,
  kBooleanSection
};
// Both bounds are inclusive. A section added after kBooleanSection must become the new
// kLastSection.
inline constexpr int kFirstSection = kStringSection;
inline constexpr int kLastSection = kBooleanSection;

// Name of the section's temporary file, beside the postponed-simulation file.
const char* SectionTempFile(int section);
// The size must not be 0: ReadSection in resume.cpp divides a section's start by it to find the
// first record and multiplies back. A start that is no multiple of it would be rounded down into
// the section before.
int SectionRecordSize(int section);
// Bytes of the section in this kind of build; the playing-variable section holds variableBytes.
long SectionBytes(int section, long variableBytes);
// First byte of the section in the file.
long SectionStart(int section, long variableBytes);
// Length of a complete postponed-simulation file of this kind of build.
long PostponedFileSize(long variableBytes);

// ---------------------------------------------------------------------------------------------------
// Field order of each section. Io provides Text, Real32, Long, Counter32, Int16, Word16, Short8, Byte8
// and Flag8, and the constant kReading.

template <class Io>
void LayoutStrings(Io& io, std::string& variableBytesText) {
  io.Text(sim.systemName, 15);
  io.Text(sim.tableName, 8);
  // The length of the playing-variable section as decimal text. A resume reads this section first,
  // because the starts of the later sections depend on this number. It accepts one to nine digits
  // and a multiple of 16, so "48" stands for three variables and "50" is refused.
  io.Text(variableBytesText, 255);
}

template <class Io>
void LayoutSingles(Io& io) {
  io.Real32(sim.tensSameProb);
  // Elements are counted from 1, which makes eleven values in the section with tensSameProb.
  for (int i = 1; i <= 10; ++i) io.Real32(sim.leaveCounts[i]);
}

// The seeds, the run's limits and nearly all of its result counters. A value is tied to its field
// by position alone, so a call added, dropped or moved shifts what follows it. Two swapped fields
// of the same width leave the file's length unchanged, and the length check of a resume would not
// notice.
template <class Io>
void LayoutLongInts(Io& io) {
  io.Long(sim.randSeed);
  io.Long(sim.randomSeed);
  // The session current at the postponement becomes the first session of the resumed run.
  if constexpr (Io::kReading)
    io.Long(sim.firstSession);
  else
    io.Long(sim.session);
  io.Long(sim.maxShoes);
  io.Long(sim.workfileRounds);

  // There are 43 rows, from -21 to 21, with the count running fastest. The table is reached
  // through a pointer, so its storage must exist before a resume reads into it.
  for (int h = -21; h <= 21; ++h)
    for (int c = kMinCount; c <= kMaxCount; ++c) io.Counter32((*sim.resultDist)[h][c], "resultDist");

  // The two kinds of build keep different orders. With cover betting the totals by count follow
  // after all the rows; without it they are mixed in among the fields of row 0. Merging the
  // branches would move fields, and files already saved would be read into the wrong ones.
  if constexpr (kCoverBetting) {
    for (int r = kRowLo; r <= kRowHi; ++r) {
      for (int c = kMinCount; c <= kMaxCount; ++c) {
        io.Counter32(sim.betsPlaced[r][c], "betsPlaced");
        io.Counter32(sim.handsWon[r][c], "handsWon");
        io.Counter32(sim.blackjacksPaid[r][c], "blackjacksPaid");
        io.Counter32(sim.handsPushed[r][c], "handsPushed");
        io.Counter32(sim.blackjackPushes[r][c], "blackjackPushes");
        io.Counter32(sim.insuranceWon[r][c], "insuranceWon");
        io.Counter32(sim.insuranceLost[r][c], "insuranceLost");
        io.Counter32(sim.softDoubles[r][c], "softDoubles");
        io.Counter32(sim.hardDoubles[r][c], "hardDoubles");
        io.Counter32(sim.splits[r][c], "splits");
        io.Counter32(sim.surrenders[r][c], "surrenders");
        io.Counter32(sim.overWon[r][c], "overWon");
        io.Counter32(sim.overLost[r][c], "overLost");
        io.Counter32(sim.underWon[r][c], "underWon");
        io.Counter32(sim.underLost[r][c], "underLost");
      }
    }
    // These arrays have no row index, so they stand outside the row loop; inside it they would be
    // stored once for each row.
    for (int c = kMinCount; c <= kMaxCount; ++c) {
      io.Counter32(sim.insuranceWonByCount[c], "insuranceWonByCount");
      io.Counter32(sim.insuranceLostByCount[c], "insuranceLostByCount");
      io.Counter32(sim.roundsAtCount[c], "roundsAtCount");
      io.Counter32(sim.postDealFreq[c], "postDealFreq");
      io.Counter32(sim.spotCovariance[c], "spotCovariance");
      io.Counter32(sim.overWonBySide[c], "overWonBySide");
      io.Counter32(sim.overLostBySide[c], "overLostBySide");
      io.Counter32(sim.underWonBySide[c], "underWonBySide");
      io.Counter32(sim.underLostBySide[c], "underLostBySide");
    }
  } else {
    // Only row 0 is stored in this kind of build. The fixed index lets the calls use the same
    // two-dimensional arrays as the other branch.
    const int r = 0;
    for (int c = kMinCount; c <= kMaxCount; ++c) {
      io.Counter32(sim.betsPlaced[r][c], "betsPlaced");
      io.Counter32(sim.handsWon[r][c], "handsWon");
      io.Counter32(sim.blackjacksPaid[r][c], "blackjacksPaid");
      io.Counter32(sim.handsPushed[r][c], "handsPushed");
      io.Counter32(sim.blackjackPushes[r][c], "blackjackPushes");
      io.Counter32(sim.insuranceWon[r][c], "insuranceWon");
      io.Counter32(sim.insuranceLost[r][c], "insuranceLost");
      io.Counter32(sim.insuranceWonByCount[c], "insuranceWonByCount");
      io.Counter32(sim.insuranceLostByCount[c], "insuranceLostByCount");
      io.Counter32(sim.roundsAtCount[c], "roundsAtCount");
      io.Counter32(sim.postDealFreq[c], "postDealFreq");
      io.Counter32(sim.softDoubles[r][c], "softDoubles");
      io.Counter32(sim.hardDoubles[r][c], "hardDoubles");
      io.Counter32(sim.splits[r][c], "splits");
      io.Counter32(sim.surrenders[r][c], "surrenders");
      io.Counter32(sim.spotCovariance[c], "spotCovariance");
      io.Counter32(sim.overWon[r][c], "overWon");
      io.Counter32(sim.overLost[r][c], "overLost");
      io.Counter32(sim.underWon[r][c], "underWon");
      io.Counter32(sim.underLost[r][c], "underLost");
      io.Counter32(sim.overWonBySide[c], "overWonBySide");
      io.Counter32(sim.overLostBySide[c], "overLostBySide");
      io.Counter32(sim.underWonBySide[c], "underWonBySide");
      io.Counter32(sim.underLostBySide[c], "underLostBySide");
    }
  }

  // Ten up cards by ten final totals give 100 counters. The highest total, 26, comes from a ten
  // drawn to 16.
  for (int up = 2; up <= 11; ++up)
    for (int t = 17; t <= 26; ++t) io.Counter32(sim.dealerFinal[up][t], "dealerFinal");
  io.Counter32(sim.dealerBjTenUp, "dealerBjTenUp");
  io.Counter32(sim.dealerBjAceUp, "dealerBjAceUp");
  for (int v = 2; v <= 11; ++v) io.Counter32(sim.dealerHitCards[v], "dealerHitCards");
  for (int n = 2; n <= 17; ++n) io.Counter32(sim.dealerHandSize[n], "dealerHandSize");

  io.Counter32(sim.sessionsWon, "sessionsWon");
  // A limit, not a counter, but its place between the counters is part of the file's order.
  io.Long(sim.maxSessions);
  io.Counter32(sim.sessionResultSum, "sessionResultSum");
  // After a resume has read and checked this, ResumePostponed takes one off if it is above 0, so a
  // stored 8 goes on as 7.
  io.Counter32(sim.shoesPlayed, "shoesPlayed");
  io.Counter32(sim.shoesLeftOnCount, "shoesLeftOnCount");
}

template <class Io>
void LayoutIntegers(Io& io) {
  // The only field of its section. The flag bankHalf that goes with it lies at the end of the
  // boolean section.
  io.Int16(sim.bank);
}

template <class Io>
void LayoutWords(Io& io) {
  io.Word16(sim.shufflePoint);
  io.Word16(sim.startBank);
  io.Word16(sim.aimBank);
  io.Word16(sim.cardsInShoe);
  // The cut cards too are counted from 1, and all ten are stored whether used or not.
  for (int i = 1; i <= 10; ++i) io.Word16(sim.cutCards[i]);
  io.Word16(sim.startTime.hour);
  io.Word16(sim.startTime.minute);
  io.Word16(sim.startTime.second);
  io.Word16(sim.startTime.hundredths);
  // The year stands between month and day. Putting the date into calendar order would exchange
  // values of equal width in files already saved.
  io.Word16(sim.startDate.month);
  io.Word16(sim.startDate.year);
  io.Word16(sim.startDate.day);
  io.Word16(sim.startDate.dayOfWeek);
}

// A decision table row by row, rows and up cards ascending.
template <class Io, class Table>
void LayoutTable(Io& io, Table& table) {
  // Both loops take references, so that a reader fills the table itself; with copies the values
  // read would be lost. The table's declared bounds decide how many bytes it takes in the file.
  for (auto& row : table)
    for (auto& entry : row) io.Short8(entry);
}

template <class Io>
void LayoutShortInts(Io& io) {
  // SHT has a single dimension and is walked directly, while the seven tables after it go through
  // LayoutTable.
  for (auto& entry : sim.SHT) io.Short8(entry);
  LayoutTable(io, sim.HDT);
  LayoutTable(io, sim.SDT);
  LayoutTable(io, sim.HHT);
  LayoutTable(io, sim.SPT);
  LayoutTable(io, sim.EST);
  LayoutTable(io, sim.E10ST);
  LayoutTable(io, sim.LST);
  // Indexes are card values from 2 to 11, where 11 is the ace.
  for (int v = 2; v <= 11; ++v) io.Short8(sim.countValues[v]);
  io.Short8(sim.aceAdjust);
  io.Short8(sim.startCount);
  io.Short8(sim.su7710);
  io.Short8(sim.su8810);
  io.Short8(sim.h7710);
  // The matching minObsTc and maxObsTc are not stored. ResumePostponed derives them by dividing by
  // acMult, which comes from the byte section, so they can be set only after all sections are
  // read: a maxObs of 12 with acMult 2 gives 6.
  io.Short8(sim.minObs);
  io.Short8(sim.maxObs);
  io.Short8(sim.acCorrLow);
  io.Short8(sim.acCorrHigh);
  io.Short8(sim.betViewHigh);
  io.Short8(sim.betViewLow);
  io.Short8(sim.insuranceIndex);
  io.Short8(sim.overIndex);
  io.Short8(sim.underIndex);
  // The two values of a spot lie side by side, spot after spot. These bytes exist only with cover
  // betting, which is one reason the builds' files differ in length.
  if constexpr (kCoverBetting) {
    for (int s = 1; s <= kMaxSpots; ++s) {
      io.Short8(sim.spotRow[s]);
      io.Short8(sim.spotLastRow[s]);
    }
  }
}

template <class Io>
void LayoutBytes(Io& io) {
  for (int v = 2; v <= 11; ++v) io.Byte8(sim.composition[v]);
  io.Byte8(sim.decks);
  io.Byte8(sim.maxSplits);
  io.Byte8(sim.roundsPerShoe);
  io.Byte8(sim.players);
  io.Byte8(sim.counterPosition);
  io.Byte8(sim.blackjackPayHalves);
  io.Byte8(sim.overUnderHalves);
  io.Byte8(sim.dealerSoftStand);
  io.Byte8(sim.unitMult);
  io.Byte8(sim.insuranceHalves);
  io.Byte8(sim.overUnderHalves);  // stored a second time; a reader consumes both
  io.Byte8(sim.deckResolution);
  io.Byte8(sim.leaveSegments);
  // Follows from decks and composition[11] but is stored all the same; a resume compares the
  // three.
  io.Byte8(sim.acesInShoe);
  // With cover betting all the bets come first and then the hands; without it a bet and a hand
  // count alternate for each count.
  if constexpr (kCoverBetting) {
    for (int r = kRowLo; r <= kRowHi; ++r)
      for (int c = kMinCount; c <= kMaxCount; ++c) io.Byte8(sim.betUnits[r][c]);
    for (int c = kMinCount; c <= kMaxCount; ++c) io.Byte8(sim.handsByCount[c]);
  } else {
    for (int c = kMinCount; c <= kMaxCount; ++c) {
      io.Byte8(sim.betUnits[0][c]);
      io.Byte8(sim.handsByCount[c]);
    }
  }
  io.Byte8(sim.acMult);
  io.Short8(sim.splitCount);  // a signed byte kept among the bytes: the same bit pattern
  // All kMaxCards places are stored however few cards are in play. This keeps the section's length
  // fixed, so the file's length depends on the playing variables alone. The checks of a resume
  // look only at the first cardsInShoe places.
  for (int i = 1; i <= kMaxCards; ++i) io.Byte8(sim.shoe[i]);
  io.Byte8(sim.tcType);
  io.Byte8(sim.insuranceDivisor);
}

// BooleanName in resume_checks.cpp repeats this order to name a faulty byte by its position. A
// flag added, removed or moved here must be changed there as well, or the message names the wrong
// field.
template <class Io>
void LayoutBooleans(Io& io) {
  io.Flag8(sim.doubleAfterSplit);
  io.Flag8(sim.doubleAnyTwo);
  io.Flag8(sim.softDoubling);
  io.Flag8(sim.hardDoubleAnyTwo);
  io.Flag8(sim.hardDouble9to11);
  io.Flag8(sim.hardDouble10to11);
  io.Flag8(sim.dealerHitsSoft17);
  io.Flag8(sim.holeCardGame);
  io.Flag8(sim.lateSurrender);
  io.Flag8(sim.earlySurrender);
  io.Flag8(sim.earlySurrenderVsTen);
  io.Flag8(sim.lateSurrenderVsAce);
  io.Flag8(sim.resplitAces);
  io.Flag8(sim.multipleDrawSplitAces);
  io.Flag8(sim.push21VsTenBlackjack);
  io.Flag8(sim.noSplitDifferentTens);
  io.Flag8(sim.estimateDecks);
  io.Flag8(sim.tcOn);
  io.Flag8(sim.useShufflePoint);
  io.Flag8(sim.useRoundsPerShoe);
  io.Flag8(sim.reportAcCorr);
  io.Flag8(sim.reportUpCardBj);
  io.Flag8(sim.reportVariables);
  io.Flag8(sim.aceSideCount);
  io.Flag8(sim.leaveOn);
  io.Flag8(sim.faceUp);
  io.Flag8(sim.usePlayingTable);
  io.Flag8(sim.overUnderOn);
  // The count runs fastest within a row; BooleanName relies on this when it turns a position back
  // into row and count.
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = kMinCount; c <= kMaxCount; ++c) io.Flag8(sim.betsPlacedHalf[r][c]);
  io.Flag8(sim.bankHalf);
  io.Flag8(sim.sessionResultHalf);
}
