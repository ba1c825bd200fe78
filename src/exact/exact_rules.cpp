/*
 * Builds the one-line rules text by appending a phrase per setting, with some optional rules named
 * only when they are on.
 */
#include "exact/exact_rules.h"

#include <cstdio>

std::string DescribeRules(const ExactRules& r) {
  std::string s;
  if (r.infinite) s += "infinite deck";
  else s += std::to_string(r.decks) + (r.decks == 1 ? " deck" : " decks");
  s += r.hitSoft17 ? ", dealer hits soft 17" : ", dealer stands on soft 17";
  s += r.holeCard ? ", hole card (peek)" : ", no hole card";
  bool any = false;
  for (int t = 4; t <= 21; ++t) any = any || r.hardDouble[t];
  // The widest doubling range is tested first, each judged by its lowest total: 9 allowed without
  // 7 reads as 9-11.
  if (r.hardDouble[7] && r.softDouble) s += ", double any two cards";
  else if (r.hardDouble[7]) s += ", double hard any two cards";
  else if (r.hardDouble[9]) s += ", double 9-11";
  else if (r.hardDouble[10]) s += ", double 10-11";
  else if (any) s += ", double 11";
  if (r.softDouble && !r.hardDouble[7]) s += ", soft doubling";
  s += r.doubleAfterSplit ? ", DAS" : ", no DAS";
  // Each split adds one hand, so 0 and 1 both give 2 hands and 3 gives 4.
  const int hands = (r.maxSplits < 1 ? 1 : r.maxSplits) + 1;
  s += ", split to " + std::to_string(hands) + " hands";
  if (r.resplitAces) s += ", resplit aces";
  if (r.hitSplitAces) s += ", draw to split aces";
  if (r.noSplitDifferentTens) s += ", no split of different tens";
  // Only the first matching kind is named, so full early surrender hides the narrower ones.
  if (r.earlySurrender) s += ", early surrender";
  else if (r.earlySurrenderVsTen) s += r.lateSurrenderVsAce ? ", early surrender vs ten, late vs ace" : ", early surrender vs ten";
  else if (r.lateSurrender) s += ", late surrender";
  if (r.push21VsTenBlackjack) s += ", 21 pushes a ten-up blackjack";
  char pays[32];
  // %g drops trailing zeros, giving 1.5 or 1 where std::to_string would print six decimals.
  std::snprintf(pays, sizeof pays, ", blackjack pays %g", r.blackjackPays);
  s += pays;
  return s;
}
