/*
 * Turns the text fields of settingsRecord into typed values in sim and refuses those the engine
 * cannot hold. ConvertSettings runs its helpers in a fixed order, because later ones use the
 * decks, shoe size and unit multiplier set by earlier ones. CheckSettingsLimits runs afterwards
 * and mostly tests the converted values, but goes back to the record's text where narrowing could
 * have wrapped a bad number into a plausible one. A failed check shows its screen and does not
 * return.
 */
#include "config/settings_conversion.h"

#include <cmath>
#include <string>
#include <vector>

#include "config/settings_record.h"
#include "console/message_screen.h"

namespace {

// The largest signed 32-bit number, stored where the record gives 0 for no limit.
constexpr LongInt kUnlimited = 2147483647;
constexpr long kMaxSubUnits = 32767;  // the bankroll is a signed 16-bit value

bool Bit(Word bits, int n) { return ((bits >> n) & 1) != 0; }

// A whole number of cards kept to 16 bits, from a real that may be far outside them.
Word RoundToWord(Real x) {
  Real r = std::nearbyint(x);
  // Infinity and NaN have no remainder to keep; they give 0, which SetLeaveSegments then reads as
  // the whole shoe.
  if (!std::isfinite(r)) return 0;
  // Reduced before the cast, since converting a real outside the integer's range is undefined.
  // 70000 becomes 4464, and -1 becomes 65535 after the next line.
  r = std::fmod(r, Real(65536));
  if (r < 0) r += 65536;
  return Word(static_cast<long>(r));
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Summed in a long, so that CheckSettingsLimits sees the true shoe size even where the 16-bit
// cardsInShoe has wrapped.
long CardsPerDeck() {
  long cards = 0;
  for (int v = 2; v <= 11; ++v) cards += sim.composition[v];
  return cards;
}

void CheckRange(const std::string& what, long value, long lo, long hi) {
  if (value >= lo && value <= hi) return;
  StopWithSettingsLimit({" " + what + " is " + std::to_string(value) + ".",
                         " It must be from " + std::to_string(lo) + " to " + std::to_string(hi) + "."});
}

// A count setting given in the record as a signed number; it indexes the per-count tables.
template <int N>
void CheckCountText(const std::string& what, const ShortString<N>& text) {
  // Tests the text, not the converted field: a betViewHigh of 300 would be 44 in a signed byte and
  // pass.
  CheckRange(what, IntegerValue(text), -90, 90);
}

// startBank or aimBank: betting units that become sub-units, which a 16-bit bankroll must hold.
template <int N>
void CheckBankroll(const std::string& what, const ShortString<N>& text) {
  // Read again from the record because the value in sim is already multiplied and cut to 16 bits:
  // 4000 units of 20 sub-units are 80000, which would be stored as 14464 and look valid.
  const long units = IntegerValue(text);
  const long mult = sim.unitMult;
  if (units >= 0 && units * mult <= kMaxSubUnits) return;
  StopWithSettingsLimit({" " + what + " is " + std::to_string(units) + " betting units",
                         " of " + std::to_string(mult) + " sub-units each (unitMult).",
                         " It must be from 0 to " + std::to_string(kMaxSubUnits / mult) +
                             " betting units: at most " + std::to_string(kMaxSubUnits) + " sub-units."});
}

// The rules of the table and the side bets.
void ConvertTableRules(const SettingsRecord& r) {
  sim.decks = Byte(IntegerValue(r.decks));
  sim.maxSplits = Byte(IntegerValue(r.maxSplits));
  sim.shufflePoint = Word(IntegerValue(r.shufflePoint));
  sim.roundsPerShoe = Byte(IntegerValue(r.roundsPerShoe));
  sim.players = Byte(IntegerValue(r.players));
  sim.counterPosition = Byte(IntegerValue(r.counterPosition));
  sim.insuranceHalves = Byte(IntegerValue(r.insuranceHalves));
  sim.blackjackPayHalves = Byte(IntegerValue(r.blackjackPayHalves));
  sim.overUnderHalves = Byte(IntegerValue(r.overUnderHalves));
  sim.faceUp = r.faceDown == 0;
  // In these three fields 0 means that the rule is off, so the switches follow from the numbers.
  sim.useRoundsPerShoe = sim.roundsPerShoe != 0;
  sim.useShufflePoint = sim.shufflePoint != 0;
  sim.overUnderOn = sim.overUnderHalves != 0;
}

// The sixteen rule bits.
void CopyRuleBits(Word bits) {
  // The bit numbers are the layout of ruleBits in the record and must match its writer. The flags
  // are taken as given; CorrectRuleFlags settles contradictions afterwards.
  sim.doubleAfterSplit = Bit(bits, 0);
  sim.doubleAnyTwo = Bit(bits, 1);
  sim.softDoubling = Bit(bits, 2);
  sim.hardDoubleAnyTwo = Bit(bits, 3);
  sim.hardDouble9to11 = Bit(bits, 4);
  sim.hardDouble10to11 = Bit(bits, 5);
  sim.dealerHitsSoft17 = Bit(bits, 6);
  sim.holeCardGame = Bit(bits, 7);
  sim.lateSurrender = Bit(bits, 8);
  sim.earlySurrender = Bit(bits, 9);
  sim.earlySurrenderVsTen = Bit(bits, 10);
  sim.lateSurrenderVsAce = Bit(bits, 11);
  sim.resplitAces = Bit(bits, 12);
  sim.multipleDrawSplitAces = Bit(bits, 13);
  sim.push21VsTenBlackjack = Bit(bits, 14);
  sim.noSplitDifferentTens = Bit(bits, 15);
}

// Inconsistent combinations of rule flags, corrected strictly in this order.
void CorrectRuleFlags() {
  // After these two steps doubleAnyTwo is true exactly when hardDoubleAnyTwo and softDoubling both
  // are.
  if (sim.doubleAnyTwo) {
    sim.hardDoubleAnyTwo = true;
    sim.softDoubling = true;
  }
  if (sim.hardDoubleAnyTwo && sim.softDoubling) sim.doubleAnyTwo = true;
  // Must precede the next step, which sets lateSurrender. Otherwise earlySurrenderVsTen with
  // lateSurrenderVsAce, but without a hole card or late surrender, would enter here and lose
  // lateSurrenderVsAce.
  if (sim.lateSurrender && !sim.holeCardGame && !sim.earlySurrender) {
    sim.earlySurrenderVsTen = true;
    sim.lateSurrenderVsAce = false;
  }
  if (sim.earlySurrender || sim.earlySurrenderVsTen) sim.lateSurrender = true;
  // Full early surrender replaces the version against a ten, so LoadStrategyTables reads at most
  // one of the two early tables. The last step must follow, so that lateSurrenderVsAce falls along
  // with it.
  if (sim.earlySurrender) sim.earlySurrenderVsTen = false;
  if (!sim.earlySurrenderVsTen) sim.lateSurrenderVsAce = false;
}

// The deck, the shoe, the shuffle point and the aces.
void SetDeckAndShoe(const SettingsRecord& r) {
  Word cardsPerDeck = 0;
  // Without the custom deck bit the card fields of the record are ignored and a 52-card deck is
  // used.
  if (Bit(r.deckOptions.Value(), 0)) {
    for (int v = 2; v <= 9; ++v) sim.composition[v] = Byte(IntegerValue(r.cardsOfValue[v]));
    sim.composition[10] = Byte(IntegerValue(r.tensPerDeck));
    sim.composition[11] = Byte(IntegerValue(r.acesPerDeck));
    for (int v = 2; v <= 11; ++v) cardsPerDeck = Word(cardsPerDeck + sim.composition[v]);
  } else {
    for (int v = 2; v <= 9; ++v) sim.composition[v] = 4;
    sim.composition[10] = 16;
    sim.composition[11] = 4;
    cardsPerDeck = 52;
  }
  sim.cardsInShoe = Word(sim.decks * cardsPerDeck);
  // The shuffle point can only be limited once the shoe size is known: with 6 standard decks, 400
  // becomes 312.
  if (sim.shufflePoint > sim.cardsInShoe) sim.shufflePoint = sim.cardsInShoe;
  sim.acesInShoe = Byte(sim.decks * sim.composition[11]);
}

// Bet views, run limits, money unit, deck estimate, leave switch and the bet table.
void ConvertBettingSettings(const SettingsRecord& r) {
  sim.betViewHigh = ShortInt(IntegerValue(r.betViewHigh));
  sim.betViewLow = ShortInt(IntegerValue(r.betViewLow));
  sim.aceSideCount = r.aceSideCount != 0;
  sim.maxSessions = IntegerValue(r.maxSessions);
  // Only 0 is replaced. A negative number stays as it is, for CheckSessionsCanPlay to refuse.
  if (sim.maxSessions == 0) sim.maxSessions = kUnlimited;
  sim.maxShoes = IntegerValue(r.maxShoes);
  if (sim.maxShoes == 0) sim.maxShoes = kUnlimited;
  sim.unitMult = Byte(IntegerValue(r.unitMult));
  // Still in betting units here; ConvertBankrolls multiplies it by unitMult later.
  sim.aimBank = Word(IntegerValue(r.aimBank));
  sim.deckResolution = Byte(IntegerValue(r.deckResolution));
  sim.estimateDecks = sim.deckResolution != 0;
  sim.leaveSegments = Byte(IntegerValue(r.leaveSegments));
  sim.leaveOn = sim.leaveSegments != 0;
  // Cover betting builds fill three rows of bets for each count, other builds only row 0.
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    if constexpr (kCoverBetting) {
      for (int row = -1; row <= 1; ++row) sim.betUnits[row][k] = Byte(IntegerValue(r.coverBets[row][k]));
    } else {
      sim.betUnits[0][k] = Byte(IntegerValue(r.betsByCount[k]));
    }
  }
}

// Where each leave segment ends and its leave count.
void SetLeaveSegments(const SettingsRecord& r) {
  if (sim.leaveSegments == 0) return;
  // A single segment spans the whole shoe and keeps its leave count as given, even 0.
  if (sim.leaveSegments == 1) {
    sim.cutCards[1] = sim.cardsInShoe;
    sim.leaveCounts[1] = RealValue(r.leaveCount);
    return;
  }
  // All nine entries are filled, however many segments are in use. A depth is a fraction of the
  // shoe: 0.75 of 312 cards ends the segment at 234.
  for (int i = 1; i <= 9; ++i) {
    const Single depth = RealValue(r.segmentDepths[i]);
    Word cut = RoundToWord(Real(sim.cardsInShoe) * Real(depth));
    // A depth that is malformed or rounds to 0 cards stands for the end of the shoe.
    if (cut == 0) cut = sim.cardsInShoe;
    sim.cutCards[i] = cut;
    Single count = RealValue(r.segmentLeaveCounts[i]);
    // A count of 0 means no entry here, so a typed 0 also becomes -99, which lies below the
    // -90..90 count range.
    if (count == 0.0f) count = -99.0f;
    sim.leaveCounts[i] = count;
  }
  // A closing entry that ends with the shoe, with a count below the -99 used above.
  sim.cutCards[10] = sim.cardsInShoe;
  sim.leaveCounts[10] = -100.0f;
}

// Bankrolls in sub-units and the spots played at each count.
void ConvertBankrolls(const SettingsRecord& r) {
  sim.startBank = Word(IntegerValue(r.startBank));
  for (int k = kMinCount; k <= kMaxCount; ++k) sim.handsByCount[k] = Byte(IntegerValue(r.handsByCount[k]));
  // Needs unitMult and aimBank from ConvertBettingSettings. Running this helper twice would
  // multiply aimBank twice, as only startBank is read afresh.
  sim.startBank = Word(sim.startBank * sim.unitMult);
  sim.aimBank = Word(sim.aimBank * sim.unitMult);
}

// Count multiplier and limits, the seed, the work file and the report sections.
void ConvertCountsAndReport(const SettingsRecord& r) {
  sim.acMult = Byte(IntegerValue(r.acMult));
  sim.minObs = ShortInt(IntegerValue(r.minObs));
  sim.maxObs = ShortInt(IntegerValue(r.maxObs));
  sim.acCorrLow = ShortInt(IntegerValue(r.acCorrLow));
  sim.acCorrHigh = ShortInt(IntegerValue(r.acCorrHigh));
  const std::uint32_t v = std::uint32_t(IntegerValue(r.randomSeed));
  // Unsigned arithmetic wraps instead of overflowing. The result is always odd: 0 gives
  // -2147483647 and 1073741824 gives 1.
  sim.randomSeed = LongInt(2u * v - 2147483647u);
  sim.workfileRounds = IntegerValue(r.workfileRounds);
  const Word options = r.reportOptions.Value();
  sim.reportAcCorr = Bit(options, 0);
  sim.reportUpCardBj = Bit(options, 1);
  sim.reportVariables = Bit(options, 2);
}

}  // namespace

