/*
 * Values the full shoe once, then again with one card of each rank gone, all under one strategy
 * and one dealer table.
 */
#include "indexes/fixed_removal.h"

#include "exact/analysis.h"
#include "exact/dealer.h"

FixedRemovalEffects ComputeFixedRemovalEffects(const ExactRules& rules) {
  const DealerTable dealer(rules.hitSoft17);
  Analyzer full(rules, dealer);
  full.ChooseStrategy();
  const BasicStrategy basic = full.Strategy();
  FixedRemovalEffects out;
  out.edge = full.Edge().edge;
  for (int r = 1; r <= 10; ++r) {
    Shoe s = FullShoe(rules);
    // A rank without cards keeps effect 0.
    if (s.count[r] <= 0) continue;
    s.Remove(r);
    Analyzer a(rules, dealer, s);
    a.SetStrategy(basic);
    out.effect[r] = a.Edge().edge - out.edge;
  }
  return out;
}
