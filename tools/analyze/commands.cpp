/*
 * Turns a set of rules and parsed options into finished report text on exact blackjack figures:
 * dealer totals, house edge, strategy charts, decision values, removal effects and counting system
 * figures. Each command builds its own shoe, dealer table or analyzer from the rules, then fills
 * out with either a JSON document or a text table. Success returns 0; failure returns 1 before out
 * is assigned. Probabilities and results stay fractions in JSON, and the text tables multiply them
 * by 100 to show per cent. No mutable state is shared between commands, so they can run in any
 * order.
 */
#include "commands.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "common/text.h"
#include "exact/analysis.h"
#include "exact/dealer.h"
#include "exact/removal.h"
#include "exact/strategy_output.h"
#include "indexes/fixed_removal.h"
#include "inputs.h"

using nlohmann::json;

namespace {

// Ranks 1..10 index the 11-element arrays directly, leaving slot 0 unused. Jack, queen and king
// have no rank of their own and count as kTen.
constexpr int kAce = 1, kTen = 10;

// Up cards in the order of the charts: 2..9, ten, ace.
const int kUpOrder[10] = {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce};

std::string RankName(int r) { return r == kAce ? "A" : r == kTen ? "T" : std::to_string(r); }

std::string Dump(const json& j) { return j.dump(2) + "\n"; }

// Commas become blanks and words are then matched whole, so "a, 10 k" gives 1, 10, 10 while "TT"
// is refused. Empty text succeeds with no cards. On failure the cards read before the bad word are
// still in the vector, so callers must check the result before using it.
bool ParseCards(const std::string& text, std::vector<int>& cards, std::string& error) {
  std::string t = text;
  for (char& c : t)
    if (c == ',') c = ' ';
  std::istringstream in(t);
  std::string w;
  while (in >> w) {
    // toupper is undefined for negative values other than EOF, so a plain char must pass through
    // unsigned char first.
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    int r = 0;
    if (w == "A" || w == "1" || w == "11") r = kAce;
    else if (w == "T" || w == "10" || w == "J" || w == "Q" || w == "K") r = kTen;
    else if (w.size() == 1 && w[0] >= '2' && w[0] <= '9') r = w[0] - '0';
    // No rank is 0, so it still marks a word that matched nothing. The message quotes the word
    // after upper-casing.
    if (r == 0) {
      error = "--remove: \"" + w + "\" is not a card (A, 2..9, T)";
      return false;
    }
    cards.push_back(r);
  }
  return true;
}

struct DealerRows {
  std::array<DealerProbs, 11> probs{};
  // False for an up card the shoe holds no card of: its row has no probabilities.
  std::array<bool, 11> possible{};
};

// Builds one row of final-total probabilities per up card. The shoe passed in is the one before
// the up card is dealt, and it is left unchanged.
DealerRows DealerTableFor(const ExactRules& rules, const Shoe& shoe) {
  const DealerTable table(rules.hitSoft17);
  DealerRows rows;
  for (int up = 1; up <= 10; ++up) {
    // An infinite shoe can show every rank, so its counts are not consulted.
    rows.possible[up] = shoe.infinite || shoe.count[up] > 0;
    if (!rows.possible[up]) continue;
    // The up card leaves a fresh copy each time, so the probabilities come from the remaining
    // cards and one up card's removal does not carry over to the next.
    Shoe s = shoe;
    s.Remove(up);
    rows.probs[up] = table.Probs(s, up);
  }
  return rows;
}

// The order must follow the outcome index of DealerProbs: 0..4 for totals 17..21, 5 for bust, 6
// for blackjack. The loops in DealerText and DealerJson pair names and numbers by this index
// alone.
const char* const kOutcomeNames[7] = {"17", "18", "19", "20", "21", "bust", "blackjack"};

std::string DealerText(const DealerRows& rows) {
  std::ostringstream out;
  out << "Dealer's final totals by up card, per cent\n"
      << "Up        17       18       19       20       21     Bust  Blackjack\n";
  for (int up : kUpOrder) {
    const DealerProbs& p = rows.probs[up];
    out << Pad(RankName(up), 2);
    for (int o = 0; o <= 6; ++o) out << Pad(rows.possible[up] ? Fixed(100 * p[o], 4) : "-", o == 6 ? 11 : 9);
    out << "\n";
  }
  out << "Given no dealer blackjack (the dealer has peeked):\n";
  // Only a ten or an ace can be part of a two-card 21, so peeking changes no other row.
  for (int up : {kTen, kAce}) {
    const DealerProbs& p = rows.probs[up];
    // Dividing by the chance of no blackjack rescales the other six outcomes to sum to 1. With
    // blackjack at 0.08 and a total of 20 at 0.34, the conditional figure is 0.34 / 0.92, shown as
    // 36.9565. If the hole card is bound to make blackjack, rest is 0 and the cells show a dash.
    const double rest = 1 - p[kDealerBlackjack];
    out << Pad(RankName(up), 2);
    for (int o = 0; o <= 5; ++o)
      out << Pad(rows.possible[up] && rest > 0 ? Fixed(100 * p[o] / rest, 4) : "-", 9);
    out << "\n";
  }
  return out.str();
}

json DealerJson(const DealerRows& rows) {
  json j = json::object();
  for (int up : kUpOrder) {
    if (!rows.possible[up]) {
      // The key stays present with null, so a reader can tell an up card the shoe cannot show from
      // a missing entry.
      j[RankName(up)] = nullptr;
      continue;
    }
    const DealerProbs& p = rows.probs[up];
    json row = json::object();
    for (int o = 0; o <= 6; ++o) row[kOutcomeNames[o]] = p[o];
    const double rest = 1 - p[kDealerBlackjack];
    json peeked = json::object();
    // Unlike the text table, this is written for each possible up card. For 2..9 the blackjack
    // chance is 0, so the figures equal the unconditional ones.
    for (int o = 0; o <= 5; ++o) peeked[kOutcomeNames[o]] = rest > 0 ? json(p[o] / rest) : json(nullptr);
    row["givenNoBlackjack"] = peeked;
    j[RankName(up)] = row;
  }
  return j;
}

json RulesJson(const ExactRules& r) {
  json j;
  j["description"] = DescribeRules(r);
  j["decks"] = r.decks;
  j["infinite"] = r.infinite;
  j["hitSoft17"] = r.hitSoft17;
  j["holeCard"] = r.holeCard;
  j["doubleAfterSplit"] = r.doubleAfterSplit;
  j["maxSplits"] = r.maxSplits;
  j["blackjackPays"] = r.blackjackPays;
  return j;
}

// Asks ChartCode for one representative two-card hand per chart row, with the columns in kUpOrder.
json ChartJson(const BasicStrategy& s, const ExactRules& rules) {
  json j;
  json hard = json::object(), soft = json::object(), pairs = json::object();
  for (int t = 5; t <= 17; ++t) {
    // Splits a hard total into two cards that are neither a pair nor hold an ace: 5 is 2,3 and 11
    // is 2,9, then 12 is 2,T and 17 is 7,T. A hand with an ace or a pair would fetch a soft or
    // split decision instead.
    const int a = t <= 11 ? 2 : t - 10;
    json row = json::array();
    for (int up : kUpOrder) row.push_back(ChartCode(s, rules, a, t - a, up));
    hard[std::to_string(t)] = row;
  }
  // A,A belongs to the pairs and A,T is a blackjack, so the soft rows stop at 9.
  for (int x = 2; x <= 9; ++x) {
    json row = json::array();
    for (int up : kUpOrder) row.push_back(ChartCode(s, rules, kAce, x, up));
    soft["A," + std::to_string(x)] = row;
  }
  for (int c : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce}) {
    json row = json::array();
    for (int up : kUpOrder) row.push_back(ChartCode(s, rules, c, c, up));
    pairs[RankName(c) + "," + RankName(c)] = row;
  }
  // These labels name the array positions of every row above, so they must stay in the order of
  // kUpOrder.
  j["upCards"] = {"2", "3", "4", "5", "6", "7", "8", "9", "T", "A"};
  j["hard"] = hard;
  j["soft"] = soft;
  j["pairs"] = pairs;
  // Plays better than the chart's that the playing tables cannot express (the chart plays them the
  // tables' way).
  json unwritten = json::array();
  for (const UnwrittenPlay& p : UnwrittenPlays(s))
    unwritten.push_back({{"hand", RankName(p.c1) + "," + RankName(p.c2)},
                         {"up", RankName(p.up)},
                         {"better", PlayName(p.better)},
                         {"played", PlayName(p.played)},
                         {"gain", p.gain}});
  j["tablesCannotExpress"] = unwritten;
  return j;
}

