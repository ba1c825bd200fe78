/*
 * Reads the settings text with the command line's changes into the engine's record, and finds,
 * before the engine is started, values it would refuse or could not play with.
 * CheckNewSimulationInputs drives it: the files and given variables, then the record, then the
 * facts about the counting system and start count, which need the record's system name and rules,
 * and last the limits. Refusals and warnings are gathered in lists, so that several faults show in
 * one run. The readers of the counts and tables texts report no errors of their own: the checks
 * judge what they found.
 */
#include "settings_input.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>

#include "common/settings_changes.h"
#include "common/text.h"
#include "ini_variables.h"
#include "rule_variables.h"
#include "work_dir.h"

namespace {

constexpr long kMaxCardsInShoe = 1000;
constexpr long kMaxSubUnits = 32767;  // the bankroll is a signed 16-bit value
constexpr int kMaxSpots = 9;
constexpr long kMaxLongInt = 2147483647;  // the engine's counters of shoes and rounds are signed 32-bit


}  // namespace

// The place a message begins with: the --setting that gave the line, or else the source and line
// number. A field the text does not give has no line, so only the source is named.
std::string WhereIs(const SettingsInput& input, const std::string& field) {
  const auto it = input.extras.lines.find(field);
  if (it == input.extras.lines.end()) return input.source + ": ";
  const std::size_t index = std::size_t(it->second - 1);
  if (index < input.origins.size() && !input.origins[index].empty()) return "--setting " + input.origins[index] + ": ";
  return input.source + ":" + std::to_string(it->second) + ": ";
}

// Fills input in the order the messages need: the source first, then the changed text with its
// origins, and the record last. On false the reasons are in errors and input is only partly
// filled.
bool LoadSettingsInput(const Options& opt, SettingsInput& input, std::vector<std::string>& errors) {
  input.source = opt.settingsText == "-" ? "stdin" : opt.settingsText;
  std::string fileText;
  if (!ReadText(opt.settingsText, fileText)) {
    errors.push_back("the settings text " + input.source + " cannot be read");
    return false;
  }
  ChangedSettingsText changed;
  if (!ApplySettingChanges(fileText, opt.settingOverrides, changed, errors)) return false;
  for (const std::string& note : changed.notes) std::fprintf(stderr, "simulate: note: %s\n", note.c_str());
  input.text = changed.text;
  input.origins = changed.origins;
  // Standard input counts as changed even without a --setting: it has been read here already, and
  // StageEngineInputs hands mksettings a file of its own only when changed is set. Otherwise it
  // would pass "-" on as a path.
  input.changed = changed.changed || opt.settingsText == "-";

  // The text is applied over the defaults, so a field it does not give keeps its default value and
  // is still checked against the limits below.
  input.record = DefaultSettingsRecord();
  std::vector<SettingsTextError> faults;
  if (!ApplySettingsText(input.text, input.record, faults, input.extras)) {
    for (const SettingsTextError& e : faults)
      errors.push_back(SettingsLineOrigin(changed, input.source, e.line) + e.message);
    return false;
  }
  return true;
}

// Reads a line such as "Hi-Lo (1,1,1,1,1,0,0,0,-1,-1,1)": ten values for the cards 2 to 11, 11
// being the ace, then one digit, tcType. found is set only at the very end, so countValues may be
// partly filled while found is still unset.
CountingSystemFacts FindCountingSystem(const std::string& countsText, const std::string& systemName) {
  CountingSystemFacts facts;
  const std::string name = Upper(systemName);
  for (std::string line : SplitLines(countsText)) {
    for (char& ch : line)
      if (ch == '\t') ch = ' ';
    // On a blank line find_first_not_of gives npos; min turns that into the length, where substr
    // gives an empty text instead of throwing.
    line = Upper(line.substr(std::min(line.size(), line.find_first_not_of(' '))));
    // The engine takes the first line that begins with the name.
    if (name.empty() || line.compare(0, name.size(), name) != 0) continue;
    // Without blanks and carriage returns the spacing inside the parentheses does not matter, and
    // the position p can move from character to character.
    std::string rest;
    for (char ch : line.substr(name.size()))
      if (ch != ' ' && ch != '\r') rest += ch;
    // The first line that begins with the name decides, so no later line is tried. Looking for
    // "HI" and meeting "HI-LO (" leaves "-LO(" here, and the system counts as not found.
    if (rest.empty() || rest[0] != '(') return facts;
    std::size_t p = 1;
    for (int v = 2; v <= 11; ++v) {
      const std::size_t start = p;
      while (p < rest.size() && (rest[p] == '-' || std::isdigit(static_cast<unsigned char>(rest[p])))) ++p;
      if (p >= rest.size()) return facts;
      facts.countValues[v] = std::atoi(rest.substr(start, p - start).c_str());
      // Steps over the single character after the value, whatever it is. A value without digits is
      // read as 0 by atoi.
      ++p;
    }
    if (p >= rest.size() || !std::isdigit(static_cast<unsigned char>(rest[p]))) return facts;
    facts.tcType = rest[p] - '0';
    facts.found = true;
    return facts;
  }
  return facts;
}