void StopWithSettingsLimit(const std::vector<std::string>& lines) {
  StopWithMessage({{"\a The settings cannot be simulated."},
                   {lines,
                    {" Please correct the settings in the front end (or in the settings text",
                     " given to mksettings) and start the simulation again."}},
                   "                    Press any key to continue"});
}

void ConvertSettings() {
  const SettingsRecord& r = settingsRecord;
  ConvertTableRules(r);
  CopyRuleBits(r.ruleBits.Value());
  CorrectRuleFlags();
  SetDeckAndShoe(r);
  ConvertBettingSettings(r);
  SetLeaveSegments(r);
  ConvertBankrolls(r);
  ConvertCountsAndReport(r);
  sim.reportName = TrimBlanks(r.reportName.Text());
  // A blank report name falls back to this one, so the name check never sees an empty text.
  if (sim.reportName.empty()) sim.reportName = "DEFAULT";
  sim.startingCard = 1;
}

// Refuses ".." anywhere in the name, even between letters. An empty name passes, so callers must
// deal with it themselves.
bool IsPlainFileName(const std::string& name) {
  if (name.find("..") != std::string::npos) return false;
  for (char ch : name) {
    // Where char is signed, characters above 127 would be negative and be taken for control
    // characters.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || c < 32 || c == 127) return false;
  }
  return true;
}

