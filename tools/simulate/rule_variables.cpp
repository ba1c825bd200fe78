/*
 * Turns a record's rule bits and a deck count into TRUE or FALSE for the names that a tables text
 * uses in its IF conditions. TestedVariables collects those names in upper case; RunVariables
 * takes such a set, keeps the given values and fills in what it can derive. Rule values come from
 * RuleVariableValue, which reads the bits only after Corrected, so derived values and warnings
 * rest on the same rules.
 */
#include "rule_variables.h"

#include <cctype>

#include "common/text.h"

namespace {

// The rule flags as the engine holds them once it has corrected inconsistent combinations.
struct Rules {
  bool das, anyTwo, h17, holeCard, late, early, earlyVsTen, resplitAces;
};

Rules Corrected(Word bits) {
  auto bit = [&](int n) { return ((bits >> n) & 1) != 0; };
  // The braces fill Rules by position, so the bit numbers must follow the order of its fields.
  Rules r{bit(0), bit(1), bit(6), bit(7), bit(8), bit(9), bit(10), bit(12)};
  bool hardAnyTwo = bit(3), soft = bit(2);
  // Bit 1 alone implies both permissions, and bits 2 and 3 together set anyTwo; bit 2 or bit 3
  // alone leaves DA2 FALSE.
  if (r.anyTwo) hardAnyTwo = soft = true;
  if (hardAnyTwo && soft) r.anyTwo = true;
  // Must run before the next two lines, which use its result. With bit 8 alone there is no hole
  // card, so late surrender becomes earlyVsTen: SURRENDER, ES and ENHC are TRUE and LS is FALSE.
  // With bits 7 and 8, LS is TRUE.
  if (r.late && !r.holeCard && !r.early) r.earlyVsTen = true;
  if (r.early || r.earlyVsTen) r.late = true;
  if (r.early) r.earlyVsTen = false;
  return r;
}

// The rule bit names a variable follows, for the warnings.
const char* RuleWords(const std::string& name) {
  if (name == "H17") return "dealerHitsSoft17";
  if (name == "DAS") return "doubleAfterSplit";
  if (name == "SURRENDER") return "lateSurrender, earlySurrender or earlySurrenderVsTen";
  if (name == "LS") return "lateSurrender without earlySurrender";
  if (name == "ES") return "earlySurrender or earlySurrenderVsTen";
  if (name == "RSA") return "resplitAces";
  if (name == "DA2") return "doubleAnyTwo, or hardDoubleAnyTwo with softDoubling";
  if (name == "ENHC") return "no holeCardGame";
  return "";
}

}  // namespace

// decks is written only on success. DECKS6 gives 6 and DECKS19 gives 19; DECKS, DECKS06, DECKS20
// and DECKS6A are refused.
bool IsDeckVariable(const std::string& name, int& decks) {
  if (name.size() < 6 || name.size() > 7 || name.compare(0, 5, "DECKS") != 0) return false;
  int n = 0;
  for (std::size_t i = 5; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    n = 10 * n + (name[i] - '0');
  }
  if (name[5] == '0' || n < 1 || n > 19) return false;
  decks = n;
  return true;
}

const std::vector<RuleVariable>& RuleVariables() {
  // A name added here also needs its line in RuleVariableValue, which gives false for names it
  // does not know, and in RuleWords, or the warning names no rule bit.
  static const std::vector<RuleVariable> variables = {
      {"H17", "the dealer hits soft 17"},
      {"DAS", "doubling after splitting is allowed"},
      {"SURRENDER", "surrender of any kind is offered"},
      {"LS", "late surrender (after the dealer checks for blackjack) is offered"},
      {"ES", "early surrender (against 10, or against 10 and ace) is offered"},
      {"RSA", "aces may be resplit"},
      {"DA2", "doubling on any first two cards"},
      {"ENHC", "no hole card: the dealer takes the second card after the players"},
  };
  return variables;
}

