// The report's header and the betting-units block.
#include "report/report_header.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "report/report_file.h"
#include "core/extensions.h"
#include "tables/playing_variables.h"

namespace {

// Width of the framed banner lines: a closing "*" in column 65.
constexpr int kBannerWidth = 65;

std::string Repeat(const std::string& text, int count) {
  std::string line;
  for (int i = 0; i < count; ++i) line += text;
  return line;
}

std::string TwoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// "  *", the text centred between equal numbers of blanks, and "*" in the last column.
std::string FramedLine(const std::string& text) {
  const int inner = kBannerWidth - 4;
  const int blanks = (inner - int(text.size())) / 2;
  std::string line = "  *" + std::string(std::size_t(blanks), ' ') + text;
  line.resize(std::size_t(kBannerWidth - 1), ' ');
  return line + "*";
}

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

void WriteShoeRules() {
  ReportLine(IntText(sim.decks) + " deck" + (sim.decks == 1 ? "" : "s"));
  if (sim.useShufflePoint) {
    ReportLine();
    const Real penetration = Ratio(Real(sim.shufflePoint), Real(sim.cardsInShoe)) * 100;
    ReportLine("Shufflepoint " + IntText(sim.shufflePoint) + " cards, (" + FixedText(penetration, 2) +
               "% penetration)");
  } else {
    ReportLine("No cut card");
  }
  if (sim.useRoundsPerShoe) {
    ReportLine();
    ReportLine("Rounds per shoe (deck): " + IntText(sim.roundsPerShoe));
  }
  if (sim.startingCard > 1) ReportLine("Starting at card: " + IntText(sim.startingCard));
  ReportLine();
  ReportLine(sim.faceUp ? "Face up game" : "Face down game");
  ReportLine();
  ReportLine(sim.players == 1 ? std::string("Head on game")
                              : IntText(sim.players) + " players including the counter");
  if (sim.players > 1) {
    ReportLine();
    ReportLine("Counter's position: " + IntText(sim.counterPosition));
  }
}

void WriteCountingRules() {
  ReportLine();
  std::string system = "System used is " + sim.systemName;
  if (sim.systemName != "basic strategy" && sim.countValues[11] == 0)
    system += sim.aceSideCount ? " with ace side count and" : " without ace side count and";
  system += sim.usePlayingTable ? " with playing table " + sim.tableName : std::string(" with basic strategy play");
  ReportLine(system);
  ReportLine();
  if (sim.tcOn) {
    ReportLine(kRoundTrueCount ? "KVT rounds when calculating the true count"
                               : "KVT truncates when calculating the true count");
    if (sim.deckResolution == 0)
      ReportLine("Remaining decks estimated exactly for true count conversion");
    else
      ReportLine("Remaining decks estimated to nearest 1/" + IntText(sim.deckResolution) +
                 " for true count conversion");
  } else {
    ReportLine("No true count conversion");
  }
  if (sim.tcType > 1)
    ReportLine("KVT divides running count by the number of 1/" + IntText(sim.tcType) + " decks remaining");
}

void WritePayoffRules() {
  if (BlackjackPayoffNamed()) {
    ReportLine();
    ReportLine(BlackjackPayoffText());
  }
  if (sim.overUnderOn) {
    ReportLine();
    ReportLine("Over/Under 13 rule is available");
    ReportLine("The O/U bet is " + IntText(sim.overUnderHalves) + " halves of the original bet");
  }
  ReportLine();
  ReportLine(sim.holeCardGame ? "American rules - hole card game" : "European rules - no hole card game");
}

void WritePlayRules() {
  ReportLine();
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
  ReportLine(sim.dealerHitsSoft17 ? "Dealer hits soft 17" : "Dealer stands on all 17");
  ReportLine();
  for (const std::string& line : DoublingRuleTexts()) ReportLine(line);
  ReportLine();
  ReportLine(sim.doubleAfterSplit ? "Doubling is allowed after splitting" : "Doubling is not allowed after splitting");
}

void WriteSplitAndInsuranceRules() {
  ReportLine();
  ReportLine(SplitRuleText());
  ReportLine();
  ReportLine(sim.resplitAces ? "Resplitting of aces is allowed" : "No resplit of aces");
  ReportLine();
  ReportLine(sim.multipleDrawSplitAces ? "Multiple draw to split aces" : "Only one card to split aces");
  if (sim.push21VsTenBlackjack) {
    ReportLine();
    ReportLine("Player's 21 pushes dealer's blackjack with 10 as up card");
  }
  ReportLine();
  ReportLine(sim.noSplitDifferentTens ? "Different tens cannot be split" : "Different tens can be split");
  ReportLine();
  ReportLine("Insurance is " + IntText(sim.insuranceHalves) + " hal" + (sim.insuranceHalves > 1 ? "ves" : "f") +
             " of a bet");
}

void WriteLeavingBlock() {
  if (!sim.leaveOn) {
    ReportLine("Do not leave the shoe at any count");
    return;
  }
  const int n = sim.leaveSegments > 10 ? 10 : sim.leaveSegments;
  std::string counts = "Leaving on adjusted counts: ";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) counts += ",";
    if (sim.leaveCounts[i] > -10) counts += " ";
    counts += FixedText(sim.leaveCounts[i], 1);
  }
  ReportLine(counts);
  ReportLine();
  std::string cuts = "Corresponding to cut cards:   ";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) cuts += ",  ";
    if (sim.cutCards[i] < 10)
      cuts += "  ";
    else if (sim.cutCards[i] < 100)
      cuts += " ";
    cuts += IntText(sim.cutCards[i]);
  }
  ReportLine(cuts);
}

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
  if (sim.composition[10] < 10) line += " ";
  line += "   " + IntText(sim.composition[10]);
  line += "   " + IntText(sim.composition[11]);
  ReportLine(line);
}

