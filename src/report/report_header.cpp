// The report's header and the betting-units block.
#include "report/report_header.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/extensions.h"
#include "platform/clock.h"
#include "report/report_file.h"
#include "report/rules_sentences.h"
#include "tables/playing_variables.h"

namespace {

// Width of the framed banner lines: a closing "*" in column 65.
constexpr int kBannerWidth = 65;

// The count is of repeats, not characters: "* " taken 32 times is 64 characters with a blank at
// the end. A count of zero or less gives an empty string.
std::string Repeat(const std::string& text, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += text;
  return line;
}

// Pads to at least two digits and cuts nothing: 7 gives "07" and 123 stays "123".
std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "  *", the text centred between equal numbers of blanks, and "*" in the last column.
std::string FramedLine(const std::string& text) {
  // The opening "  *" takes three columns and the closing "*" one, which leaves 61 for the text. A
  // text of 15 characters gets (61 - 15) / 2 = 23 blanks on each side. The text must not be longer
  // than 61, because the number of blanks is turned into an unsigned size.
  const int inner = kBannerWidth - 4;
  const int blanks = (inner - int(text.size())) / 2;
  std::string line = "  *" + std::string(std::size_t(blanks), ' ') + text;
  // Filling up to column 64 puts the closing star in column 65 whatever the text's length; when
  // the blanks can't be shared equally, the odd one goes to the right.
  line.resize(std::size_t(kBannerWidth - 1), ' ');
  return line + "*";
}

// After two leading blanks the 32 stars stand in columns 3, 5 and so on to 65, so the last one
// lines up with the closing star of the framed lines.
void WriteBanner() {
  ReportLine();
  ReportLine("  " + Repeat("* ", 32));
  ReportLine(FramedLine("T A R V O L E N"));
  ReportLine(FramedLine(kReportVersionText));
  ReportLine("  " + Repeat("* ", 32));
  ReportLine();
  ReportLine();
  ReportLine(Repeat("*", 78));
  ReportLine();
}

void WriteTimesAndSeed() {
  ReportLine("Simulation started  on (MM/DD/YY): " + ReportDateTime(sim.startDate, sim.startTime));
  // The clock is read into locals that are both stored and printed, so the kept finish time can't
  // differ from the one in the report.
  const ClockDate finishDate = GetDate();
  const ClockTime finishTime = GetTime();
  reportFinishDate = finishDate;
  reportFinishTime = finishTime;
  ReportLine("Simulation finished on (MM/DD/YY): " + ReportDateTime(finishDate, finishTime));
  ReportLine("Random seed = " + IntText(UserSeed(sim.randomSeed)));
  ReportLine();
  ReportLine();
  ReportLine(Repeat("* ", 19));
  ReportLine("* R U L E S  &  C O N D I T I O N S *");
  ReportLine(Repeat("* ", 19));
  ReportLine();
}

void WriteShoeRules(const RulesSentences& rules) {
  ReportLine(rules.decks);
  if (sim.useShufflePoint) {
    ReportLine();
    // A shuffle point of 234 in a shoe of 312 cards prints as 75.00% penetration.
    const Real penetration = Ratio(Real(sim.shufflePoint), Real(sim.cardsInShoe)) * 100;
    ReportLine("Shufflepoint " + IntText(sim.shufflePoint) + " cards, (" + FixedText(penetration, 2) +
               "% penetration)");
  } else {
    ReportLine("No cut card");
  }
  // RulesInForce leaves a sentence empty when its setting is not used. Testing for that here drops
  // the separating empty line along with the sentence.
  if (!rules.roundsPerShoe.empty()) {
    ReportLine();
    ReportLine(rules.roundsPerShoe);
  }
  if (!rules.startingCard.empty()) ReportLine(rules.startingCard);
  ReportLine();
  ReportLine(rules.faceUp);
  ReportLine();
  ReportLine(rules.players);
  if (sim.players > 1) {
    ReportLine();
    ReportLine("Counter's position: " + IntText(sim.counterPosition));
  }
}

void WriteCountingRules(const RulesSentences& rules) {
  ReportLine();
  ReportLine(rules.system);
  ReportLine();
  for (const std::string& line : rules.trueCount) ReportLine(line);
}

void WritePayoffRules(const RulesSentences& rules) {
  if (!rules.blackjackPayoff.empty()) {
    ReportLine();
    ReportLine(rules.blackjackPayoff);
  }
  if (sim.overUnderOn) {
    ReportLine();
    ReportLine("Over/Under 13 rule is available");
    // The amount is in halves of a bet, so 2 means a side bet as large as the original one.
    ReportLine("The O/U bet is " + IntText(sim.overUnderHalves) + " halves of the original bet");
  }
  ReportLine();
  ReportLine(rules.holeCard);
}

void WritePlayRules(const RulesSentences& rules) {
  ReportLine();
  // The first flag that is set decides the sentence, so early surrender hides the other settings.
  // The flag for late surrender against an ace is read only when early surrender is limited to the
  // ten.
  if (sim.earlySurrender)
    ReportLine("Early surrender is allowed");
  else if (sim.earlySurrenderVsTen)
    ReportLine(std::string("Early surrender allowed against 10, and ") +
               (sim.lateSurrenderVsAce ? "late surrender is allowed against ace" : "no surrender against ace"));
  else if (sim.lateSurrender)
    ReportLine("Late surrender is allowed");
  else
    ReportLine("Surrender is not allowed");
  ReportLine();
  ReportLine(rules.dealerSoft17);
  ReportLine();
  for (const std::string& line : rules.doubling) ReportLine(line);
  ReportLine();
  ReportLine(rules.doubleAfterSplit);
}

void WriteSplitAndInsuranceRules(const RulesSentences& rules) {
  // The order of this list is the order of printing. Pointers are used so that no sentence is
  // copied. Each sentence brings its own empty line before it, so an empty one leaves no gap.
  for (const std::string* line : {&rules.split, &rules.resplitAces, &rules.splitAcesDraw,
                                  &rules.push21VsTenBlackjack, &rules.differentTens, &rules.insurance}) {
    if (line->empty()) continue;
    ReportLine();
    ReportLine(*line);
  }
}

// The leave counts and their cut cards, an empty line between them.
void WriteLeavingBlock(const RulesSentences& rules) {
  for (std::size_t i = 0; i < rules.leaving.size(); ++i) {
    if (i > 0) ReportLine();
    ReportLine(rules.leaving[i]);
  }
}

// The composition is that of one deck: four of each value from 2 to 9, sixteen tens at index 10
// and four aces at index 11, or 32 + 16 + 4 = 52 cards.
bool StandardDeck() {
  for (int v = 2; v <= 9; ++v)
    if (sim.composition[v] != 4) return false;
  return sim.composition[10] == 16 && sim.composition[11] == 4;
}

void WriteDeckBlock() {
  if (StandardDeck()) return;
  ReportLine();
  ReportLine();
  ReportLine("NON-STANDARD deck used:");
  ReportLine();
  ReportLine("Card value   2   3   4   5   6   7   8   9   10  ace");
  std::string line = "Number    ";
  for (int v = 2; v <= 9; ++v) line += "   " + IntText(sim.composition[v]);
  // The heading gives the 10 column five characters where the earlier columns have four. A
  // one-digit number gets an extra blank so that the ace number after it keeps its place.
  if (sim.composition[10] < 10) line += " ";
  line += "   " + IntText(sim.composition[10]);
  line += "   " + IntText(sim.composition[11]);
  ReportLine(line);
}

// A value in three places: a blank unless negative, a blank when below 10 in size, the value.
std::string ValueInThree(int value) {
  // 5 gives "  5", -5 gives " -5", 12 gives " 12" and -12 gives "-12", so values of one or two
  // digits line up with or without a sign.
  std::string text;
  if (value >= 0) text += " ";
  if (std::abs(value) < 10) text += " ";
  return text + IntText(value);
}

// A blank when the value is below 10, a blank, the value.
std::string ValueAfterBlanks(int value) { return std::string(value < 10 ? " " : "") + " " + IntText(value); }

int ClampCount(int k) { return k < kMinCount ? kMinCount : (k > kMaxCount ? kMaxCount : k); }

// The count indexes of the betting lists: betViewLow to betViewHigh, or betViewHigh alone; kept
// within the tables.
int BetViewLast() { return ClampCount(sim.betViewHigh); }
// Clamping keeps the order of the two limits, so the first index is never above the last and each
// loop from first to last runs at least once. A low of 5 with a high of 3 shows count 3 alone.
int BetViewFirst() { return sim.betViewLow > sim.betViewHigh ? BetViewLast() : ClampCount(sim.betViewLow); }

// Bets are stored multiplied by unitMult: a stored 6 with a unitMult of 2 is shown as 3.0 units.
Real BetInUnits(int r, int k) { return Ratio(Real(sim.betUnits[r][k]), Real(sim.unitMult)); }

std::string CoverBetList(int r) {
  std::string list;
  for (int k = BetViewFirst(); k <= BetViewLast(); ++k) {
    if (k > BetViewFirst()) list += ", ";
    const Real bet = BetInUnits(r, k);
    // Bets are right-aligned in steps of six characters, " 1.0, " beside "12.0, ", the same step
    // as the count line below them in WriteBettingUnits.
    if (bet < 10) list += " ";
    list += FixedText(bet, 1);
  }
  return list;
}

std::string SingleBetList() {
  std::string list;
  for (int k = BetViewFirst(); k <= BetViewLast(); ++k) {
    const Real bet = BetInUnits(kRowLo, k);
    list += FixedText(bet, 1);
    if (k < BetViewLast()) {
      list += ", ";
      // Here the bets are left-aligned, so the filler follows the comma and depends on the bet
      // just written: "1.0,  " and "12.0, " both take six characters.
      if (bet < 10 && bet > -10) list += " ";
    }
  }
  return list;
}

// The quotient is cut to a whole number, so 1001 divided by 2 gives 500. A zero divisor gives 0
// instead of stopping the program.
int Divided(int value, int divisor) { return divisor == 0 ? 0 : value / divisor; }

}  // namespace