// Gives the line number and value of each "name = integer" in the text, several on one line
// included. The name must come in upper case, because the lines are put in upper case before the
// search. IF conditions are not looked at.
std::vector<std::pair<int, long>> FindAssignments(const std::string& tablesText, const std::string& name) {
  std::vector<std::pair<int, long>> found;
  int number = 0;
  for (const std::string& raw : SplitLines(tablesText)) {
    ++number;
    const std::string line = Upper(raw.substr(0, raw.find("//")));
    for (std::size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
      // Keeps a longer name that ends in the wanted one from matching, such as MYINSDIVIDE. A
      // longer name that begins with it fails the next test, since "=" must follow.
      const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(line[at - 1])) || line[at - 1] == '_');
      const std::string rest = Trim(line.substr(at + name.size()));
      if (!wordStart || rest.empty() || rest[0] != '=') continue;
      // The value runs from after the "=" to the ";", or to the end of the line. For "= 5; X" the
      // ";" is at 3, so two characters from position 1 are taken, and trimming leaves "5".
      const std::string value = Trim(rest.substr(1, rest.find(';') == std::string::npos ? std::string::npos : rest.find(';') - 1));
      char* end = nullptr;
      const long v = std::strtol(value.c_str(), &end, 10);
      // The whole text must be a number: an expression such as "5 + 1" stops strtol early and is
      // passed over.
      if (!value.empty() && *end == '\0') found.push_back({number, v});
    }
  }
  return found;
}

namespace {

// The words of a playing-tables text, upper case, without comments; "(", ")", "=" and ";" stand
// as words of their own.
std::vector<std::string> TablesWords(const std::string& tablesText) {
  std::vector<std::string> words;
  for (const std::string& raw : SplitLines(tablesText)) {
    std::string word;
    for (char ch : Upper(raw.substr(0, raw.find("//")))) {
      if (ch == '(' || ch == ')' || ch == '=' || ch == ';' || std::isspace(static_cast<unsigned char>(ch))) {
        if (!word.empty()) words.push_back(word);
        word.clear();
        // A blank only separates words, while the other four separators are kept, because
        // FindStartCount recognises conditions and assignments by them.
        if (!std::isspace(static_cast<unsigned char>(ch))) words.push_back(std::string(1, ch));
      } else {
        word += ch;
      }
    }
    // The end of a line ends a word too, so a word never runs on into the next line, while a
    // condition or an assignment may.
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

// The truth of a simple IF condition (NAME, NOT NAME, TRUE, FALSE) under the run's variables:
// 1 true, 0 false, -1 not known here (a compound condition, or a name no variable gives).
int SimpleCondition(const std::vector<std::string>& words, const std::vector<IniVariable>& variables) {
  bool negate = false;
  std::size_t at = 0;
  // NOT is taken off only in front of a single word. Anything longer fails the size test on the
  // next line and gives -1.
  if (words.size() == 2 && words[0] == "NOT") negate = true, at = 1;
  if (words.size() != at + 1) return -1;
  const std::string& name = words[at];
  int value = -1;
  if (name == "TRUE") value = 1;
  if (name == "FALSE") value = 0;
  // The words are in upper case, so a variable matches only when its name is too. With a name
  // listed twice the last one counts.
  for (const IniVariable& v : variables)
    if (v.name == name) value = v.value ? 1 : 0;
  if (value < 0) return -1;
  // With DAS = 1, "NOT DAS" gives 1 - 1 = 0, a branch not taken.
  return negate ? 1 - value : value;
}

}  // namespace

// Walks the tables word by word with a stack of the open IF blocks, and keeps the value of the
// last STARTCNT assignment that this run reaches.
StartCountFacts FindStartCount(const std::string& tablesText, const std::vector<IniVariable>& variables) {
  const std::vector<std::string> words = TablesWords(tablesText);
  std::vector<int> branches;  // the open IF blocks: 1 taken, 0 not taken, -1 not known here
  StartCountFacts facts{true, 99};  // without an assignment the engine's default, 99
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "IF" && i + 1 < words.size() && words[i + 1] == "(") {
      std::vector<std::string> condition;
      int depth = 0;
      // Collects the words between the outer parentheses and leaves i on the closing one. The
      // outer pair is dropped and inner ones are kept: "(NOT DAS)" gives two words, while "((A)
      // AND B)" gives five, which SimpleCondition answers with -1.
      for (i += 1; i < words.size(); ++i) {
        if (words[i] == "(") depth += 1;
        if (words[i] == ")" && --depth == 0) break;
        if (depth > 1 || (depth == 1 && words[i] != "(")) condition.push_back(words[i]);
      }
      branches.push_back(SimpleCondition(condition, variables));
    } else if (word == "ELSE" && !branches.empty()) {
      // ELSE swaps taken and not taken; a condition not known stays not known in both halves.
      if (branches.back() >= 0) branches.back() = 1 - branches.back();
    } else if (word == "ENDIF" && !branches.empty()) {
      branches.pop_back();
    } else if (word == "STARTCNT" && i + 3 < words.size() && words[i + 1] == "=" && words[i + 3] == ";") {
      // A block not taken settles the matter whatever the blocks around or inside it are, so it is
      // looked for before the unknown ones: with branches 0 and -1 the assignment is simply
      // skipped.
      const bool skipped = std::find(branches.begin(), branches.end(), 0) != branches.end();
      if (skipped) continue;
      char* end = nullptr;
      const long v = std::strtol(words[i + 2].c_str(), &end, 10);
      const bool unsure = std::find(branches.begin(), branches.end(), -1) != branches.end();
      // An assignment that may or may not run, or whose value is not a plain number, makes the
      // result uncertain. The search gives up here, even if a later assignment would be clear.
      if (unsure || *end != '\0') return StartCountFacts{};
      // A later assignment that is reached replaces this one, as it would when the tables run from
      // top to bottom.
      facts.value = int(v);
    }
  }
  return facts;
}