// Writes the whole text to a neighbouring temporary file, then renames it over the target, so a
// failed write leaves an existing file as it was. Keeping the temporary file beside the target
// keeps the rename within one directory.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
  const std::string temp = path + ".tmp";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << text;
    // Flushing brings buffered write errors, such as a full disk, into the stream state while they
    // can still be tested; the destructor would not report them. The enclosing block then closes
    // the file before the rename.
    f.flush();
    if (!f) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int DealerCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error) {
  Shoe shoe = FullShoe(rules);
  std::vector<int> cards;
  if (!ParseCards(o.remove, cards, error)) return 1;
  for (int r : cards) {
    // Each card is checked against the shoe as the earlier removals left it. With four aces in the
    // shoe, a fifth A in the list is the one that fails.
    if (!shoe.infinite && shoe.count[r] == 0) {
      error = "--remove: no " + RankName(r) + " left in the shoe";
      return 1;
    }
    shoe.Remove(r);
  }
  const DealerRows rows = DealerTableFor(rules, shoe);
  if (o.json) {
    json j;
    j["rules"] = RulesJson(rules);
    j["removed"] = json::array();
    for (int r : cards) j["removed"].push_back(RankName(r));
    j["dealer"] = DealerJson(rows);
    out = Dump(j);
  } else {
    out = "Rules: " + DescribeRules(rules) + "\n" + DealerText(rows);
  }
  return 0;
}