ClockDate reportFinishDate;
ClockTime reportFinishTime;

std::string ReportDateTime(const ClockDate& date, const ClockTime& time) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + IntText(date.year) + " at " +
         (time.hour < 10 ? " " : "") + IntText(time.hour) + ":" + TwoDigits(time.minute) + ":" +
         TwoDigits(time.second);
}

// Undoes s = 2 x v - 2147483647. Such a seed is odd, so s + 1 is even and the halving is exact for
// negative seeds too. For v = 1, s is -2147483645; (s + 1) / 2 is -1073741822, and adding
// 1073741823 gives 1 again.
long long UserSeed(LongInt randomSeed) {
  // Formed in 64 bits: at the largest seed s + 1 would not fit in 32.
  return (static_cast<long long>(randomSeed) + 1) / 2 + 1073741823;
}

// Call it when the run is over, because the clock reading made on the way is printed as the finish
// time. The sentences are built once and handed to each block, so all the blocks describe the same
// settings.
void WriteReportHeader() {
  const RulesSentences rules = RulesInForce();
  WriteBanner();
  WriteTimesAndSeed();
  WriteShoeRules(rules);
  WriteCountingRules(rules);
  WritePayoffRules(rules);
  WritePlayRules(rules);
  WriteSplitAndInsuranceRules(rules);
  if (sim.reportVariables) WriteVariablesList();
  ReportLine();
  WriteLeavingBlock(rules);
  WriteDeckBlock();
  ReportLine();
  ReportLine();
}

