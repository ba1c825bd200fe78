/*
 * Turns the rule settings held in sim into finished English sentences, one field for each rule.
 * RulesInForce fills the structure, writing simple rules itself and calling a helper where the
 * wording depends on several settings. It only reads sim, so the result describes the settings at
 * the moment of the call. A setting that is not used leaves its field empty, and WriteReportHeader
 * relies on that to skip the line. The blackjack sentence comes from report_header.cpp, so the two
 * sources use each other's functions.
 */
#include "report/rules_sentences.h"

#include <algorithm>

#include "core/build.h"
#include "core/sim_state.h"
#include "report/report_file.h"
#include "report/report_header.h"

namespace {

std::string SystemText() {
  std::string text = "System used is " + sim.systemName;
  // The ace side count is mentioned only for a counting system that gives the ace no value of its
  // own. The closing "and" leads into the playing table or basic strategy, which is always added.
  if (sim.systemName != "basic strategy" && sim.countValues[11] == 0)
    text += sim.aceSideCount ? " with ace side count and" : " without ace side count and";
  text += sim.usePlayingTable ? " with playing table " + sim.tableName : std::string(" with basic strategy play");
  return text;
}

std::vector<std::string> TrueCountTexts() {
  std::vector<std::string> texts;
  if (sim.tcOn) {
    texts.emplace_back(kRoundTrueCount ? "KVT rounds when calculating the true count"
                                       : "KVT truncates when calculating the true count");
    // A resolution of 0 stands for an exact estimate; 2 prints "to nearest 1/2".
    if (sim.deckResolution == 0)
      texts.emplace_back("Remaining decks estimated exactly for true count conversion");
    else
      texts.emplace_back("Remaining decks estimated to nearest 1/" + IntText(sim.deckResolution) +
                         " for true count conversion");
  } else {
    texts.emplace_back("No true count conversion");
  }
  if (sim.tcType > 1)
    texts.emplace_back("KVT divides running count by the number of 1/" + IntText(sim.tcType) + " decks remaining");
  return texts;
}

// The settings are tried from the widest permission to the narrowest and the first one set
// decides. The first two cover soft hands as well and give one line; the others give a hard and a
// soft line.
std::vector<std::string> DoublingTexts() {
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

std::string SplitText() {
  if (sim.maxSplits == 0) return "Resplitting is not allowed";
  // Each split adds one hand, so 3 splits make up to 4 hands.
  return "Hand can be split " + IntText(sim.maxSplits) + " times, up to " + IntText(sim.maxSplits + 1) + " hands";
}

// The leave counts of the segments and, lined up under them, their cut cards.
std::vector<std::string> LeavingTexts() {
  if (!sim.leaveOn) return {"Do not leave the shoe at any count"};
  // Segments are numbered from 1, and at most ten are listed.
  const int segments = std::min<int>(sim.leaveSegments, 10);
  std::string counts = "Leaving on adjusted counts: ";
  std::string cuts = "Corresponding to cut cards:   ";
  for (int i = 1; i <= segments; ++i) {
    if (i > 1) {
      counts += ",";
      cuts += ",  ";
    }
    // The blank lets -5.0 fill five places like -12.0. With the comma that makes six, the same as
    // a cut card in three places after its comma and two blanks, so negative counts end right
    // above their cut cards.
    if (sim.leaveCounts[i] > -10) counts += " ";
    counts += FixedText(sim.leaveCounts[i], 1);
    if (sim.cutCards[i] < 10)
      cuts += "  ";
    else if (sim.cutCards[i] < 100)
      cuts += " ";
    cuts += IntText(sim.cutCards[i]);
  }
  return {counts, cuts};
}

}  // namespace

RulesSentences RulesInForce() {
  RulesSentences s;
  s.decks = IntText(sim.decks) + " deck" + (sim.decks == 1 ? "" : "s");
  if (sim.useRoundsPerShoe) s.roundsPerShoe = "Rounds per shoe (deck): " + IntText(sim.roundsPerShoe);
  if (sim.startingCard > 1) s.startingCard = "Starting at card: " + IntText(sim.startingCard);
  s.players = sim.players == 1 ? std::string("Head on game") : IntText(sim.players) + " players including the counter";
  s.faceUp = sim.faceUp ? "Face up game" : "Face down game";
  s.system = SystemText();
  s.trueCount = TrueCountTexts();
  // At the usual 3:2 the field stays empty and the report says nothing of the payoff.
  if (BlackjackPayoffNamed()) s.blackjackPayoff = BlackjackPayoffText();
  s.holeCard = sim.holeCardGame ? "American rules - hole card game" : "European rules - no hole card game";
  s.dealerSoft17 = sim.dealerHitsSoft17 ? "Dealer hits soft 17" : "Dealer stands on all 17";
  s.doubling = DoublingTexts();
  s.doubleAfterSplit =
      sim.doubleAfterSplit ? "Doubling is allowed after splitting" : "Doubling is not allowed after splitting";
  s.split = SplitText();
  s.resplitAces = sim.resplitAces ? "Resplitting of aces is allowed" : "No resplit of aces";
  s.splitAcesDraw = sim.multipleDrawSplitAces ? "Multiple draw to split aces" : "Only one card to split aces";
  if (sim.push21VsTenBlackjack) s.push21VsTenBlackjack = "Player's 21 pushes dealer's blackjack with 10 as up card";
  s.differentTens = sim.noSplitDifferentTens ? "Different tens cannot be split" : "Different tens can be split";
  // Only the ending changes: 1 gives "1 half of a bet" and 2 gives "2 halves of a bet".
  s.insurance = "Insurance is " + IntText(sim.insuranceHalves) + " hal" + (sim.insuranceHalves > 1 ? "ves" : "f") +
                " of a bet";
  s.leaving = LeavingTexts();
  return s;
}