void CheckSettingsLimits() {
  const SettingsRecord& r = settingsRecord;
  // Multiplied as long, because cardsInShoe holds only the low 16 bits of this product.
  const long cards = long(sim.decks) * CardsPerDeck();
  if (cards > kMaxCards)
    StopWithSettingsLimit({" The shoe holds " + std::to_string(cards) + " cards: " + std::to_string(sim.decks) +
                               " decks (decks) of " + std::to_string(CardsPerDeck()) + " cards.",
                           " It must hold from 2 to " + std::to_string(kMaxCards) + " cards."});
  CheckRange("The number of players (players)", sim.players, 1, 9);
  // The seat is limited by the number of players, which the line before has already checked.
  CheckRange("The counter's seat (counterPosition)", sim.counterPosition, 1, sim.players);
  for (int k = kMinCount; k <= kMaxCount; ++k)
    CheckRange("The number of hands at count " + std::to_string(k) + " (handsByCount)", sim.handsByCount[k], 0,
               kMaxSpots);
  // Comes before the bankroll checks, which divide by unitMult when they report a limit.
  CheckRange("The sub-units of a betting unit (unitMult)", sim.unitMult, 1, 255);
  CheckBankroll("The session bankroll (startBank)", r.startBank);
  CheckBankroll("The aim bankroll (aimBank)", r.aimBank);
  CheckRange("The number of leave counts (leaveSegments)", sim.leaveSegments, 0, 9);
  CheckCountText("The lowest count of the bet lists (betViewLow)", r.betViewLow);
  CheckCountText("The highest count of the bet lists (betViewHigh)", r.betViewHigh);
  // The observed counts are clamped to -90..90 after the multiplier is applied; a value beyond a
  // signed byte would wrap before that.
  CheckRange("The lowest observed count (minObs)", IntegerValue(r.minObs), -128, 127);
  CheckRange("The highest observed count (maxObs)", IntegerValue(r.maxObs), -128, 127);
  if (!IsPlainFileName(sim.reportName))
    StopWithSettingsLimit({" The report name (reportName) \"" + sim.reportName + "\" is not a plain file name.",
                           " It may not hold \"/\", \"\\\", \"..\" or control characters."});
}