// The variables are known by their position, not by name: the first eight have fixed meanings and
// the rest are the user's own. Each fixed entry must be taken from the list even when it is not
// printed, or all the later ones would shift. Adding or reordering a predefined variable needs the
// same change here.
void WriteVariablesList() {
  std::size_t i = 0;
  // Hands out the next entry and steps past it. Past the end it gives null without moving, so a
  // short list just leaves out the lines that have no entry.
  auto next = [&]() -> const PlayingVariable* {
    return i < playingVariables.size() ? &playingVariables[i++] : nullptr;
  };
  ReportLine();
  ReportLine("Predefined variables:");
  if (const PlayingVariable* insurance = next()) {
    ReportText(insurance->name + " = " + ValueInThree(insurance->value));
    const PlayingVariable* divide = next();
    // A divisor of 1 changes nothing, so the rule is then worded without it and finishes the
    // insurance line. Otherwise that line is ended first and the divisor gets a line of its own.
    if (divide != nullptr && divide->value == 1) {
      ReportLine("    Buy insurance if true count >= INSURANCE");
    } else {
      ReportLine();
      if (divide != nullptr)
        ReportLine(divide->name + " = " + ValueAfterBlanks(divide->value) +
                   "    Buy insurance if true count >= INSURANCE/INSDIVIDE");
    }
  }
  // Both entries are taken before the over/under setting is tested, which keeps the start count
  // next in line when the side bets are off.
  const PlayingVariable* over = next();
  const PlayingVariable* under = next();
  if (sim.overUnderOn) {
    if (over != nullptr)
      ReportLine(over->name + " = " + ValueInThree(over->value) +
                 "    Take the OVER 13 side bet if true count >= OVERINDEX");
    if (under != nullptr)
      ReportLine(under->name + " = " + ValueInThree(under->value) +
                 "    Take the UNDER 13 bet if true count <= UNDERINDEX");
  }
  // The entry is used up in either case; a value of 99 only suppresses its line.
  if (const PlayingVariable* start = next(); start != nullptr && start->value != 99)
    ReportLine(start->name + " = " + ValueAfterBlanks(start->value) +
               "    The running count starts at STARTCNT for a standard deck");
  if (const PlayingVariable* h7710 = next())
    ReportLine(h7710->name + " = " + ValueInThree(h7710->value) + "    Hit 7,7 versus dealer's 10 if true count < H7710");
  const PlayingVariable* su8810 = next();
  const PlayingVariable* su7710 = next();
  if (sim.earlySurrender || sim.earlySurrenderVsTen || sim.lateSurrender) {
    if (su8810 != nullptr)
      ReportLine(su8810->name + " = " + ValueInThree(su8810->value) +
                 "    Surrender 8,8 vs. dealer's 10 if true count >= SU8810");
    if (su7710 != nullptr)
      ReportLine(su7710->name + " = " + ValueInThree(su7710->value) +
                 "    Surrender 7,7 vs. dealer's 10 if true count >= SU7710");
  }
  ReportLine();
  ReportLine("User defined variables:");
  while (const PlayingVariable* user = next()) ReportLine(user->name + " =" + ValueInThree(user->value));
  ReportLine();
}

