// The variables view and the rules view, drawn once on V and L and left on the screen until ESC.
#include "ui/views.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "report/report_header.h"
#include "core/build.h"
#include "core/sim_state.h"
#include "tables/playing_variables.h"

namespace {

std::string Int(long long value) { return std::to_string(value); }

// Indexes of the eight predefined variables, which always head the list in this order.
enum PredefinedVariable { kInsurance, kInsDivide, kOverIndex, kUnderIndex, kStartCnt, kH7710, kSu8810, kSu7710 };
constexpr std::size_t kPredefinedCount = 8;

constexpr int kListRowEnd = 23;     // the user list wraps to the next column when it reaches this row
constexpr int kListColumnStep = 24;
constexpr int kListEntryWidth = 20;  // name, " =", and the value with its alignment blanks

// A blank if the value is not negative, a blank if its absolute value is below 10.
std::string AlignmentBlanks(int value) {
  std::string blanks;
  if (value >= 0) blanks += ' ';
  if (std::abs(value) < 10) blanks += ' ';
  return blanks;
}

// INSDIVIDE and STARTCNT: a blank if the value is below 10, then always a blank.
std::string DivisorBlanks(int value) { return std::string(value < 10 ? "  " : " "); }

// A predefined variable's line at column 3: name and " = " in yellow, the value in light red and
// the explanation in white.
void WriteVariableLine(int row, PredefinedVariable which, const std::string& blanks, const char* explanation,
                       const char* shortForm = nullptr) {
  if (playingVariables.size() <= static_cast<std::size_t>(which)) return;
  const PlayingVariable& variable = playingVariables[which];
  GotoXY(3, row);
  TextColor(kYellow);
  Write(variable.name);
  Write(" = ");
  TextColor(kLightRed);
  Write(blanks + Int(variable.value));
  // An explanation too long for the rest of the row first loses leading blanks (one stays), then
  // gives way to its short form; only that is cut at the right edge, never run on into the next row.
  std::string_view text(explanation);
  const std::size_t room = static_cast<std::size_t>(std::max(0, kScreenCols + 1 - WhereX()));
  while (text.size() > room && text.size() > 1 && text[0] == ' ' && text[1] == ' ') text.remove_prefix(1);
  if (text.size() > room && shortForm != nullptr) text = shortForm;
  TextColor(kWhite);
  Write(text.substr(0, std::min(room, text.size())));
}

// The value of a predefined variable, or `absent` when the list is short of it.
int PredefinedValue(PredefinedVariable which, int absent) {
  return static_cast<std::size_t>(which) < playingVariables.size() ? playingVariables[which].value : absent;
}

void WriteVariableLine(int row, PredefinedVariable which, const char* explanation) {
  WriteVariableLine(row, which, AlignmentBlanks(PredefinedValue(which, 0)), explanation);
}

// A user-defined variable in the list: name and " =" in yellow, the value in light red. 99 and -99
// get one blank less than the other two-digit values.
void WriteUserVariable(int column, int row, const PlayingVariable& variable) {
  const int value = variable.value;
  std::string blanks = AlignmentBlanks(value);
  if (std::abs(value) < 99) blanks += ' ';
  GotoXY(column, row);
  TextColor(kYellow);
  Write(variable.name);
  Write(" =");
  TextColor(kLightRed);
  Write(blanks + Int(value));
  WriteLn();
}

// The user-defined variables in columns of 24 characters from (3, top), as many columns as the
// screen holds; a last line tells how many do not fit.
void WriteUserVariables(int top) {
  int row = top, column = 3;
  for (std::size_t i = kPredefinedCount; i < playingVariables.size(); ++i) {
    if (column + kListEntryWidth - 1 > kScreenCols) {
      const std::size_t left = playingVariables.size() - i;
      GotoXY(3, kListRowEnd);
      TextColor(kWhite);
      Write(left == 1 ? std::string("1 more variable is not shown")
                      : Int(static_cast<long long>(left)) + " more variables are not shown");
      return;
    }
    WriteUserVariable(column, row, playingVariables[i]);
    ++row;
    if (row == kListRowEnd) {
      row = top;
      column += kListColumnStep;
    }
  }
}

// "Press "ESC" to return to the main screen" after the given lead, in white with ESC in light red.
void WriteEscapeLine(const char* lead) {
  TextColor(kWhite);
  Write(lead);
  Write("\"");
  TextColor(kLightRed);
  Write("ESC");
  TextColor(kWhite);
  Write("\" to return to the main screen");
}

std::string DeckLine() { return "   " + Int(sim.decks) + " deck" + (sim.decks == 1 ? "" : "s"); }

std::string SystemLine() {
  std::string line = "   System used is " + sim.systemName;
  if (sim.systemName != "basic strategy" && sim.countValues[11] == 0)
    line += sim.aceSideCount ? " with ace side count and" : " without ace side count and";
  line += sim.usePlayingTable ? " with playing table " + sim.tableName : " with basic strategy play";
  return line;
}

std::string SurrenderLine() {
  if (sim.earlySurrender) return "   Early surrender is allowed";
  if (sim.earlySurrenderVsTen)
    return std::string("   Early surrender is allowed against 10, and ") +
           (sim.lateSurrenderVsAce ? "late surrender is allowed against ace" : "no surrender against ace");
  if (sim.lateSurrender) return "   Late surrender is allowed";
  return "   Surrender is not allowed";
}

std::string InsuranceLine() {
  const int halves = sim.insuranceHalves;
  return "   Insurance is " + Int(halves) + " hal" + (halves <= 1 ? "f" : "ves") + " of a bet";
}

void WriteLeaveLines() {
  if (!sim.leaveOn) {
    WriteLn("   Do not leave the shoe at any count");
    return;
  }
  const int segments = std::min<int>(sim.leaveSegments, 10);
  std::string counts = "   Leaving on adjusted counts: ";
  std::string cuts = "   Corresponding to cut cards:   ";
  for (int i = 1; i <= segments; ++i) {
    if (sim.leaveCounts[i] > -10) counts += ' ';
    counts += RealText(sim.leaveCounts[i], 1);
    if (i < segments) counts += ',';
    const Word cut = sim.cutCards[i];
    if (cut < 10)
      cuts += "  ";
    else if (cut < 100)
      cuts += ' ';
    cuts += Int(cut);
    if (i < segments) cuts += ",  ";
  }
  WriteLn(counts);
  WriteLn(cuts);
}

void WriteCompositionLines() {
  bool standard = true;
  for (int v = 2; v <= 11; ++v)
    if (sim.composition[v] != (v == 10 ? 16 : 4)) standard = false;
  if (standard) return;
  WriteLn("   NON-STANDARD deck is used with cards (2 through ace): ");
  std::string cards = "   ";
  for (int v = 2; v <= 11; ++v) {
    if (v > 2) cards += ", ";
    cards += Int(sim.composition[v]);
  }
  WriteLn(cards);
}

void WriteTrueCountLines() {
  if (!sim.tcOn) {
    WriteLn("   No true count conversion");
  } else {
    WriteLn(kRoundTrueCount ? "   KVT rounds when calculating the true count"
                            : "   KVT truncates when calculating the true count");
    if (sim.deckResolution == 0)
      WriteLn("   Remaining decks estimated exactly for true count conversion");
    else
      WriteLn("   Remaining decks estimated to nearest 1/" + Int(sim.deckResolution) +
              " for true count conversion");
  }
  if (sim.tcType > 1)
    WriteLn("   KVT divides running count by the number of 1/" + Int(sim.tcType) + " decks remaining");
}

}  // namespace