// Two analyzers share one dealer table. The first plays a strategy fixed by ChooseStrategy and
// yields both the basic strategy edge and the edge with the first two cards played by composition;
// the second yields the edge with every decision made by composition.
int EdgeCommand(const ExactRules& rules, const Options& o, std::string& out, std::string&) {
  const DealerTable dealer(rules.hitSoft17);
  Analyzer basic(rules, dealer);
  // The strategy must be chosen before Edge is asked for the result of playing it. The same order
  // holds in the strategy and values commands.
  basic.ChooseStrategy();
  const EdgeParts e = basic.Edge();
  Analyzer exact(rules, dealer, true);
  const EdgeParts x = exact.Edge();
  const DealerRows rows = DealerTableFor(rules, FullShoe(rules));
  if (o.json) {
    json j;
    j["rules"] = RulesJson(rules);
    j["houseEdge"] = {{"basicStrategy", e.edge},
                      {"compositionFirstTwoCards", e.cdEdge},
                      {"compositionEveryDecision", x.edge}};
    j["parts"] = {
        {"blackjack", {{"frequency", e.blackjackFreq}, {"result", e.blackjackEv}}},
        {"double", {{"frequency", e.doubleFreq}, {"result", e.doubleEv}}},
        {"split", {{"frequency", e.splitFreq}, {"result", e.splitEv}}},
        {"surrender", {{"frequency", e.surrenderFreq}, {"result", e.surrenderEv}}},
        {"standOrHit", {{"frequency", e.otherFreq}, {"result", e.otherEv}}},
        {"insurance", {{"frequency", 0.0}, {"result", 0.0}}},
    };
    j["dealerBlackjack"] = e.dealerBlackjackFreq;
    j["dealer"] = DealerJson(rows);
    out = Dump(j);
    return 0;
  }
  std::ostringstream s;
  s << "Rules: " << DescribeRules(rules) << "\n"
    << "House edge off the top (a fresh shoe every round), per cent of the initial bet\n"
    << "  basic strategy (total-dependent tables)   " << Pad(Fixed(100 * e.edge, 4), 8) << "\n"
    << "  composition-dependent first two cards     " << Pad(Fixed(100 * e.cdEdge, 4), 8) << "\n"
    << "  composition-dependent every decision      " << Pad(Fixed(100 * x.edge, 4), 8) << "\n"
    << "Parts of the basic strategy's result        frequency %   player's result %\n";
  auto part = [&](const char* name, double f, double v) {
    std::string n = name;
    n.resize(40, ' ');
    s << "  " << n << Pad(Fixed(100 * f, 4), 11) << Pad(Fixed(100 * v, 4), 20) << "\n";
  };
  part("blackjacks", e.blackjackFreq, e.blackjackEv);
  part("doubles", e.doubleFreq, e.doubleEv);
  part("splits", e.splitFreq, e.splitEv);
  part("surrenders", e.surrenderFreq, e.surrenderEv);
  part("hands stood or hit", e.otherFreq, e.otherEv);
  s << "  insurance                                never taken\n"
    << "Dealer blackjack " << Fixed(100 * e.dealerBlackjackFreq, 4) << " %\n"
    << DealerText(rows);
  out = s.str();
  return 0;
}

int StrategyCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error) {
  const DealerTable dealer(rules.hitSoft17);
  Analyzer basic(rules, dealer);
  basic.ChooseStrategy();
  const EdgeParts e = basic.Edge();
  // The tables are written before any report is built, so a failed write returns 1 and no output
  // claims the file exists.
  if (!o.tables.empty() && !WriteFileAtomically(o.tables, StrategyTablesText(basic.Strategy(), rules))) {
    error = "cannot write " + o.tables;
    return 1;
  }
  if (o.json) {
    json j;
    j["rules"] = RulesJson(rules);
    j["houseEdge"] = e.edge;
    j["chart"] = ChartJson(basic.Strategy(), rules);
    if (!o.tables.empty()) j["tables"] = o.tables;
    out = Dump(j);
    return 0;
  }
  out = "Basic strategy for " + DescribeRules(rules) + "\n" +
        "House edge off the top " + Fixed(100 * e.edge, 4) + " %\n" +
        "H hit, S stand, D double else hit, Ds double else stand, P split, R surrender\n\n" +
        StrategyChart(basic.Strategy(), rules);
  return 0;
}

// Lists every two-card start except blackjack against each up card. The JSON rows are collected in
// both modes, while the text rows are added only when text was asked for.
int ValuesCommand(const ExactRules& rules, const Options& o, std::string& out, std::string&) {
  const DealerTable dealer(rules.hitSoft17);
  Analyzer basic(rules, dealer);
  basic.ChooseStrategy();
  json j;
  std::ostringstream s;
  if (!o.json) {
    s << "Values of the decisions of each starting hand, per cent of the initial bet (play after the\n"
      << "first decision by the basic strategy); the best is marked *\n"
      << "Hand  Up     Stand       Hit    Double     Split Surrender\n";
  }
  j["rules"] = RulesJson(rules);
  json hands = json::array();
  const Shoe full = FullShoe(rules);
  // Only hands the shoe can deal against an up card it holds (a custom deck may lack a rank).
  auto dealable = [&](int a, int b, int up) {
    if (full.infinite) return true;
    // Counts the three cards together, because they may share a rank: 8,8 against an 8 needs three
    // eights, so a shoe with two is refused even though it holds the rank.
    std::array<int, 11> need{};
    ++need[a];
    ++need[b];
    ++need[up];
    for (int r = 1; r <= 10; ++r)
      if (need[r] > full.count[r]) return false;
    return true;
  };
  for (int up : kUpOrder) {
    for (int a = 1; a <= 10; ++a) {
      // Starting b at a lists each unordered hand once, so 2,3 appears but 3,2 does not.
      for (int b = a; b <= 10; ++b) {
        // An ace with a ten is a blackjack, which leaves no decision to value.
        if (a == kAce && b == kTen) continue;
        if (!dealable(a, b, up)) continue;
        const HandValues v = basic.Values(a, b, up);
        // Standing and hitting are open to every hand. The other values count only when their flag
        // is set, so a play the rules forbid cannot become the best.
        double best = std::max(v.stand, v.hit);
        if (v.canDouble) best = std::max(best, v.doubled);
        if (v.canSplit) best = std::max(best, v.split);
        if (v.canSurrender) best = std::max(best, v.surrender);
        const std::string hand = RankName(a) + "," + RankName(b);
        json h;
        h["hand"] = hand;
        h["up"] = RankName(up);
        h["stand"] = v.stand;
        h["hit"] = v.hit;
        h["double"] = v.canDouble ? json(v.doubled) : json(nullptr);
        h["split"] = v.canSplit ? json(v.split) : json(nullptr);
        h["surrender"] = v.canSurrender ? json(v.surrender) : json(nullptr);
        hands.push_back(h);
        if (!o.json) {
          auto cell = [&](bool has, double x) {
            if (!has) return Pad("-", 10);
            // Exact comparison works here because best is a copy of one of these values, not a
            // recomputed one. Equal best values are each marked.
            return Pad(Fixed(100 * x, 3) + (x == best ? "*" : " "), 10);
          };
          std::string name = hand;
          name.resize(6, ' ');
          s << name << Pad(RankName(up), 2) << cell(true, v.stand) << cell(true, v.hit) << cell(v.canDouble, v.doubled)
            << cell(v.canSplit, v.split) << cell(v.canSurrender, v.surrender) << "\n";
        }
      }
    }
  }
  j["hands"] = hands;
  out = o.json ? Dump(j) : s.str();
  return 0;
}

namespace {

// Taking one card from an infinite shoe leaves its proportions unchanged, so there would be no
// effect to measure. Both commands that use removal effects call this before computing them.
bool FiniteShoe(const ExactRules& rules, std::string& error) {
  if (rules.infinite) {
    error = "effects of removal need a finite shoe";
    return false;
  }
  return true;
}

}  // namespace