namespace {

// The refusals and warnings of the checks of the engine's limits, with the wording they share.
class LimitChecks {
 public:
  // Both arguments are held by reference and must outlive the object. Warnings go straight into
  // the caller's list, while refusals stay in the object until Refusals copies them out.
  LimitChecks(const SettingsInput& input, std::vector<std::string>& warnings) : input_(input), warnings_(warnings) {}

  const SettingsRecord& Record() const { return input_.record; }
  const SettingsInput& Input() const { return input_; }
  // True only when the text itself names the field. A default value has no line to point at, which
  // is why Said marks it.
  bool Given(const std::string& field) const { return input_.extras.lines.count(field) > 0; }
  // "WHERE name = value" with "(the default)" for a field the text does not give.
  std::string Said(const std::string& field, long value) const {
    return WhereIs(input_, field) + field + " = " + std::to_string(value) + (Given(field) ? "" : " (the default)");
  }
  void Refuse(const std::string& field, long value, const std::string& rule) {
    refusals_.push_back(Said(field, value) + ": must be " + rule);
  }
  // Both ends are allowed. why is added to the rule as it stands, so it must bring its own leading
  // blank.
  void Range(const std::string& field, long value, long lo, long hi, const std::string& why = "") {
    if (value < lo || value > hi) Refuse(field, value, "from " + std::to_string(lo) + " to " + std::to_string(hi) + why);
  }
  // A refusal in words of its own, after "WHERE" of field.
  void RefuseAt(const std::string& field, const std::string& text) { refusals_.push_back(WhereIs(input_, field) + text); }
  void RefuseSaid(const std::string& text) { refusals_.push_back(text); }
  void Warn(const std::string& text) { warnings_.push_back(text); }
  std::vector<std::string> Refusals() const { return refusals_; }

