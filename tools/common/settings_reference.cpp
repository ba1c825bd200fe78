/*
 * Holds the descriptions of the settings fields and writes them out in three forms: one explained
 * entry, a commented template and a Markdown page. Entries builds the table once,
 * SettingsReference hands it out, and the writers join it with the default values read from
 * kDefaultSettingsText. The template follows the order of that defaults text, the page the order
 * of the table. Fields without a line in the defaults are named by hand in SettingsDefault and
 * CommentedTemplate, which must be kept in step. Units, ranges and meanings are only text here; no
 * setting is checked against them.
 */
#include "common/settings_reference.h"

#include <sstream>

#include "common/rules_words.h"
#include "common/settings_text.h"

namespace {

using Flags = std::vector<std::pair<std::string, std::string>>;

// Copied into the ruleBits entry, whose engine text speaks of sixteen flags, so a flag added or
// removed here needs that text changed too. The token meanings in rules_words.cpp point to these
// names in brackets, for example DAS to doubleAfterSplit, and a renamed flag has to be renamed
// there as well.
const Flags kRuleFlags = {
    {"doubleAfterSplit", "double down is allowed after splitting (DAS)"},
    {"doubleAnyTwo", "double down on any first two cards, hard or soft (sets hardDoubleAnyTwo and softDoubling)"},
    {"softDoubling", "soft hands may be doubled (with hardDoubleAnyTwo it is doubleAnyTwo)"},
    {"hardDoubleAnyTwo", "any hard two-card total may be doubled"},
    {"hardDouble9to11", "hard doubling on 9, 10 and 11 only"},
    {"hardDouble10to11", "hard doubling on 10 and 11 only (with none of the hard doubling flags: 11 only)"},
    {"dealerHitsSoft17", "the dealer hits soft 17 (H17); without it the dealer stands on all 17s (S17)"},
    {"holeCardGame", "the dealer takes a hole card and peeks for blackjack (American); without it no hole card "
                     "(European)"},
    {"lateSurrender", "late surrender, after the dealer has checked for blackjack (in a game without hole card: "
                      "against 10 only)"},
    {"earlySurrender", "early surrender against any up card, before the dealer checks for blackjack"},
    {"earlySurrenderVsTen", "early surrender against a 10 only"},
    {"lateSurrenderVsAce", "with earlySurrenderVsTen: late surrender against an ace as well"},
    {"resplitAces", "aces may be resplit (RSA)"},
    {"multipleDrawSplitAces", "split aces are played as other hands; without it one card to each split ace"},
    {"push21VsTenBlackjack", "a player's 21 pushes a dealer's blackjack with a 10 up"},
    {"noSplitDifferentTens", "only tens of the same rank may be split (a king and a queen stand as 20)"},
};

// Copied into the reportOptions entry, whose engine text lists the same three names and has to
// follow a change here.
const Flags kReportFlags = {
    {"reportAcCorr", "the report has the AC correlation table"},
    {"reportUpCardBj", "the report has the dealer's statistics by up card and the blackjack statistics"},
    {"reportVariables", "the report's header lists the playing variables of the tables"},
};

// Each entry is filled by position: name, meaning, unit, range, engine value, flags. Five of the
// six are plain texts, so two swapped by mistake would still compile and only show in the output.
// The name has to be spelled as SettingsLineName gives it for a line of the defaults, because the
// template finds the entry by that name. A new field without a default line also needs a case in
// SettingsDefault and an example in CommentedTemplate, or the template leaves it out.
std::vector<SettingsReferenceEntry> Entries() {
  // Some figures in these texts follow from each other. 19 decks of 52 cards are 988, within the
  // 1000 cards of a shoe, while 20 would be 1040. 75 % of 312 cards is 234. With unitMult 2 a
  // bankroll can be at most 16383 betting units, because twice that must not pass 32767. The seed
  // formula 2 x seed - 2147483647 spreads 0 to 2147483647 over the odd numbers from -2147483647 to
  // 2147483647, so two different seeds never give the same value.
  return {
      {"decks", "The decks in the shoe.", "decks",
       "1 to 19 standard decks (the shoe holds at most 1000 cards; with a custom deck, 1000 / the cards of a deck)",
       "decks", {}},
      {"maxSplits", "How many times one hand may be split: 3 splits to four hands. 0 and 1 both allow one split "
                    "without resplitting (0 says \"Resplitting is not allowed\").",
       "splits", "0 to 9", "maxSplits", {}},
      {"shufflePoint", "The cut card: the cards dealt before the shuffle (234 of 312 is 75 % penetration). A round "
                       "begun before the cut card is finished.",
       "cards", "0 (no cut card) to the cards in the shoe", "shufflePoint", {}},
      {"penetration", "The cut card as a share of the shoe, instead of shufflePoint: 75 % or 4.5 decks dealt before "
                      "the shuffle, made into shufflePoint (to the nearest card) for the decks of the settings, so "
                      "that it keeps its share when decks changes. A --setting of decks also keeps a shufflePoint at "
                      "its share, and says so.",
       "per cent of the cards, or decks", "above 0 to 100 %, or above 0 to the decks of the shoe", "shufflePoint", {}},
      {"roundsPerShoe", "Shuffle after this many rounds instead of (or as well as) at the cut card; 1 is a fresh "
                        "shoe every round.",
       "rounds", "0 (no limit by rounds) to 255", "roundsPerShoe", {}},
      {"players", "The players at the table, the counter included; the others play a fixed basic strategy with flat "
                  "bets.",
       "players", "1 to 9", "players", {}},
      {"counterPosition", "The counter's seat: 1 plays first, players plays last (just before the dealer).", "seat",
       "1 to players", "counterPosition", {}},
      {"deckOptions", "Deck options by name: customDeck uses cardsOfValue, tensPerDeck and acesPerDeck for the "
                      "make-up of each deck.",
       "flags", "none or customDeck", "deckOptions (bit 0)", {{"customDeck", "the deck make-up below is used"}}},
      {"ruleBits", "The house rules by name, separated by commas; a rule left out is not offered. The engine "
                   "corrects combinations that contradict each other (doubleAnyTwo implies hardDoubleAnyTwo and "
                   "softDoubling; early surrender implies late surrender).",
       "flags", "any of the flags below", "the sixteen rule flags of the same names", kRuleFlags},
      {"rules", "The house rules in one line of a counter's tokens, separated by spaces: rules = 6D H17 DAS LS RSA "
                "6:5. It sets decks (nD), maxSplits (SPn) and the payoff (A:B) when it names them, and always the "
                "flags of ruleBits for doubling, DAS, H17, the hole card, surrender and resplitting aces. A rule it "
                "does not name is not offered, except doubling on any two cards and the hole card, which hold unless "
                "D9, D10 or ENHC says otherwise. The other flags of ruleBits are kept. A field given beside the line "
                "must agree with it; two tokens for one rule, or an unknown token, are refused. The tokens may be "
                "written in any letter case.",
       "tokens", "the tokens below", "decks, maxSplits, blackjackPayHalves or the extension blackjackPays, ruleBits",
       RulesTokenMeanings()},
      {"insuranceHalves", "The insurance bet in halves of the bet: 1 is the usual half bet.", "half bets", "0 to 9",
       "insuranceHalves", {}},
      {"overUnderHalves", "The over/under 13 side bet in halves of the bet; 0 when it is not offered.", "half bets",
       "0 to 9", "overUnderHalves (overUnderOn when not 0)", {}},
      {"blackjackPayHalves", "The blackjack payoff in halves of the bet: 3 pays 3:2, 4 pays 2:1, 2 pays 1:1 (an odd n "
                             "pays n:2, an even n pays n/2:1). Give blackjackPays instead for 6:5.",
       "half bets", "0 to 9", "blackjackPayHalves", {}},
      {"blackjackPays", "The blackjack payoff as a ratio, instead of blackjackPayHalves: 3:2, 2:1 and 1:1 go into the "
                        "record as halves; 6:5, 7:5 and other ratios reach the engine through its extensions file, and "
                        "the record's money unit is made B times finer (unitMult and the bet tables multiplied) so "
                        "that the payoff is exact and the report's figures stay in betting units.",
       "A:B", "B from 1 to 10, A from 0 to 10 x B, in halves at most 9:2; with 6:5 or 7:5 the bets at most 19 sub-units and unitMult at most 19",
       "blackjackPayHalves, or the extension blackjackPays", {}},
      {"faceDown", "A face-down game: the other players' first two cards stay hidden from the counter until the end "
                   "of the round (or until they double, split or surrender); no deals them face up.",
       "yes or no", "yes or no", "faceUp (the opposite)", {}},
      {"cardsOfValue", "With customDeck: the cards of each value 2 to 9 in one deck.", "cards a deck",
       "0 to 9 for each of the values 2..9", "composition[2..9]", {}},
      {"tensPerDeck", "With customDeck: the ten-valued cards in one deck.", "cards a deck", "0 to 99",
       "composition[10]", {}},
      {"acesPerDeck", "With customDeck: the aces in one deck.", "cards a deck", "0 to 9", "composition[11]", {}},
      {"tableName", "The name of the playing tables, shown in the report; BASIC words the report as basic "
                    "strategy play.",
       "name", "up to 8 characters", "tableName", {}},
      {"systemName", "The counting system, looked up by name in the counting-systems file; BASIC for none.", "name",
       "up to 15 characters, a system of the counting-systems file or BASIC", "systemName", {}},
      {"aceSideCount", "Bet with the ace side count of a system that has one (its ace column); ignored otherwise.",
       "yes or no", "yes or no", "aceSideCount", {}},
      {"maxSessions", "The sessions to play; a session ends when the bank is lost or reaches aimBank.", "sessions",
       "0 (no limit) to 99999999; with 0, aimBank must be above startBank", "maxSessions", {}},
      {"maxShoes", "The shoes to play in the whole run.", "shoes", "0 (no limit) to 2147483647", "maxShoes", {}},
      {"betViewLow", "The lowest count in the report's lists of bets and spots by count.", "count", "-90 to 90",
       "betViewLow", {}},
      {"betViewHigh", "The highest count in those lists.", "count", "-90 to 90", "betViewHigh", {}},
      {"unitMult", "Sub-units in one betting unit: the bet tables hold sub-units, the bankrolls betting units. "
                   "2 lets a bet of half a unit be written as 1.",
       "sub-units", "1 to 99 (the bankrolls times unitMult at most 32767)", "unitMult", {}},
      {"startBank", "The bankroll at the start of each session.", "betting units",
       "0 to 32767 / unitMult", "startBank (times unitMult)", {}},
      {"aimBank", "The session ends won when the bankroll reaches this.", "betting units",
       "0 to 32767 / unitMult; above startBank for a session to be played", "aimBank (times unitMult)", {}},
      {"deckResolution", "How finely the counter estimates the decks left for the true count: 2 to the half deck, 4 "
                         "to the quarter deck; 0 counts them exactly.",
       "parts of a deck", "0 to 99", "deckResolution (estimateDecks when not 0)", {}},
      {"leaveSegments", "Leaving the shoe on a low count: 0 never; 1 leaves at leaveCount anywhere in the shoe; 2 to 9 "
                        "split the shoe at segmentDepths with a leave count for each.",
       "segments", "0 to 9", "leaveSegments (leaveOn when not 0)", {}},
      {"betsByCount", "The bet at each count (simstd and simstdr), in sub-units: -90..1: 1, 2: 2, 3..90: 4 bets one "
                      "unit up to +1, two at +2 and four from +3. Counts are true counts times acMult (running counts "
                      "without a true count conversion). A bet of 0 plays the hand without money.",
       "sub-units", "0 to 99 at each count -90..90", "betUnits", {}},
      {"coverBets.lost", "Cover betting (simcov and simcovr): the bet at each count after the spot's hand was lost. "
                         "99 sends the spot to another row.",
       "sub-units", "0 to 99 at each count -90..90", "betUnits[-1]", {}},
      {"coverBets.pushed", "Cover betting: the bet at each count after a push.", "sub-units",
       "0 to 99 at each count -90..90", "betUnits[0]", {}},
      {"coverBets.won", "Cover betting: the bet at each count after a won hand (and for the first hand).", "sub-units",
       "0 to 99 at each count -90..90", "betUnits[1]", {}},
      {"handsByCount", "The spots the counter plays at each count.", "spots", "0 to 9 at each count -90..90",
       "handsByCount", {}},
      {"segmentDepths", "With 2 or more leave segments: where each segment ends, as a fraction of the shoe (0.5 is "
                        "half-way); 0 is the end of the shoe.",
       "fraction of the shoe", "real numbers of at most 5 characters, segments 1..9", "cutCards", {}},
      {"segmentLeaveCounts", "With 2 or more leave segments: the true count at or below which the counter leaves in "
                             "each segment; 0 never leaves.",
       "true count", "real numbers of at most 5 characters, segments 1..9", "leaveCounts", {}},
      {"leaveCount", "With one leave segment: the counter leaves the shoe before a round when the true count is at or "
                     "below this (-1.01 keeps a count of exactly -1 in play).",
       "true count", "a real number of at most 5 characters", "leaveCounts[1]", {}},
      {"acMult", "The count multiplier: counts are kept in steps of 1/acMult true count, so 2 gives half-count "
                 "steps (the count tables then run in half counts). Ignored (1) without a true count conversion.",
       "steps a true count", "1 to 99 (with acMult x minObs at most 90 and acMult x maxObs at least -90)", "acMult", {}},
      {"minObs", "The lowest true count the statistics keep apart; lower counts are added to it.", "true count",
       "-99 to 127, taking in the running count at the start of a shoe", "minObs", {}},
      {"maxObs", "The highest true count the statistics keep apart; higher counts are added to it.", "true count",
       "-99 to 127, taking in the running count at the start of a shoe", "maxObs", {}},
      {"acCorrLow", "The lowest true count of the report's AC correlation table.", "true count", "-99 to 127",
       "acCorrLow", {}},
      {"acCorrHigh", "The highest true count of that table.", "true count", "-99 to 127", "acCorrHigh", {}},
      {"randomSeed", "The seed of the run: the same seed and settings play the same cards.", "seed",
       "0 to 2147483647", "randomSeed (as 2 x seed - 2147483647)", {}},
      {"reportName", "The base name of the report file (NAME.001, NAME.002, ...); an empty name is DEFAULT.", "name",
       "up to 8 characters, a plain file name", "reportName", {}},
      {"workfileRounds", "A run of no more rounds than this writes its report to workfile.000 instead of a numbered "
                         "report.",
       "rounds", "0 to 2147483647", "workfileRounds", {}},
      {"reportOptions", "Optional sections of the report, by name.", "flags", "any of the flags below",
       "reportAcCorr, reportUpCardBj, reportVariables", kReportFlags},
  };
}

// The text in lines of at most width characters: the first led by lead, the others by as many
// blanks (or by next when given).
std::string Wrap(const std::string& text, const std::string& lead, std::size_t width, const std::string& next = "") {
  // Chooses what leads the second and later lines. A lead of only blanks and # signs is repeated,
  // so "# " keeps every line a comment. A lead with a label, such as "  range:   ", is replaced by
  // 11 blanks, so the text stays in its column. A given next overrides both.
  const std::string more = next.empty() && lead.find_first_not_of(' ') != std::string::npos &&
                                   lead.find_first_not_of("# ") != std::string::npos
                               ? std::string(lead.size(), ' ')
                               : (next.empty() ? lead : next);
  // Reading word by word turns any run of blanks or line breaks in the text into a single space.
  std::istringstream words(text);
  std::string out, line, word, current = lead;
  while (words >> word) {
    // The 1 is the space before the word. With lead "# " and width 10, "aaa bbb ccc" first makes 2
    // + 3 + 1 + 3 = 9 and fits; adding ccc makes 2 + 7 + 1 + 3 = 13, so ccc starts a new line. The
    // test for an empty line lets a word longer than the width stand alone, uncut, instead of
    // putting out a line with nothing but its lead.
    if (!line.empty() && current.size() + line.size() + 1 + word.size() > width) {
      out += current + line + "\n";
      line.clear();
      // Only the first line carries the original lead; from the first break on, the same follow-up
      // lead is used.
      current = more;
    }
    line += (line.empty() ? "" : " ") + word;
  }
  // Puts out the last line, which no later word has pushed out. A text without words gives an
  // empty result, not even its lead.
  if (!line.empty()) out += current + line + "\n";
  return out;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Entries copies kRuleFlags and kReportFlags, which are set up at
// program start; the first call must therefore come after that, not from the initializer of a
// global in another source file.
const std::vector<SettingsReferenceEntry>& SettingsReference() {
  static const std::vector<SettingsReferenceEntry> entries = Entries();
  return entries;
}

// The name must match exactly, letter case included. The result is null for an unknown name, so a
// caller with a name from outside has to test it; otherwise it points into the shared table and
// must not be deleted.
const SettingsReferenceEntry* FindSettingsReference(const std::string& name) {
  for (const SettingsReferenceEntry& e : SettingsReference())
    if (e.name == name) return &e;
  return nullptr;
}

// Takes the default from the same text the template prints, so both show one value. The value is
// returned as written there, not parsed or put into another form.
std::string SettingsDefault(const std::string& name) {
  // These three fields have no line in the defaults text and would otherwise all end as a bare
  // "(none)". The 3:2 is written by hand: if the default of blackjackPayHalves changes from 3,
  // this answer has to change with it.
  if (name == "blackjackPays") return "3:2 (as blackjackPayHalves = 3)";
  if (name == "penetration") return "(none: shufflePoint gives the cut card)";
  if (name == "rules") return "(none: the fields give the rules)";
  std::istringstream lines(kDefaultSettingsText);
  for (std::string line; std::getline(lines, line);) {
    if (SettingsLineName(line) != name) continue;
    // Cuts at the first equals sign, so a later one stays part of the value. Anything that follows
    // the value on its line is kept too.
    std::string value = line.substr(line.find('=') + 1);
    // For a value of blanks only, find_first_not_of gives npos and erase removes the whole text,
    // which then reads "(none)" like an empty one.
    value.erase(0, value.find_first_not_of(' '));
    return value.empty() ? "(none)" : value;
  }
  // Reached when no line of the defaults sets the name, which includes a misspelled name; it is
  // not reported as an error.
  return "(none)";
}

// The labels for unit, range, default and engine are padded to 11 characters each, so that the
// values line up; a new label needs the same width.
std::string ExplainSetting(const SettingsReferenceEntry& e) {
  std::string text = e.name + "\n" + Wrap(e.meaning, "  ", 96);
  text += "  unit:    " + e.unit + "\n";
  // Wrap ends its result with a line break, so none is added here as on the neighbouring lines.
  text += Wrap(e.range, "  range:   ", 96).substr(0);
  text += "  default: " + SettingsDefault(e.name) + "\n";
  text += "  engine:  " + e.engine + "\n";
  // Later lines of a long meaning are indented by the length of the flag's own lead, so they start
  // under the first word of the meaning.
  for (const auto& [flag, meaning] : e.flags) text += Wrap(meaning, "    " + flag + ": ", 96);
  return text;
}

// Walks through the defaults text and puts each field's description above its line. The setting
// lines are copied unchanged and all else added starts with # or is blank, so the template gives
// the same settings as the defaults themselves.
std::string CommentedTemplate() {
  std::string text =
      "# The default settings: a common six-deck game, the counter alone at the table with one spot and flat\n"
      "# bets of one unit, basic strategy without a counting system, one session of 1000 shoes. Every field\n"
      "# has a comment \"# name: meaning [unit; range]\"; mksettings --explain NAME says more.\n";
  std::istringstream lines(kDefaultSettingsText);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = SettingsLineName(line);
    // Blank lines and comments of the defaults text are dropped, since the template brings its
    // own.
    if (name.empty()) continue;
    const SettingsReferenceEntry* e = FindSettingsReference(name);
    // A default line without an entry in the table is still printed, only without a description,
    // so no setting gets lost.
    if (e != nullptr) {
      text += "\n" + Wrap(e->name + ": " + e->meaning + " [" + e->unit + "; " + e->range + "]", "# ", 100);
      // The follow-up lead is given explicitly because Wrap would use plain blanks after a lead
      // with a flag name, and the wrapped text would no longer be a comment. The 2 stands for the
      // colon and space after the name.
      for (const auto& [flag, meaning] : e->flags)
        text += Wrap(meaning, "#   " + flag + ": ", 100, "#   " + std::string(flag.size() + 2, ' '));
    }
    text += line + "\n";
    // The fields without a line of their own in the defaults, shown as examples after the field
    // they stand for.
    const std::pair<const char*, const char*> examples[] = {
        {"shufflePoint", "penetration = 75 %"}, {"ruleBits", "rules = 6D H17 DAS LS RSA 3:2"},
        {"blackjackPayHalves", "blackjackPays = 6:5"}};
    // Adds the alternative way of writing a field right after it, so that shufflePoint is followed
    // by penetration. An example whose field has no line in the defaults would never be shown.
    for (const auto& [after, example] : examples) {
      if (name != after) continue;
      // The name is taken from the example itself, and the result is used without a test for null:
      // each example must name a field that has an entry in the table.
      const SettingsReferenceEntry* entry = FindSettingsReference(SettingsLineName(example));
      text += "\n" + Wrap(entry->name + ": " + entry->meaning + " [" + entry->unit + "; " + entry->range + "]", "# ", 100);
      for (const auto& [token, meaning] : entry->flags)
        text += Wrap(meaning, "#   " + token + ": ", 100, "#   " + std::string(token.size() + 2, ' '));
      // The example stays commented out, because an active line would set the same value as the
      // field above it a second time, here with a different value for blackjackPays.
      text += std::string("#   ") + example + "\n";
    }
  }
  return text;
}

// Writes the whole page from the table and the defaults, so a changed description, range or
// default changes the page too, and a stored copy has to be written anew.
std::string SettingsReferenceMarkdown() {
  std::string text =
      "# The settings text\n"
      "\n"
      "A settings text describes one simulation: the game, the counter's betting and the run. It has one\n"
      "`name = value` line per field; `#` starts a comment, blank lines are skipped, and every field left out\n"
      "keeps its default (a common six-deck game with one spot and flat bets). `mksettings --template` prints\n"
      "every field with its default and its meaning, `mksettings --explain NAME` one entry of this page.\n"
      "\n"
      "Values: whole numbers; real numbers (digits with an optional point and exponent, at most 5 characters);\n"
      "names (the rest of the line, or a text in double quotes); yes or no; flags by name separated by commas;\n"
      "tables of `index: value` or `low..high: value` entries that give every index once\n"
      "(`betsByCount = -90..1: 1, 2: 2, 3..90: 4`).\n"
      "\n"
      "`mksettings` refuses a value that does not fit its field; `simulate` also refuses, with the file and\n"
      "line (`game.txt:3: decks = 20: must be from 1 to 19 ...`), every value the engine cannot run with. The\n"
      "range below gives both. The engine's name is the value of the simulation state that the field sets.\n"
      "\n"
      "This page is written by `mksettings --reference`; the tests keep it and the template alike.\n";
  for (const SettingsReferenceEntry& e : SettingsReference()) {
    // Wrap already ends the paragraph with a line break; the one added here makes the blank line
    // that separates it from the list.
    text += "\n## `" + e.name + "`\n\n" + Wrap(e.meaning, "", 100) + "\n";
    text += "- unit: " + e.unit + "\n";
    // The list items are not wrapped, so each stays on one line however long its text is.
    text += "- range: " + e.range + "\n";
    text += "- default: `" + SettingsDefault(e.name) + "`\n";
    text += "- engine: " + e.engine + "\n";
    if (!e.flags.empty()) {
      // The line break in front leaves a blank line after the list; without it Markdown would take
      // the table's header as part of the last item.
      text += "\n| flag | meaning |\n|---|---|\n";
      // Names and meanings go into the cells as they are, so a flag text must not contain a
      // vertical bar, which would end the cell early.
      for (const auto& [flag, meaning] : e.flags) text += "| `" + flag + "` | " + meaning + " |\n";
    }
  }
  return text;
}