void WriteBettingUnits() {
  // With cover betting the bet also depends on how the previous hand ended: row 1 after a win, -1
  // after a loss and 0 after a push. Without it the single list is read from row kRowLo.
  if constexpr (kCoverBetting) {
    ReportLine("BETTING UNITS");
    ReportLine();
    ReportLine("Previous hand");
    ReportLine("won:                 " + CoverBetList(1));
    ReportLine("lost:                " + CoverBetList(-1));
    ReportLine("pushed:              " + CoverBetList(0));
  } else {
    ReportLine("Betting units are:    " + SingleBetList());
  }
  ReportLine();
  std::string counts = "For corresponding AC: ";
  for (int k = BetViewFirst(); k < BetViewLast(); ++k) {
    // Each count fills six characters, in step with the bets: " 5,   ", "-5,   ", " 12,  " and
    // "-12,  ". The last count is written after the loop because no comma follows it.
    if (k >= 0) counts += " ";
    counts += IntText(k) + ",  ";
    if (std::abs(k) < 10) counts += " ";
  }
  ReportLine(counts + " " + IntText(BetViewLast()));
  ReportLine();
  std::string hands = "Num. of hands played: ";
  for (int k = BetViewFirst(); k <= BetViewLast(); ++k) {
    if (k > BetViewFirst()) hands += ",   ";
    // Two places for the number and four for the separator give the same step of six, as long as
    // the number has at most two digits.
    if (sim.handsByCount[k] < 10) hands += " ";
    hands += IntText(sim.handsByCount[k]);
  }
  ReportLine(hands);
  ReportLine();
  ReportLine("Player's bankroll is " + IntText(Divided(sim.startBank, sim.unitMult)));
  ReportLine();
  ReportLine("Aim bankroll is " + IntText(Divided(sim.aimBank, sim.unitMult)));
  ReportLine();
}

// A payoff set by the extension is named whatever its ratio; a zero denominator means that none is
// set.
bool BlackjackPayoffNamed() { return extensionPayoff.den != 0 || sim.blackjackPayHalves != 3; }

long double BlackjackPayoffRatio() {
  // The extension payoff takes precedence over the payoff in halves. The cast comes before the
  // division so that 6:5 gives 1.2 and not a whole number.
  if (extensionPayoff.den != 0) return (long double)extensionPayoff.num / extensionPayoff.den;
  return (long double)sim.blackjackPayHalves / 2;
}

std::string BlackjackPayoffText() {
  if (extensionPayoff.den != 0)
    return "BLACKJACK PAYOFF IS " + IntText(extensionPayoff.num) + ":" + IntText(extensionPayoff.den);
  const int n = sim.blackjackPayHalves;
  // An even number of halves is reduced to whole bets: 4 gives "2:1", while 3 gives "3:2".
  return "BLACKJACK PAYOFF IS " + (n % 2 == 0 ? IntText(n / 2) + ":1" : IntText(n) + ":2");
}