 private:
  const SettingsInput& input_;
  std::vector<std::string>& warnings_;
  std::vector<std::string> refusals_;
};

// The shoe as the record builds it: decks of 52 cards, or of the custom deck's cards.
struct Shoe {
  long decks = 0;
  bool custom = false;  // deckOptions = customDeck
  long perDeck = 52;
  long cards = 0;
  // Also false for an empty shoe. The checks of the cut card, the start count and the generator
  // ask this first, because their figures mean nothing for a shoe the engine cannot hold.
  bool Fits() const { return cards >= 2 && cards <= kMaxCardsInShoe; }
};

Shoe ShoeOf(const SettingsRecord& r) {
  Shoe shoe;
  shoe.decks = IntegerValue(r.decks);
  // Only the lowest bit of deckOptions says that the deck is custom; other bits do not matter
  // here.
  shoe.custom = (r.deckOptions.Value() & 1) != 0;
  if (shoe.custom) {
    shoe.perDeck = IntegerValue(r.tensPerDeck) + IntegerValue(r.acesPerDeck);
    for (int v = 2; v <= 9; ++v) shoe.perDeck += IntegerValue(r.cardsOfValue[v]);
  }
  // Six ordinary decks give 6 x 52 = 312 cards. A custom deck may hold none, so perDeck can be 0
  // here and must be tested before anything is divided by it.
  shoe.cards = shoe.decks * shoe.perDeck;
  return shoe;
}

// acMult as the engine uses it: 1 without a true count conversion.
long CountMultiplier(const SettingsRecord& r, const CountingSystemFacts& system) {
  const bool trueCount = system.found && system.tcType != 0;
  // The result can be 0 when the system has a true count; CheckObservedCounts refuses that before
  // it divides.
  return trueCount ? IntegerValue(r.acMult) : 1;
}

void CheckShoe(LimitChecks& c, const Shoe& shoe) {
  // An empty deck is told apart first, because the ranges below divide by perDeck.
  if (shoe.perDeck == 0) {
    c.RefuseAt("deckOptions",
               "deckOptions = customDeck: the deck of cardsOfValue, tensPerDeck and acesPerDeck holds no card; "
               "it must hold at least 1");
  } else if (!shoe.Fits()) {
    // The most is rounded down and the least up: 52 cards a deck allow 1000 / 52 = 19 decks and
    // need (2 + 51) / 52 = 1, while a deck of one card needs 2.
    const long most = kMaxCardsInShoe / shoe.perDeck, least = (2 + shoe.perDeck - 1) / shoe.perDeck;
    c.Refuse("decks", shoe.decks,
             "from " + std::to_string(least) + " to " + std::to_string(most) + " with " + std::to_string(shoe.perDeck) +
                 " cards a deck" + (shoe.custom ? " (deckOptions = customDeck)" : "") + ": the shoe holds from 2 to " +
                 std::to_string(kMaxCardsInShoe) + " cards");
  }
  const long shufflePoint = IntegerValue(c.Record().shufflePoint);
  // A cut card beyond the last card could not be reached. With a shoe already refused the upper
  // end would be wrong, so nothing is said.
  if (shoe.Fits() && shufflePoint > shoe.cards)
    c.Refuse("shufflePoint", shufflePoint,
             "from 0 to " + std::to_string(shoe.cards) + ", the cards in the shoe (0: no cut card)");
}

void CheckPlayersAndSeat(LimitChecks& c) {
  const SettingsRecord& r = c.Record();
  const long players = IntegerValue(r.players);
  c.Range("players", players, 1, 9);
  // The number of players is the upper end for the seat, so the seat is judged only when that
  // number is itself in range.
  if (players >= 1 && players <= 9)
    c.Range("counterPosition", IntegerValue(r.counterPosition), 1, players, " (the seats of the players)");
  for (int k = -90; k <= 90; ++k) {
    const long hands = IntegerValue(r.handsByCount[k]);
    if (hands > kMaxSpots) {
      c.RefuseAt("handsByCount", "handsByCount at count " + std::to_string(k) + " = " + std::to_string(hands) +
                                     ": must be from 0 to " + std::to_string(kMaxSpots));
      // One message is enough: the first count above the limit is named and the rest are left.
      break;
    }
  }
}

// The record's unit may have been made finer for a blackjack payoff; the user's figures are shown
// as written.
void CheckMoneyAndBankrolls(LimitChecks& c) {
  const SettingsRecord& r = c.Record();
  // The record's unitMult already holds the finer unit. Dividing by scale in the messages gives
  // back the figure the user wrote.
  const int scale = c.Input().extras.moneyScale;
  const long unitMult = IntegerValue(r.unitMult);
  if (unitMult < 1) c.Refuse("unitMult", unitMult, "from 1 to 99");
  if (unitMult >= 1) {
    // A unitMult of 10 allows 32767 / 10 = 3276 betting units. Made finer by a scale of 2 it is
    // 20, and only 1638 remain, so a bank that fitted before may now be refused.
    const long most = kMaxSubUnits / unitMult;
    const std::string rule = "from 0 to " + std::to_string(most) + " betting units: at most " +
                             std::to_string(kMaxSubUnits) + " sub-units of " + std::to_string(unitMult / scale) +
                             " (unitMult" + (scale > 1 ? ", x " + std::to_string(scale) + " for the blackjack payoff" : "") +
                             ")";
    // For a default bank that became too large through the finer unit, the message asks for the
    // field, as the text has no line to correct.
    for (const auto& [field, value] : {std::pair<std::string, long>{"startBank", IntegerValue(r.startBank)},
                                       std::pair<std::string, long>{"aimBank", IntegerValue(r.aimBank)}})
      if (value > most)
        c.Refuse(field, value, rule + (scale > 1 && !c.Given(field) ? "; give " + field + " in the settings" : ""));
  }
  // A session plays while its bank is above 0 and below the aim.
  const long startBank = IntegerValue(r.startBank), aimBank = IntegerValue(r.aimBank);
  if (startBank == 0) c.Refuse("startBank", 0, "at least 1: a session with no bank ends before its first round");
  // Said begins with the place, so cutting off the length of WhereIs leaves "startBank = N", and
  // the message names a place only once.
  if (aimBank <= startBank)
    c.RefuseSaid(c.Said("aimBank", aimBank) + " with " +
                 c.Said("startBank", startBank).substr(WhereIs(c.Input(), "startBank").size()) +
                 ": aimBank must be above startBank, or every session ends before its first round");
}

void CheckSessionsAndShoes(LimitChecks& c) {
  const SettingsRecord& r = c.Record();
  if (IntegerValue(r.maxShoes) < 0) c.Refuse("maxShoes", IntegerValue(r.maxShoes), "from 0 (no limit) up");
  const long maxSessions = IntegerValue(r.maxSessions);
  if (maxSessions < 0) c.Refuse("maxSessions", maxSessions, "from 0 (no limit) up");
  c.Range("workfileRounds", IntegerValue(r.workfileRounds), 0, kMaxLongInt);
}

void CheckLeaveSegments(LimitChecks& c) { c.Range("leaveSegments", IntegerValue(c.Record().leaveSegments), 0, 9); }

void CheckBetView(LimitChecks& c) {
  c.Range("betViewLow", IntegerValue(c.Record().betViewLow), -90, 90);
  c.Range("betViewHigh", IntegerValue(c.Record().betViewHigh), -90, 90);
}

// The counts the statistics observe, minObs to maxObs times acMult within the engine's 90 count
// indexes: values it would refuse, cut without a word, or with which no round is ever played.
void CheckObservedCounts(LimitChecks& c, long acMult, bool coverBetting) {
  const SettingsRecord& r = c.Record();
  const long minObs = IntegerValue(r.minObs), maxObs = IntegerValue(r.maxObs);
  if (acMult == 0) c.Refuse("acMult", 0, "from 1 to 99 with a counting system that converts to a true count");
  // The limits below divide by acMult, so they are left out when it is 0, which has just been
  // refused.
  if (acMult < 1) return;
  // Refused when even the lowest observed count lies beyond the indexes: acMult 2 and minObs 50
  // give 100, and at most 45 is allowed. A range that only partly sticks out is cut, and is warned
  // of further down.
  if (acMult * minObs > 90)
    c.Refuse("minObs", minObs, "at most " + std::to_string(90 / acMult) + " (minObs x acMult " + std::to_string(acMult) +
                                   " may not be above 90)");
  // The division rounds towards zero, which stays inside the limit: with acMult 4 the message says
  // -22, and -22 x 4 = -88.
  if (acMult * maxObs < -90)
    c.Refuse("maxObs", maxObs, "at least " + std::to_string(-90 / acMult) + " (maxObs x acMult " +
                                   std::to_string(acMult) + " may not be below -90)");
  if (minObs > maxObs)
    c.Warn(c.Said("minObs", minObs) + ": above maxObs = " + std::to_string(maxObs) +
           ", so no count is tracked by the statistics");
  const std::string times = acMult > 1 ? " x acMult " + std::to_string(acMult) : "";
  if (acMult * maxObs > 90)
    c.Warn(c.Said("maxObs", maxObs) + times + " is above 90: the statistics keep counts up to " +
           std::to_string(90 / acMult) + " only");
  if (acMult * minObs < -90)
    c.Warn(c.Said("minObs", minObs) + times + " is below -90: the statistics keep counts down to " +
           std::to_string(-90 / acMult) + " only");
  // The highest and lowest counts kept, turned back into the user's scale: acMult 4 and maxObs 30
  // give min(90, 120) / 4 = 22.
  const long keptHi = std::min(90L, acMult * maxObs) / acMult, keptLo = std::max(-90L, acMult * minObs) / acMult;
  const long acCorrHigh = IntegerValue(r.acCorrHigh), acCorrLow = IntegerValue(r.acCorrLow);
  if (acMult * acCorrHigh > std::min(90L, acMult * maxObs))
    c.Warn(c.Said("acCorrHigh", acCorrHigh) + ": above the highest count the statistics keep, " +
           std::to_string(keptHi) + ": the report's tables by count stop there");
  if (acMult * acCorrLow < std::max(-90L, acMult * minObs))
    c.Warn(c.Said("acCorrLow", acCorrLow) + ": below the lowest count the statistics keep, " + std::to_string(keptLo) +
           ": the report's tables by count start there");
  // Some count the statistics track must have both a spot and a bet, or no round is played.
  const long lo = std::max(-90L, acMult * minObs), hi = std::min(90L, acMult * maxObs);
  bool plays = false;
  for (long k = lo; k <= hi && !plays; ++k) {
    if (IntegerValue(r.handsByCount[int(k)]) == 0) continue;
    if (coverBetting) {
      // With cover betting each count has three rows of bets, -1 to 1; a bet in one of them is
      // enough.
      for (int row = -1; row <= 1; ++row) plays = plays || IntegerValue(r.coverBets[row][int(k)]) != 0;
    } else {
      plays = IntegerValue(r.betsByCount[int(k)]) != 0;
    }
  }
  // With lo above hi the loop tried no count, and minObs has already been refused or warned of, so
  // this second message is held back.
  if (!plays && lo <= hi)
    c.RefuseAt("handsByCount", std::string("handsByCount with ") + (coverBetting ? "coverBets" : "betsByCount") +
                                   ": some count from " + std::to_string(lo) + " to " + std::to_string(hi) +
                                   " (minObs to maxObs" + (acMult > 1 ? " times acMult" : "") +
                                   ") must have both a spot and a bet, or the counter only ever watches");
}

// BASIC passes whatever the counting-systems file holds. Another name must have a line there that
// FindCountingSystem could read to its end.
void CheckCountingSystem(LimitChecks& c, const CountingSystemFacts& system) {
  const SettingsRecord& r = c.Record();
  if (!c.Given("systemName") && Upper(r.systemName.Text()) == "BASIC") return;
  if (Upper(r.systemName.Text()) != "BASIC" && !system.found)
    c.RefuseAt("systemName", "systemName = " + r.systemName.Text() +
                                 ": must name a counting system of the counting-systems file (or BASIC for none)");
}

// The running count at the start of a shoe must lie among the observed counts.
void CheckStartCount(LimitChecks& c, const Shoe& shoe, long acMult, const CountingSystemFacts& system,
                     const StartCountFacts& start) {
  // Without a usable multiplier, a shoe that fits and a known STARTCNT there is no figure to
  // compare, and the check stays silent.
  if (acMult < 1 || !shoe.Fits() || !start.known) return;
  const SettingsRecord& r = c.Record();
  const long minObs = IntegerValue(r.minObs), maxObs = IntegerValue(r.maxObs);
  const long lo = std::max(-90L, acMult * minObs), hi = std::min(90L, acMult * maxObs);
  int composition[12] = {};
  // The ordinary deck has 4 cards of each value from 2 to 9, 16 tens and 4 aces, 52 in all.
  for (int v = 2; v <= 9; ++v) composition[v] = shoe.custom ? int(IntegerValue(r.cardsOfValue[v])) : 4;
  composition[10] = shoe.custom ? int(IntegerValue(r.tensPerDeck)) : 16;
  composition[11] = shoe.custom ? int(IntegerValue(r.acesPerDeck)) : 4;
  long startCount = start.value;
  // 99 asks for the initial count: minus the sum over all cards. If 2 to 7 count +1 and tens and
  // aces -1, a deck sums to 24 - 20 = 4, and six decks start at -24. A balanced system starts at
  // 0.
  if (start.value == 99) {
    long sum = 0;
    for (int v = 2; v <= 11; ++v) sum += system.countValues[v] * composition[v];
    startCount = -sum * shoe.decks;
  } else {
    // With an ordinary deck each difference is 0 and STARTCNT stands as written; only a custom
    // deck shifts it.
    for (int v = 2; v <= 9; ++v) startCount += system.countValues[v] * (4 - composition[v]);
    startCount += system.countValues[10] * (16 - composition[10]) + system.countValues[11] * (4 - composition[11]);
  }
  if (startCount < lo || startCount > hi)
    c.RefuseSaid(c.Said("minObs", minObs) + ", maxObs = " + std::to_string(maxObs) +
                 ": must take in the running count at the start of a shoe, " + std::to_string(startCount) +
                 " (STARTCNT of the playing tables" +
                 (start.value == 99 ? " = 99: the initial count of " + std::to_string(shoe.decks) + " decks" : "") + ")");
}

// The report's name becomes a file name.
void CheckReportName(LimitChecks& c) {
  const std::string reportName = Trim(c.Record().reportName.Text());
  // Two dots are refused anywhere in the name, so "a..b" is turned down as well as a path upwards.
  if (reportName.find("..") != std::string::npos || reportName.find('/') != std::string::npos ||
      reportName.find('\\') != std::string::npos)
    c.RefuseAt("reportName", "reportName = " + reportName + ": must be a plain file name, without /, \\ or ..");
  // Without the cast, bytes from 128 up would be negative where char is signed, and accented
  // letters would be refused as control characters.
  for (char ch : reportName)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
      // The name is left out of this message, so its control characters do not reach the terminal.
      c.RefuseAt("reportName", "reportName: must hold no control characters");
      break;
    }
}