// A value in three places: a blank unless negative, a blank when below 10 in size, the value.
std::string ValueInThree(int value) {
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
int BetViewFirst() { return sim.betViewLow > sim.betViewHigh ? BetViewLast() : ClampCount(sim.betViewLow); }

Real BetInUnits(int r, int k) { return Ratio(Real(sim.betUnits[r][k]), Real(sim.unitMult)); }

std::string CoverBetList(int r) {
  std::string list;
  for (int k = BetViewFirst(); k <= BetViewLast(); ++k) {
    if (k > BetViewFirst()) list += ", ";
    const Real bet = BetInUnits(r, k);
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
      if (bet < 10 && bet > -10) list += " ";
    }
  }
  return list;
}

int Divided(int value, int divisor) { return divisor == 0 ? 0 : value / divisor; }

}  // namespace

ClockDate reportFinishDate;
ClockTime reportFinishTime;

std::string ReportDateTime(const ClockDate& date, const ClockTime& time) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + IntText(date.year) + " at " +
         (time.hour < 10 ? " " : "") + IntText(time.hour) + ":" + TwoDigits(time.minute) + ":" +
         TwoDigits(time.second);
}

long long UserSeed(LongInt randomSeed) {
  // Formed in 64 bits: at the largest seed s + 1 would not fit in 32.
  return (static_cast<long long>(randomSeed) + 1) / 2 + 1073741823;
}

void WriteReportHeader() {
  WriteBanner();
  WriteTimesAndSeed();
  WriteShoeRules();
  WriteCountingRules();
  WritePayoffRules();
  WritePlayRules();
  WriteSplitAndInsuranceRules();
  if (sim.reportVariables) WriteVariablesList();
  ReportLine();
  WriteLeavingBlock();
  WriteDeckBlock();
  ReportLine();
  ReportLine();
}

void WriteVariablesList() {
  std::size_t i = 0;
  auto next = [&]() -> const PlayingVariable* {
    return i < playingVariables.size() ? &playingVariables[i++] : nullptr;
  };
  ReportLine();
  ReportLine("Predefined variables:");
  if (const PlayingVariable* insurance = next()) {
    ReportText(insurance->name + " = " + ValueInThree(insurance->value));
    const PlayingVariable* divide = next();
    if (divide != nullptr && divide->value == 1) {
      ReportLine("    Buy insurance if true count >= INSURANCE");
    } else {
      ReportLine();
      if (divide != nullptr)
        ReportLine(divide->name + " = " + ValueAfterBlanks(divide->value) +
                   "    Buy insurance if true count >= INSURANCE/INSDIVIDE");
    }
  }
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
    if (k >= 0) counts += " ";
    counts += IntText(k) + ",  ";
    if (std::abs(k) < 10) counts += " ";
  }
  ReportLine(counts + " " + IntText(BetViewLast()));
  ReportLine();
  std::string hands = "Num. of hands played: ";
  for (int k = BetViewFirst(); k <= BetViewLast(); ++k) {
    if (k > BetViewFirst()) hands += ",   ";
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

std::vector<std::string> DoublingRuleTexts() {
  if (sim.doubleAnyTwo) return {"Doubling is allowed on any two cards"};
  if (sim.hardDoubleAnyTwo) return {"Hard doubling on any two cards, soft doubling not allowed"};
  std::string hard;
  if (sim.hardDouble9to11)
    hard = "Hard doubling is allowed only on hard 9,10,11";
  else if (sim.hardDouble10to11)
    hard = "Hard doubling is allowed only on hard 10,11";
  else
    hard = "Hard doubling is allowed only on hard 11";
  return {hard, sim.softDoubling ? "Soft doubling is allowed" : "Soft doubling is not allowed"};
}

std::string SplitRuleText() {
  if (sim.maxSplits == 0) return "Resplitting is not allowed";
  return "Hand can be split " + IntText(sim.maxSplits) + " times, up to " + IntText(sim.maxSplits + 1) + " hands";
}

bool BlackjackPayoffNamed() { return extensionPayoff.den != 0 || sim.blackjackPayHalves != 3; }

long double BlackjackPayoffRatio() {
  if (extensionPayoff.den != 0) return (long double)extensionPayoff.num / extensionPayoff.den;
  return (long double)sim.blackjackPayHalves / 2;
}

std::string BlackjackPayoffText() {
  if (extensionPayoff.den != 0)
    return "BLACKJACK PAYOFF IS " + IntText(extensionPayoff.num) + ":" + IntText(extensionPayoff.den);
  const int n = sim.blackjackPayHalves;
  return "BLACKJACK PAYOFF IS " + (n % 2 == 0 ? IntText(n / 2) + ":1" : IntText(n) + ":2");
}