bool RuleVariableValue(const std::string& name, Word ruleBits) {
  const Rules r = Corrected(ruleBits);
  if (name == "H17") return r.h17;
  if (name == "DAS") return r.das;
  if (name == "SURRENDER") return r.late || r.early || r.earlyVsTen;
  // Corrected sets late with either early flag, so late alone does not mean late surrender.
  if (name == "LS") return r.late && !r.early && !r.earlyVsTen;
  if (name == "ES") return r.early || r.earlyVsTen;
  if (name == "RSA") return r.resplitAces;
  if (name == "DA2") return r.anyTwo;
  if (name == "ENHC") return !r.holeCard;
  return false;
}

std::set<std::string> TestedVariables(const std::string& tablesText) {
  std::set<std::string> names;
  for (const std::string& raw : SplitLines(tablesText)) {
    const std::string upper = Upper(raw);
    const std::string line = upper.substr(0, upper.find("//"));
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line.compare(first, 2, "IF") != 0) continue;
    const std::size_t after = first + 2;
    if (after < line.size() && (std::isalnum(static_cast<unsigned char>(line[after])) || line[after] == '_')) continue;
    // The words of the condition, without the key words of conditions.
    std::string word;
    // One step past the end reads as a space, so a word that ends the line is stored too. IF (H17
    // AND NOT DECKS6) yields H17 and DECKS6; words that start with a digit are dropped.
    for (std::size_t i = after; i <= line.size(); ++i) {
      const char ch = i < line.size() ? line[i] : ' ';
      if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') {
        word += ch;
        continue;
      }
      if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) && word != "AND" && word != "OR" &&
          word != "NOT" && word != "TRUE" && word != "FALSE")
        names.insert(word);
      word.clear();
    }
  }
  return names;
}

std::vector<IniVariable> RunVariables(const std::vector<IniVariable>& given, Word ruleBits, int decks,
                                      const std::set<std::string>& tested, const std::string& settingsSource,
                                      std::vector<std::string>& warnings) {
  std::vector<IniVariable> variables = given;
  std::set<std::string> named;
  for (const IniVariable& v : given) {
    named.insert(v.name);
    int n = 0;
    // With decks = 6, a given DECKS8 = TRUE draws a warning and DECKS8 = FALSE does not.
    if (IsDeckVariable(v.name, n) && v.value != (n == decks))
      warnings.push_back(v.name + " = " + (v.value ? "TRUE" : "FALSE") + " (given) contradicts " + settingsSource +
                         ", which says decks = " + std::to_string(decks) + "; the given value is kept");
    for (const RuleVariable& rule : RuleVariables()) {
      if (v.name != rule.name) continue;
      const bool fromRules = RuleVariableValue(v.name, ruleBits);
      if (fromRules != v.value)
        warnings.push_back(v.name + " = " + (v.value ? "TRUE" : "FALSE") + " (given) contradicts the rules of " +
                           settingsSource + ", which say " + v.name + " = " + (fromRules ? "TRUE" : "FALSE") +
                           " (ruleBits " + (fromRules ? "with " : "without ") + RuleWords(v.name) +
                           "); the given value is kept");
    }
  }
  for (const RuleVariable& rule : RuleVariables())
    if (tested.count(rule.name) > 0 && named.count(rule.name) == 0) {
      variables.push_back({rule.name, RuleVariableValue(rule.name, ruleBits)});
      named.insert(rule.name);
    }
  // With decks = 6, a tested DECKS6 becomes TRUE and DECKS8 FALSE, unless given.
  for (const std::string& name : tested) {
    int n = 0;
    if (named.count(name) == 0 && IsDeckVariable(name, n)) {
      variables.push_back({name, n == decks});
      named.insert(name);
    }
  }
  // Runs last, when named holds both the given and the derived names; a tested DECKS20 that was
  // not given ends up here.
  for (const std::string& name : tested)
    if (named.count(name) == 0)
      warnings.push_back("the playing tables test " + name +
                         ", which neither the rules nor --variable or --ini give (the engine stops on it); set it with "
                         "--variable " + name + "=TRUE or FALSE");
  return variables;
}