// The tables' INSDIVIDE divides the insurance count: 0 or below would stop the engine.
void CheckInsuranceDivisor(const std::string& tablesFile, const std::string& tablesText,
                           std::vector<std::string>& errors) {
  // Each assignment is judged, even one in an IF branch this run does not take, because
  // FindAssignments does not follow conditions.
  for (const auto& [line, value] : FindAssignments(tablesText, "INSDIVIDE"))
    if (value <= 0)
      errors.push_back(tablesFile + ":" + std::to_string(line) + ": INSDIVIDE = " + std::to_string(value) +
                       ": must be at least 1 (the insurance count is divided by it)");
}

// The record's generator repeats after 2^32 draws, and a shoe's shuffle takes one draw for each
// card but the first; past that the run deals the same shoes again. A sharded run draws from
// Philox, which has no such limit.
void WarnOfGeneratorPeriod(const SettingsInput& input, std::vector<std::string>& warnings) {
  constexpr long long kPeriod = 4294967296LL;
  const Shoe shoe = ShoeOf(input.record);
  const long long maxShoes = IntegerValue(input.record.maxShoes);
  // Without a limit on shoes there is no total to compare. Fits also ensures at least 2 cards, so
  // drawsPerShoe is at least 1 and can be divided by.
  if (!shoe.Fits() || maxShoes <= 0) return;
  // A shoe of 312 cards takes 311 draws, so the deals come round again after about 13810184 shoes.
  const long long drawsPerShoe = shoe.cards - 1;
  if (maxShoes * drawsPerShoe <= kPeriod) return;
  const bool given = input.extras.lines.count("maxShoes") > 0;
  warnings.push_back(WhereIs(input, "maxShoes") + "maxShoes = " + std::to_string(maxShoes) +
                     (given ? "" : " (the default)") + ": " + std::to_string(maxShoes) + " shoes of " +
                     std::to_string(shoe.cards) + " cards take " + std::to_string(maxShoes * drawsPerShoe) +
                     " draws, more than the 2^32 after which the generator repeats (after about " +
                     std::to_string(kPeriod / drawsPerShoe) +
                     " shoes the deals come round again); --jobs or --shards draw from Philox, which has no "
                     "such limit");
}

}  // namespace

