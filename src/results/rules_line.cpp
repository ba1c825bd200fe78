/*
 * Puts a game into one line of words, read from the JSON twin and not from the simulator's state.
 * RulesLineOfTwin has small helpers each word one rule, then joins the parts: commas within the
 * game, semicolons before the counting system and the bet spread. A helper returns an empty text
 * for what is unknown or not worth saying, and Joined drops it. A result may read "6 decks, S17,
 * DAS, late surrender, 3:2, 75 % penetration; Hi-Lo; spread 1-8".
 */
#include "results/rules_line.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "results/twin_figures.h"

using Json = nlohmann::ordered_json;

namespace {

// Anything but a boolean true reads as false. Callers that must tell "no" from "not given" test
// is_boolean themselves.
bool Flag(const Json& rules, const char* key) {
  const Json& v = Member(rules, key);
  return v.is_boolean() && v.get<bool>();
}

std::string Decks(const Json& rules) {
  const Json& decks = Member(rules, "decks");
  if (!decks.is_number_integer()) return "";
  const long n = decks.get<long>();
  return std::to_string(n) + (n == 1 ? " deck" : " decks");
}

std::string Surrender(const Json& rules) {
  const Json& s = Member(rules, "surrender");
  if (!s.is_string()) return "";
  const std::string rule = s.get<std::string>();
  if (rule == "late") return "late surrender";
  if (rule == "early") return "early surrender";
  if (rule == "earlyVsTen") return Flag(rules, "lateSurrenderVsAce") ? "early surrender vs 10, late vs ace" : "early surrender vs 10";
  return "no surrender";
}

// The doubling rule when it is not on any two cards.
std::string Doubling(const Json& rules) {
  // Checked from the widest rule to the narrowest. Hard and soft doubling together amount to any
  // two cards and need no words, so the next line is reached only without soft doubling.
  if (Flag(rules, "doubleAnyTwo") || (Flag(rules, "hardDoubleAnyTwo") && Flag(rules, "softDoubling"))) return "";
  if (Flag(rules, "hardDoubleAnyTwo")) return "double hard totals only";
  if (Flag(rules, "hardDouble9to11")) return "double 9-11";
  if (Flag(rules, "hardDouble10to11")) return "double 10-11";
  return "double 11 only";
}

// "75 % penetration" to the whole per cent when it is one, else to a tenth.
std::string Penetration(const Json& rules) {
  if (Member(rules, "useShufflePoint").is_boolean() && !Flag(rules, "useShufflePoint")) return "no cut card";
  const Json& p = Member(rules, "penetration");
  if (!p.is_number()) return "";
  const double percent = p.get<double>();
  char text[32];
  // The limit of 0.05 is where one decimal would show .0 anyway: 74.97 prints as 75, while 74.6
  // keeps its tenth.
  if (std::fabs(percent - std::round(percent)) < 0.05)
    std::snprintf(text, sizeof text, "%.0f %% penetration", percent);
  else
    std::snprintf(text, sizeof text, "%.1f %% penetration", percent);
  return text;
}

std::string Spread(const Json& twin) {
  const Json& bets = Member(Member(twin, "rules"), "bets");
  if (!bets.is_object() || bets.empty()) return "";
  const BetSpread spread = RunSpread(twin);
  if (spread.min == spread.max) return "flat bets";
  return "spread " + std::to_string(spread.min) + "-" + std::to_string(spread.max);
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  // The separator goes in only once there is text before it, so skipped parts leave no stray
  // commas.
  for (const std::string& part : parts)
    if (!part.empty()) text += (text.empty() ? "" : separator) + part;
  return text;
}

}  // namespace

std::string CountingSystemWords(const std::string& systemName) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"BASIC", "basic strategy"}, {"HILO", "Hi-Lo"},     {"KO", "KO"},         {"HIOPT1", "Hi-Opt I"},
      {"HIOPT2", "Hi-Opt II"},     {"OMEGA2", "Omega II"}, {"ZEN", "Zen"},      {"HALVES", "Halves"},
      {"RPC", "Revere Point Count"}, {"APC", "Uston APC"}, {"RED7", "Red Seven"}};
  std::string name;
  // Spaces are dropped before the lookup, so padded names still match. A name not in the table is
  // returned as it is, less its spaces.
  for (char c : systemName)
    if (c != ' ') name += c;
  for (const auto& [key, words] : kNames)
    if (name == key) return words;
  return name;
}

std::string RulesLineOfTwin(const Json& twin) {
  const Json& rules = Member(twin, "rules");
  if (!rules.is_object()) return "";
  const Json& players = Member(rules, "players");
  const std::string table =
      players.is_number_integer() && players.get<long>() > 1 ? std::to_string(players.get<long>()) + " players" : "";
  const Json& pays = Member(rules, "blackjackPays");
  // The order of this list is the order of the words in the line.
  const std::vector<std::string> game = {
      Decks(rules),
      Member(rules, "dealerHitsSoft17").is_boolean() ? (Flag(rules, "dealerHitsSoft17") ? "H17" : "S17") : "",
      Member(rules, "doubleAfterSplit").is_boolean() ? (Flag(rules, "doubleAfterSplit") ? "DAS" : "no DAS") : "",
      Doubling(rules),
      Surrender(rules),
      Flag(rules, "resplitAces") ? "RSA" : "",
      Member(rules, "holeCardGame").is_boolean() && !Flag(rules, "holeCardGame") ? "no hole card" : "",
      pays.is_string() ? pays.get<std::string>() : "",
      table,
      Penetration(rules)};
  const Json& system = Member(rules, "systemName");
  return Joined({Joined(game, ", "), system.is_string() ? CountingSystemWords(system.get<std::string>()) : "", Spread(twin)},
                "; ");
}
