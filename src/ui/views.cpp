// The variables view and the rules view, drawn once on V and L and left on the screen until ESC.
#include "ui/views.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/build.h"
#include "core/sim_state.h"
#include "report/rules_sentences.h"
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

// Surrender as the rules view words it.
std::string SurrenderLine() {
  if (sim.earlySurrender) return "   Early surrender is allowed";
  if (sim.earlySurrenderVsTen)
    return std::string("   Early surrender is allowed against 10, and ") +
           (sim.lateSurrenderVsAce ? "late surrender is allowed against ace" : "no surrender against ace");
  if (sim.lateSurrender) return "   Late surrender is allowed";
  return "   Surrender is not allowed";
}

// A rule's sentence indented by three blanks; nothing for a rule not in force.
void WriteRule(const std::string& sentence) {
  if (!sentence.empty()) WriteLn("   " + sentence);
}

void WriteRules(const std::vector<std::string>& sentences) {
  for (const std::string& sentence : sentences) WriteRule(sentence);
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
  const RulesSentences rules = RulesInForce();
  ClrScr();
  WriteLn();
  TextColor(kLightGreen);
  WriteLn("   This simulation uses following rules and playing strategy:");
  TextColor(kYellow);
  WriteRule(rules.decks);
  if (sim.useShufflePoint) WriteLn("   Shufflepoint: " + Int(sim.shufflePoint) + " cards");
  WriteRule(rules.roundsPerShoe);
  WriteRule(rules.startingCard);
  WriteRule(rules.players);
  if (sim.players > 1) WriteLn("   Counter's position " + Int(sim.counterPosition));
  WriteRule(rules.system);
  WriteRule(rules.faceUp);
  WriteRules(rules.trueCount);
  WriteRule(rules.blackjackPayoff);
  if (sim.overUnderOn) WriteLn("   Over/Under 13 rules is available");
  WriteRule(rules.holeCard);
  WriteLn(SurrenderLine());
  WriteRule(rules.dealerSoft17);
  WriteRules(rules.doubling);
  WriteRule(rules.doubleAfterSplit);
  WriteRule(rules.split);
  WriteRule(rules.resplitAces);
  WriteRule(rules.splitAcesDraw);
  WriteRule(rules.push21VsTenBlackjack);
  WriteRule(rules.differentTens);
  WriteRule(rules.insurance);
  WriteRules(rules.leaving);
  WriteCompositionLines();
  WriteLn();
  WriteEscapeLine("                  Press ");
  WriteLn();
}