std::vector<std::string> CheckEngineLimits(const SettingsInput& input, const CountingSystemFacts& system,
                                           const StartCountFacts& start, bool coverBetting,
                                           std::vector<std::string>& warnings) {
  // All the checks run even after a refusal, each guarding its own divisions and ranges, so the
  // user sees the faults together and in this order.
  LimitChecks checks(input, warnings);
  const Shoe shoe = ShoeOf(input.record);
  const long acMult = CountMultiplier(input.record, system);
  CheckShoe(checks, shoe);
  CheckPlayersAndSeat(checks);
  CheckMoneyAndBankrolls(checks);
  CheckSessionsAndShoes(checks);
  CheckLeaveSegments(checks);
  CheckBetView(checks);
  CheckObservedCounts(checks, acMult, coverBetting);
  CheckCountingSystem(checks, system);
  CheckStartCount(checks, shoe, acMult, system, start);
  CheckReportName(checks);
  return checks.Refusals();
}

namespace {

// The three inputs of a new simulation exist and can be read (standard input aside).
std::string CheckInputFiles(const Options& opt) {
  for (const auto& [path, what] : {std::pair{opt.settingsText, "settings text"},
                                   std::pair{opt.tablesFile, "playing-tables file"},
                                   std::pair{opt.countsFile, "counting-systems file"}}) {
    // Only the settings text may be standard input; for the other two files "-" is checked like
    // any other path. what is turned into a string because comparing the bare pointers would not
    // compare the words.
    if (path == "-" && std::string(what) == "settings text") continue;
    const std::string problem = CheckInputFile(path, what);
    if (!problem.empty()) return problem;
  }
  return "";
}

// The variables the user gave: those of --ini, then --variable over them.
std::string ReadGivenVariables(const Options& opt, std::vector<IniVariable>& given) {
  if (!opt.iniFile.empty()) {
    const std::string problem = CheckInputFile(opt.iniFile, "ini file");
    if (!problem.empty()) return problem;
    std::string error;
    if (!ReadIniVariables(opt.iniFile, given, error)) return error;
  }
  // Runs without an ini file too, where the --variable values are all there is.
  MergeVariables(given, opt.variables);
  return "";
}

void PrintLines(const std::vector<std::string>& lines, const char* prefix) {
  // The lines are passed as arguments and not as the format, so a percent sign in a file name or
  // value prints as it is.
  for (const std::string& line : lines) std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}

}  // namespace