void ShowVariables(bool lateSurrender, bool earlySurrenderVsTen, bool earlySurrender, bool overUnderOn) {
  ClrScr();
  GotoXY(3, 2);
  TextColor(kLightGreen);
  Write("Predefined variables:");
  int row = 3;
  if (PredefinedValue(kInsDivide, 1) == 1) {
    WriteVariableLine(row, kInsurance, "    Buy insurance if true count >= INSURANCE");
  } else {
    WriteVariableLine(row, kInsurance, "");
    row = 4;
    WriteVariableLine(row, kInsDivide, DivisorBlanks(PredefinedValue(kInsDivide, 1)),
                      "    Buy insurance if true count >= INSURANCE/INSDIVIDE");
  }
  ++row;
  if (overUnderOn) {
    WriteVariableLine(row, kOverIndex, "    Take the OVER 13 side bet if true count >= OVERINDEX");
    ++row;
    WriteVariableLine(row, kUnderIndex, "    Take the UNDER 13 bet if true count <= UNDERINDEX");
    ++row;
  }
  const int startCount = PredefinedValue(kStartCnt, 99);
  if (startCount != 99) {
    WriteVariableLine(row, kStartCnt, DivisorBlanks(startCount),
                      "    The running count starts at STARTCNT for a standard deck",
                      " The running count starts at STARTCNT (standard deck)");
    ++row;
  }
  WriteVariableLine(row, kH7710, "    Hit 7,7 versus dealer's 10 if true count < H7710");
  ++row;
  if (lateSurrender || earlySurrenderVsTen || earlySurrender) {
    WriteVariableLine(row, kSu8810, "    Surrender 8,8 vs. dealer's 10 if true count >= SU8810");
    ++row;
    WriteVariableLine(row, kSu7710, "    Surrender 7,7 vs. dealer's 10 if true count >= SU7710");
    ++row;
  }
  ++row;
  GotoXY(3, row);
  TextColor(kLightGreen);
  Write("User defined variables:");
  WriteUserVariables(row + 1);
  GotoXY(21, 24);
  WriteEscapeLine("Press ");
}

