/*
 * Copies the engine's rule settings from sim into an ExactRules, and separately checks whether
 * they lie within fixed limits. RulesFromEngine checks nothing itself; UncoveredSetting returns
 * the first limit broken as text, or an empty string when none is. Neither changes sim.
 */
#include "config/engine_rules.h"

#include "core/sim_state.h"

ExactRules RulesFromEngine() {
  ExactRules r;
  r.decks = sim.decks;
  // The ace moves from index 11 in the engine to index 1 here; 2 to 10 keep their places.
  r.perDeck[1] = sim.composition[11];
  for (int v = 2; v <= 10; ++v) r.perDeck[v] = sim.composition[v];
  r.hitSoft17 = sim.dealerHitsSoft17;
  r.holeCard = sim.holeCardGame;
  r.push21VsTenBlackjack = sim.push21VsTenBlackjack;
  r.hardDouble.fill(false);
  for (int t = 4; t <= 21; ++t) r.hardDouble[t] = sim.hardDoubleTotals[t];
  r.softDouble = sim.softDoubling;
  r.doubleAfterSplit = sim.doubleAfterSplit;
  r.maxSplits = sim.maxSplits;
  r.resplitAces = sim.resplitAces;
  r.hitSplitAces = sim.multipleDrawSplitAces;
  r.noSplitDifferentTens = sim.noSplitDifferentTens;
  r.tensSameProb = sim.noSplitDifferentTens ? double(sim.tensSameProb) : 1.0;
  r.lateSurrender = sim.lateSurrender;
  r.earlySurrender = sim.earlySurrender;
  r.earlySurrenderVsTen = sim.earlySurrenderVsTen;
  r.lateSurrenderVsAce = sim.lateSurrenderVsAce;
  // Three halves give 1.5; dividing by 2.0 keeps the fraction.
  r.blackjackPays = sim.blackjackPayHalves / 2.0;
  return r;
}

std::string UncoveredSetting() {
  long cards = 0;
  for (int v = 2; v <= 11; ++v) cards += sim.composition[v];
  if (sim.decks < 1) return "decks: the shoe must hold at least one deck";
  // With 52 cards to a deck, 19 decks (988 cards) pass and 20 (1040) do not.
  if (cards * sim.decks > 1000) return "decks: the shoe holds more than 1000 cards";
  if (cards * sim.decks < 20) return "decks: the shoe holds fewer than 20 cards";
  if (sim.maxSplits > 9) return "maxSplits: more than 9 splits";
  if (sim.blackjackPayHalves == 0) return "blackjackPayHalves: a blackjack must pay something";
  // Counts the whole shoe, so one ten per deck is enough with two decks.
  if (sim.noSplitDifferentTens && sim.composition[10] * sim.decks < 2)
    return "tensPerDeck: the different-tens rule needs two tens in the shoe";
  return "";
}