std::string CheckNewSimulationInputs(const Options& opt, SettingsInput& input, std::vector<IniVariable>& variables,
                                     std::vector<std::string>& extensions, InputFindings& findings) {
  // Empties what an earlier call may have left, so that a caller can use one object again.
  findings = {};
  if (const std::string problem = CheckInputFiles(opt); !problem.empty()) return problem;
  std::vector<IniVariable> given;
  if (const std::string problem = ReadGivenVariables(opt, given); !problem.empty()) return problem;

  const std::string refused = "the settings were refused; nothing was started";
  // The record must be filled before what follows: its rules and decks give the run's variables,
  // and its system name picks the line of the counting-systems file.
  if (!LoadSettingsInput(opt, input, findings.errors)) return refused;
  std::string countsText, tablesText;
  if (!ReadText(opt.countsFile, countsText)) return "the counting-systems file " + opt.countsFile + " cannot be read";
  if (!ReadText(opt.tablesFile, tablesText)) return "the playing-tables file " + opt.tablesFile + " cannot be read";
  // The run's variables: the given ones, and those the tables test from the rules and decks.
  variables = RunVariables(given, input.record.ruleBits.Value(), int(IntegerValue(input.record.decks)),
                           TestedVariables(tablesText), input.source, findings.warnings);
  const CountingSystemFacts system = FindCountingSystem(countsText, input.record.systemName.Text());
  // rfind with position 0 tests for a beginning: a build whose name starts with "simcov" is
  // checked against coverBets instead of betsByCount.
  findings.errors = CheckEngineLimits(input, system, FindStartCount(tablesText, variables),
                                      opt.build.rfind("simcov", 0) == 0, findings.warnings);
  CheckInsuranceDivisor(opt.tablesFile, tablesText, findings.errors);
  if (!opt.Sharded()) WarnOfGeneratorPeriod(input, findings.warnings);
  // Warnings alone do not refuse the run. They stay in findings in either case, for the caller to
  // show.
  if (!findings.errors.empty()) return refused;
  // Changed only once the inputs are accepted; after a refusal the caller's extensions are as they
  // were.
  extensions.clear();
  if (!input.extras.blackjackPays.empty()) extensions.push_back("blackjackPays = " + input.extras.blackjackPays);
  return "";
}

std::string CheckNewSimulationInputs(const Options& opt, SettingsInput& input, std::vector<IniVariable>& variables,
                                     std::vector<std::string>& extensions) {
  InputFindings findings;
  const std::string problem = CheckNewSimulationInputs(opt, input, variables, extensions, findings);
  // Warnings are printed even when the inputs are refused. The errors get no prefix, and problem
  // is returned unprinted, for the caller to report.
  PrintLines(findings.warnings, "simulate: warning: ");
  PrintLines(findings.errors, "");
  return problem;
}