void ShowRules() {
  ClrScr();
  WriteLn();
  TextColor(kLightGreen);
  WriteLn("   This simulation uses following rules and playing strategy:");
  TextColor(kYellow);
  WriteLn(DeckLine());
  if (sim.useShufflePoint) WriteLn("   Shufflepoint: " + Int(sim.shufflePoint) + " cards");
  if (sim.useRoundsPerShoe) WriteLn("   Rounds per shoe (deck): " + Int(sim.roundsPerShoe));
  if (sim.startingCard > 1) WriteLn("   Starting at card: " + Int(sim.startingCard));
  if (sim.players == 1)
    WriteLn("   Head on game");
  else
    WriteLn("   " + Int(sim.players) + " players including the counter");
  if (sim.players > 1) WriteLn("   Counter's position " + Int(sim.counterPosition));
  WriteLn(SystemLine());
  WriteLn(sim.faceUp ? "   Face up game" : "   Face down game");
  WriteTrueCountLines();
  if (BlackjackPayoffNamed()) WriteLn("   " + BlackjackPayoffText());
  if (sim.overUnderOn) WriteLn("   Over/Under 13 rules is available");
  WriteLn(sim.holeCardGame ? "   American rules - hole card game" : "   European rules - no hole card game");
  WriteLn(SurrenderLine());
  WriteLn(sim.dealerHitsSoft17 ? "   Dealer hits soft 17" : "   Dealer stands on all 17");
  for (const std::string& line : DoublingRuleTexts()) WriteLn("   " + line);
  WriteLn(sim.doubleAfterSplit ? "   Doubling is allowed after splitting" : "   Doubling is not allowed after splitting");
  WriteLn("   " + SplitRuleText());
  WriteLn(sim.resplitAces ? "   Resplitting of aces is allowed" : "   No resplit of aces");
  WriteLn(sim.multipleDrawSplitAces ? "   Multiple draw to split aces" : "   Only one card to split aces");
  if (sim.push21VsTenBlackjack) WriteLn("   Player's 21 pushes dealer's blackjack with 10 as up card");
  WriteLn(sim.noSplitDifferentTens ? "   Different tens cannot be split" : "   Different tens can be split");
  WriteLn(InsuranceLine());
  WriteLeaveLines();
  WriteCompositionLines();
  WriteLn();
  WriteEscapeLine("                  Press ");
  WriteLn();
}