// Reports the effect of removing each rank in two ways: with the strategy chosen again for the
// reduced shoe, and with the full shoe's strategy held fixed.
int EorCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error) {
  if (!FiniteShoe(rules, error)) return 1;
  const RemovalEffects eor = ComputeRemovalEffects(rules);
  const FixedRemovalEffects fixed = ComputeFixedRemovalEffects(rules);
  double sum = 0, fixedSum = 0;
  int cards = 0;
  for (int r = 1; r <= 10; ++r) {
    // Each rank is weighted by its copies in a deck, so tens count sixteen times in an ordinary
    // one. If removing a ten had effect 0.005 and all other ranks 0, the mean would be 16 * 0.005
    // / 52, about 0.00154.
    sum += rules.perDeck[r] * eor.effect[r];
    fixedSum += rules.perDeck[r] * fixed.effect[r];
    cards += rules.perDeck[r];
  }
  // The guard avoids dividing by zero when the deck composition holds no cards.
  const double mean = cards > 0 ? sum / cards : 0.0, fixedMean = cards > 0 ? fixedSum / cards : 0.0;
  if (o.json) {
    json j;
    j["rules"] = RulesJson(rules);
    j["houseEdge"] = eor.edge;
    json e = json::object(), f = json::object();
    for (int r : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce}) {
      // JSON gives only the effect on the house edge; the player's side appears in the text table
      // alone, as the same number with its sign reversed.
      e[RankName(r)] = eor.effect[r];
      f[RankName(r)] = fixed.effect[r];
    }
    j["effects"] = e;
    j["weightedMean"] = mean;
    j["effectsAre"] = "strategy chosen again for each shoe";
    j["strategyFixed"] = {{"effects", f}, {"weightedMean", fixedMean},
                          {"effectsAre", "basic strategy of the full shoe held fixed"}};
    out = Dump(j);
    return 0;
  }
  std::ostringstream s;
  s << "Rules: " << DescribeRules(rules) << "\n"
    << "House edge off the top " << Fixed(100 * eor.edge, 4) << " %\n"
    << "Effect of removing one card on the house edge, per cent of the initial bet:\n"
    << "  re-optimised: the basic strategy chosen again for the shoe less the card\n"
    << "  strategy fixed: played by the full shoe's basic strategy (the linear estimates' effects)\n"
    << "Card   re-optimised   player   strategy fixed   player\n";
  // An effect of 0.006 on the house edge prints as 0.6 and then as -0.6 in the player column,
  // since what the house gains the player loses.
  for (int r : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce})
    s << Pad(RankName(r), 4) << Pad(Fixed(100 * eor.effect[r], 4), 15) << Pad(Fixed(-100 * eor.effect[r], 4), 9)
      << Pad(Fixed(100 * fixed.effect[r], 4), 17) << Pad(Fixed(-100 * fixed.effect[r], 4), 9) << "\n";
  s << "Mean over the cards of a deck " << Fixed(100 * mean, 5) << " (re-optimised), " << Fixed(100 * fixedMean, 5)
    << " (strategy fixed)\n";
  out = s.str();
  return 0;
}

// Rates a counting system by comparing its card values with the removal effects. Only the effects
// with the strategy chosen again are used here.
int SystemCommand(const ExactRules& rules, const Options& o, std::string& out, std::string& error) {
  std::array<int, 11> values{};
  // The system is loaded before the shoe is checked, so when both are wrong the error concerns the
  // system.
  if (!LoadSystem(o.countsFile, o.systemName, values, error)) return 1;
  if (!FiniteShoe(rules, error)) return 1;
  const RemovalEffects eor = ComputeRemovalEffects(rules);
  const SystemFigures f = ComputeSystemFigures(eor, rules, values);
  if (o.json) {
    json j;
    j["rules"] = RulesJson(rules);
    j["system"] = o.systemName;
    json v = json::object();
    for (int r : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce}) v[RankName(r)] = values[r];
    j["values"] = v;
    j["bettingCorrelation"] = f.bettingCorrelation;
    j["insuranceCorrelation"] = f.insuranceCorrelation;
    j["playingEfficiency"] = f.playingEfficiency;
    out = Dump(j);
    return 0;
  }
  std::ostringstream s;
  s << "Rules: " << DescribeRules(rules) << "\n"
    << "Counting system " << o.systemName << ":";
  for (int r : {2, 3, 4, 5, 6, 7, 8, 9, kTen, kAce}) s << " " << values[r];
  // These three are plain ratios, so unlike the edges they are not multiplied by 100.
  s << "\n"
    << "  betting correlation   " << Fixed(f.bettingCorrelation, 3) << "\n"
    << "  insurance correlation " << Fixed(f.insuranceCorrelation, 3) << "\n"
    << "  playing efficiency    " << Fixed(f.playingEfficiency, 3) << "\n";
  out = s.str();
  return 0;
}
