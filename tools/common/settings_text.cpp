/*
 * Converts between the settings text, lines of the form name = value, and the fixed binary
 * settings record. Fields() describes each settable part of a record as a Field holding pointers
 * into it, and both directions run on that list. Reading checks each line in turn and collects
 * errors by line number, then applies the rules line, the penetration line and the scaling of the
 * money unit, in that order, because each depends on fields set before it. SettingsTextExtras
 * carries what the record cannot hold, namely the line each name came from, an uneven blackjack
 * payoff and its money scale. Writing lists the fields in the same order and adds what a line
 * cannot express as comment lines.
 */
#include "common/settings_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

#include "common/rules_words.h"

// Names every field that Fields() lists, in the same order, because DefaultSettingsRecord fills a
// zeroed record from it and a field left out here would stay zero. The values agree with each
// other: six decks of 52 make 312 cards, and shufflePoint 234 is 75 % of them.
const char* const kDefaultSettingsText = R"(# A common six-deck game: the counter alone at the table with one spot and flat bets of one unit,
# basic strategy without a counting system, one session of 1000 shoes.
decks = 6
maxSplits = 3
shufflePoint = 234
roundsPerShoe = 0
players = 1
counterPosition = 1
deckOptions =
ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame
insuranceHalves = 1
overUnderHalves = 0
blackjackPayHalves = 3
faceDown = no
cardsOfValue = 2..9: 4
tensPerDeck = 16
acesPerDeck = 4
tableName = BASIC
systemName = BASIC
aceSideCount = no
maxSessions = 1
maxShoes = 1000
betViewLow = -5
betViewHigh = 5
unitMult = 1
startBank = 10000
aimBank = 20000
deckResolution = 0
leaveSegments = 0
betsByCount = -90..90: 1
coverBets.lost = -90..90: 1
coverBets.pushed = -90..90: 1
coverBets.won = -90..90: 1
handsByCount = -90..90: 1
segmentDepths = 1..9: 0
segmentLeaveCounts = 1..9: 0
leaveCount = 0
acMult = 1
minObs = -10
maxObs = 10
acCorrLow = -5
acCorrHigh = 5
randomSeed = 12345
reportName = DEFAULT
workfileRounds = 0
reportOptions =
)";

namespace {

// ---------------------------------------------------------------------------------------------
// The fields of the record.

enum class Kind { kInteger, kReal, kText, kFlag, kBits, kIntegerTable, kRealTable };

// One short string inside the record: its length byte, then its characters.
struct Slot {
  // Points at the length byte inside a record that the slot does not own, so a slot is valid only
  // while that record stays where it is.
  Byte* base;
  // Characters available after the length byte; the string occupies capacity + 1 bytes in all.
  int capacity;

  // A length byte above the capacity is cut to the capacity, so a damaged record cannot make the
  // read run into the next field.
  std::string Text() const {
    const int n = base[0] > capacity ? capacity : base[0];
    return std::string(reinterpret_cast<const char*>(base + 1), static_cast<std::size_t>(n));
  }
  // Longer text is cut here without a message, so callers check the length first. The method is
  // const because it writes through the pointer and leaves the slot itself unchanged.
  void Assign(const std::string& text) const {
    const int n = int(text.size()) > capacity ? capacity : int(text.size());
    base[0] = Byte(n);
    // The unused tail is zeroed as well, so equal texts give equal bytes whatever the slot held
    // before.
    for (int i = 0; i < capacity; ++i) base[1 + i] = i < n ? Byte(text[static_cast<std::size_t>(i)]) : 0;
  }
};

// One named setting and the place in a record where it is stored. The kind decides which members
// count: slots for numbers, texts and tables, flag for kFlag, word for kBits; the other pointer
// members stay null.
struct Field {
  std::string name;
  Kind kind = Kind::kInteger;
  // In a table, slot k belongs to index indexLo + k.
  std::vector<Slot> slots;  // one slot, or one per index of a table
  long lo = 0, hi = 0;      // allowed values of integer fields and entries
  int indexLo = 0, indexHi = 0;
  std::string indexWord;    // what a table's index is: "count", "card value", "segment"
  Byte* flag = nullptr;
  LeWord* word = nullptr;
  std::vector<std::string> bitNames;  // by bit number; empty for a bit without a name
};

// Views a ShortString as raw bytes, which relies on its storage being the length byte followed at
// once by its N characters.
template <int N>
Slot SlotOf(ShortString<N>& s) {
  return Slot{reinterpret_cast<Byte*>(&s), N};
}

Field NewField(const char* name, Kind kind) {
  Field f;
  f.name = name;
  f.kind = kind;
  return f;
}

// The values an integer text of n characters can hold that the receiving width keeps unchanged.
void FitRange(Field& f, int capacity, long typeLo, long typeHi) {
  // The text limit is the largest number of that many digits, and on the negative side one digit
  // less because the minus sign takes a place. With capacity 3 the texts allow -99..999, so a byte
  // field gets 0..255 and a signed byte field -99..127. Ten to the power of the capacity has to
  // fit in a long.
  long tenPower = 1;
  for (int i = 0; i < capacity; ++i) tenPower *= 10;
  const long textHi = tenPower - 1, textLo = -(tenPower / 10 - 1);
  f.lo = typeLo > textLo ? typeLo : textLo;
  f.hi = typeHi < textHi ? typeHi : textHi;
}

constexpr long kByteLo = 0, kByteHi = 255, kShortLo = -128, kShortHi = 127, kWordLo = 0, kWordHi = 65535;
// The lowest value is written as a subtraction because 2147483648 with a minus sign in front would
// first be read as a positive number, too large for a 32-bit long.
constexpr long kLongLo = -2147483647L - 1, kLongHi = 2147483647L;

// The type limits are those of the variable that receives the number, while the template finds the
// text's capacity from the record member, so a changed member width moves the allowed range with
// it.
template <int N>
Field IntegerField(const char* name, ShortString<N>& s, long typeLo, long typeHi) {
  Field f = NewField(name, Kind::kInteger);
  f.slots.push_back(SlotOf(s));
  FitRange(f, N, typeLo, typeHi);
  return f;
}

// No range is set: RealText judges a real by whether it parses and fits the slot.
template <int N>
Field RealField(const char* name, ShortString<N>& s) {
  Field f = NewField(name, Kind::kReal);
  f.slots.push_back(SlotOf(s));
  return f;
}

template <int N>
Field TextField(const char* name, ShortString<N>& s) {
  Field f = NewField(name, Kind::kText);
  f.slots.push_back(SlotOf(s));
  return f;
}

Field FlagField(const char* name, Byte& b) {
  Field f = NewField(name, Kind::kFlag);
  f.flag = &b;
  return f;
}

// The names are given from bit 0 upwards, so their order is the bit layout and a name may not be
// moved or removed from the middle.
Field BitsField(const char* name, LeWord& w, std::vector<std::string> names) {
  Field f = NewField(name, Kind::kBits);
  f.word = &w;
  // Padding to 16 names lets the loops over the bits of the word index bitNames without a bounds
  // check; the added ones are empty and count as bits without a name.
  names.resize(16);
  f.bitNames = names;
  return f;
}

// Lo and Hi come from the record's own table type, so the index range in the messages and in the
// check for missing entries follows the record.
template <int N, long Lo, long Hi>
Field TableField(const char* name, Range<ShortString<N>, Lo, Hi>& table, Kind kind, const char* indexWord,
                 long typeLo, long typeHi) {
  Field f = NewField(name, kind);
  for (long i = Lo; i <= Hi; ++i) f.slots.push_back(SlotOf(table[i]));
  f.indexLo = int(Lo);
  f.indexHi = int(Hi);
  f.indexWord = indexWord;
  // For real tables this range has no effect, since ApplyTable sends their values to RealText;
  // that is why the callers pass 0, 0 for them.
  FitRange(f, N, typeLo, typeHi);
  return f;
}

// The result points into r, so r must outlive the list and may not be moved while it is in use.
// The order here is the order of a dump and of SettingsFieldNames, and the names are what a line
// must spell exactly, capitals included.
std::vector<Field> Fields(SettingsRecord& r) {
  return {
      IntegerField("decks", r.decks, kByteLo, kByteHi),
      IntegerField("maxSplits", r.maxSplits, kByteLo, kByteHi),
      IntegerField("shufflePoint", r.shufflePoint, kWordLo, kWordHi),
      IntegerField("roundsPerShoe", r.roundsPerShoe, kByteLo, kByteHi),
      IntegerField("players", r.players, kByteLo, kByteHi),
      IntegerField("counterPosition", r.counterPosition, kByteLo, kByteHi),
      BitsField("deckOptions", r.deckOptions, {"customDeck"}),
      BitsField("ruleBits", r.ruleBits,
                {"doubleAfterSplit", "doubleAnyTwo", "softDoubling", "hardDoubleAnyTwo", "hardDouble9to11",
                 "hardDouble10to11", "dealerHitsSoft17", "holeCardGame", "lateSurrender", "earlySurrender",
                 "earlySurrenderVsTen", "lateSurrenderVsAce", "resplitAces", "multipleDrawSplitAces",
                 "push21VsTenBlackjack", "noSplitDifferentTens"}),
      IntegerField("insuranceHalves", r.insuranceHalves, kByteLo, kByteHi),
      IntegerField("overUnderHalves", r.overUnderHalves, kByteLo, kByteHi),
      IntegerField("blackjackPayHalves", r.blackjackPayHalves, kByteLo, kByteHi),
      FlagField("faceDown", r.faceDown),
      TableField("cardsOfValue", r.cardsOfValue, Kind::kIntegerTable, "card value", kByteLo, kByteHi),
      IntegerField("tensPerDeck", r.tensPerDeck, kByteLo, kByteHi),
      IntegerField("acesPerDeck", r.acesPerDeck, kByteLo, kByteHi),
      TextField("tableName", r.tableName),
      TextField("systemName", r.systemName),
      FlagField("aceSideCount", r.aceSideCount),
      IntegerField("maxSessions", r.maxSessions, kLongLo, kLongHi),
      IntegerField("maxShoes", r.maxShoes, kLongLo, kLongHi),
      IntegerField("betViewLow", r.betViewLow, kShortLo, kShortHi),
      IntegerField("betViewHigh", r.betViewHigh, kShortLo, kShortHi),
      IntegerField("unitMult", r.unitMult, kByteLo, kByteHi),
      IntegerField("startBank", r.startBank, kWordLo, kWordHi),
      IntegerField("aimBank", r.aimBank, kWordLo, kWordHi),
      IntegerField("deckResolution", r.deckResolution, kByteLo, kByteHi),
      IntegerField("leaveSegments", r.leaveSegments, kByteLo, kByteHi),
      TableField("betsByCount", r.betsByCount, Kind::kIntegerTable, "count", kByteLo, kByteHi),
      TableField("coverBets.lost", r.coverBets[-1], Kind::kIntegerTable, "count", kByteLo, kByteHi),
      TableField("coverBets.pushed", r.coverBets[0], Kind::kIntegerTable, "count", kByteLo, kByteHi),
      TableField("coverBets.won", r.coverBets[1], Kind::kIntegerTable, "count", kByteLo, kByteHi),
      TableField("handsByCount", r.handsByCount, Kind::kIntegerTable, "count", kByteLo, kByteHi),
      TableField("segmentDepths", r.segmentDepths, Kind::kRealTable, "segment", 0, 0),
      TableField("segmentLeaveCounts", r.segmentLeaveCounts, Kind::kRealTable, "segment", 0, 0),
      RealField("leaveCount", r.leaveCount),
      IntegerField("acMult", r.acMult, kByteLo, kByteHi),
      IntegerField("minObs", r.minObs, kShortLo, kShortHi),
      IntegerField("maxObs", r.maxObs, kShortLo, kShortHi),
      IntegerField("acCorrLow", r.acCorrLow, kShortLo, kShortHi),
      IntegerField("acCorrHigh", r.acCorrHigh, kShortLo, kShortHi),
      IntegerField("randomSeed", r.randomSeed, 0, kLongHi),
      TextField("reportName", r.reportName),
      IntegerField("workfileRounds", r.workfileRounds, kLongLo, kLongHi),
      BitsField("reportOptions", r.reportOptions, {"reportAcCorr", "reportUpCardBj", "reportVariables"}),
  };
}

// ---------------------------------------------------------------------------------------------
// Small text helpers.

std::string Trim(std::string_view s) {
  // The carriage return counts as blank so that a text with CR LF line ends reads like one with
  // plain line feeds.
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// Returns at least one part: an empty text gives one empty part, and "a, , b" or a comma at the
// end gives an empty part that the callers then refuse as a bad entry.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t p = s.find(sep, start);
    parts.push_back(Trim(std::string_view(s).substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return parts;
}

// Changes only A to Z, so the result does not depend on the locale.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A text in double quotes for messages and dumps: \" \\ and \xHH for bytes outside 32..126.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    // Without the step through unsigned char, a byte above 127 could be negative, would fail the
    // test for c > 126 and would print as more than two hex digits.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

// The line without its comment: "#" outside a quoted text starts it.
std::string WithoutComment(const std::string& line) {
  // Follows the same quoting as TextValue, so a # inside a quoted text belongs to the value. When
  // the closing quote is missing, a later # is kept too, and TextValue reports the unclosed text.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted) {
      return line.substr(0, i);
    }
  }
  return line;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Reading values.

struct Refusal {
  // Thrown by the value readers and caught where the line number is known, in ApplySettingsText,
  // ApplyRulesLine and ApplyPenetration, which turn it into a SettingsTextError.
  std::string message;
};

// The argument what names the setting, or the table entry, at the head of the message.
long ParseWhole(const std::string& text, const std::string& what) {
  const auto v = ParseIntegerText(text);
  // An empty text and a leading blank are refused here whatever ParseIntegerText makes of them.
  if (!v || text.empty() || text[0] == ' ') throw Refusal{what + ": " + Quoted(text) + " is not a whole number"};
  return *v;
}

std::string IntegerText(const Field& f, const std::string& text, const std::string& what) {
  const long v = ParseWhole(text, what);
  if (v < f.lo || v > f.hi)
    throw Refusal{what + ": " + text + " is outside the field's range " + std::to_string(f.lo) + ".." +
                  std::to_string(f.hi)};
  // The number is written anew rather than copied, so the record gets its plain form. FitRange has
  // limited the range to numbers whose text fits the slot, so Assign has nothing to cut.
  return std::to_string(v);
}

// The same real in fewer characters: no plus sign, no trailing zeros of a fraction, no zero before
// the decimal point.
std::string ShortenReal(std::string t) {
  // Step by step, "+0.500" becomes "0.500", then "0.5", then ".5"; "-0.50" becomes "-.5".
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  const bool exponent = t.find_first_of("eE") != std::string::npos;
  // With an exponent the last zeros belong to it, and dropping them would turn 1.5E10 into 1.5E1.
  // Without one, the loop stops at the decimal point at the latest, so the text cannot run empty
  // inside it.
  if (!exponent && t.find('.') != std::string::npos) {
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    // Texts such as ".00" or "-.0" have lost every digit by now and get one zero back.
    if (t.empty() || t == "-") t += '0';
  }
  if (t.size() > 1 && t[0] == '0' && t[1] == '.') t.erase(0, 1);
  if (t.size() > 2 && t[0] == '-' && t[1] == '0' && t[2] == '.') t.erase(1, 1);
  return t;
}

std::string RealText(const std::string& text, int capacity, const std::string& what) {
  const auto v = ParseRealText(text);
  if (!v || text.empty() || text[0] == ' ')
    throw Refusal{what + ": " + Quoted(text) + " is not a number that a single-precision real can hold"};
  // A text that fits goes in exactly as written, so 0.50 stays 0.50; shortening is tried only when
  // there is no room.
  if (int(text.size()) <= capacity) return text;
  // The first choice is the user's own digits without the superfluous characters: for a field of
  // five characters, "0.12500" becomes ".125". The second is the shortest text that to_chars finds
  // for the parsed value.
  std::vector<std::string> candidates{ShortenReal(text)};
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, *v);
  candidates.push_back(ShortenReal(std::string(buf, res.ptr)));
  // A candidate counts only if it fits and reads back as exactly the same value, so shortening
  // never changes the number; if neither does, the line is refused rather than rounded.
  for (const std::string& c : candidates) {
    const auto back = ParseRealText(c);
    if (int(c.size()) <= capacity && back && *back == *v) return c;
  }
  throw Refusal{what + ": " + text + " does not fit in " + std::to_string(capacity) + " characters"};
}

// A value that starts with a double quote is decoded, and any other is taken literally, so a
// backslash in an unquoted text is an ordinary character.
std::string TextValue(const std::string& value, int capacity, const std::string& what) {
  std::string text;
  if (!value.empty() && value[0] == '"') {
    std::size_t i = 1;
    bool closed = false;
    for (; i < value.size(); ++i) {
      const char c = value[i];
      if (c == '"') {
        closed = true;
        ++i;
        break;
      }
      if (c != '\\') {
        text += c;
        continue;
      }
      // A backslash as the very last character has nothing to escape; leaving the loop with closed
      // still false leads to the message about the missing quote.
      if (i + 1 >= value.size()) break;
      const char e = value[++i];
      if (e == '"' || e == '\\') {
        text += e;
      } else if (e == 'x' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 && HexDigit(value[i + 2]) >= 0) {
        // Two hex digits make one byte, so \x41 gives 4 * 16 + 1 = 65, the letter A.
        text += char(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
        i += 2;
      } else {
        throw Refusal{what + ": unknown escape \\" + std::string(1, e) + " (use \\\", \\\\ or \\xHH)"};
      }
    }
    if (!closed) throw Refusal{what + ": the quoted text has no closing \""};
    if (!Trim(value.substr(i)).empty()) throw Refusal{what + ": text after the closing \""};
  } else {
    text = value;
  }
  // Measured after decoding, so an escape of four characters counts as one. The refusal comes
  // before Slot::Assign, which would cut the text silently.
  if (int(text.size()) > capacity)
    throw Refusal{what + ": " + Quoted(text) + " has " + std::to_string(text.size()) +
                  " characters; the field holds at most " + std::to_string(capacity)};
  return text;
}

// Capitals do not matter here, unlike in field and flag names. An empty value is refused and does
// not mean no.
Byte FlagValue(const std::string& value, const std::string& what) {
  const std::string v = Lower(value);
  if (v == "yes" || v == "true" || v == "on" || v == "1") return 1;
  if (v == "no" || v == "false" || v == "off" || v == "0") return 0;
  throw Refusal{what + ": " + Quoted(value) + " is not yes or no"};
}

// The result stands for the whole word, so flags that are not listed are cleared. The default
// ruleBits line names bits 0, 1, 2, 3 and 7, which gives 1 + 2 + 4 + 8 + 128 = 143.
Word BitsValue(const Field& f, const std::string& value) {
  // Needed before Split, which would turn the empty value into one unknown empty flag name.
  if (value.empty()) return 0;
  Word bits = 0;
  for (const std::string& name : Split(value, ',')) {
    int bit = -1;
    for (int b = 0; b < 16; ++b)
      if (!f.bitNames[std::size_t(b)].empty() && f.bitNames[std::size_t(b)] == name) bit = b;
    if (bit < 0) {
      std::string known;
      for (const auto& n : f.bitNames)
        if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
      throw Refusal{f.name + ": unknown flag " + Quoted(name) + " (flags: " + known + ")"};
    }
    // A flag named twice does no harm, since setting a bit again changes nothing.
    bits = Word(bits | (1u << bit));
  }
  return bits;
}

// Indexes in a list of ranges "a..b, c".
std::string IndexList(const std::vector<int>& indexes) {
  // Expects ascending indexes and joins neighbours: 2, 3, 4, 7 comes out as "2..4, 7".
  std::string out;
  for (std::size_t i = 0; i < indexes.size();) {
    std::size_t j = i;
    while (j + 1 < indexes.size() && indexes[j + 1] == indexes[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(indexes[i]);
    if (j > i) out += ".." + std::to_string(indexes[j]);
    i = j + 1;
  }
  return out;
}

// A table line has to give each index exactly once, in any order and in single entries or ranges.
// The texts are gathered first and the slots written at the end, so a refused line leaves the
// table as it was.
void ApplyTable(const Field& f, const std::string& value) {
  const int n = f.indexHi - f.indexLo + 1;
  std::vector<std::string> texts(static_cast<std::size_t>(n));
  std::vector<bool> given(static_cast<std::size_t>(n), false);
  for (const std::string& entry : Split(value, ',')) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string::npos)
      throw Refusal{f.name + ": " + Quoted(entry) + " is not an entry of the form " + f.indexWord + ": value or " +
                    "low..high: value"};
    const std::string indexPart = Trim(std::string_view(entry).substr(0, colon));
    const std::string valuePart = Trim(std::string_view(entry).substr(colon + 1));
    const std::size_t dots = indexPart.find("..");
    long a, b;
    if (dots == std::string::npos) {
      a = b = ParseWhole(indexPart, f.name);
    } else {
      a = ParseWhole(Trim(std::string_view(indexPart).substr(0, dots)), f.name);
      b = ParseWhole(Trim(std::string_view(indexPart).substr(dots + 2)), f.name);
    }
    if (a > b) throw Refusal{f.name + ": the range " + indexPart + " runs backwards"};
    // Checked before the loop below, which uses i - indexLo as a position in texts and given.
    if (a < f.indexLo || b > f.indexHi)
      throw Refusal{f.name + ": " + f.indexWord + " " + indexPart + " is outside " + std::to_string(f.indexLo) + ".." +
                    std::to_string(f.indexHi)};
    const std::string what = f.name + " at " + f.indexWord + " " + indexPart;
    // The value is checked once for the whole range. The capacity of slot 0 serves for all,
    // because the slots of one table come from the same ShortString type.
    const std::string text = f.kind == Kind::kRealTable ? RealText(valuePart, f.slots[0].capacity, what)
                                                        : IntegerText(f, valuePart, what);
    for (long i = a; i <= b; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - f.indexLo);
      if (given[k]) throw Refusal{f.name + ": " + f.indexWord + " " + std::to_string(i) + " is given twice"};
      given[k] = true;
      texts[k] = text;
    }
  }
  std::vector<int> missing;
  for (int i = 0; i < n; ++i)
    if (!given[static_cast<std::size_t>(i)]) missing.push_back(f.indexLo + i);
  // Gaps are refused rather than kept from the earlier contents, so a table never mixes values
  // from two sources.
  if (!missing.empty())
    throw Refusal{f.name + ": no value for " + f.indexWord + (missing.size() > 1 ? "s " : " ") + IndexList(missing) +
                  " (a table line gives every " + f.indexWord + " " + std::to_string(f.indexLo) + ".." +
                  std::to_string(f.indexHi) + ")"};
  for (int i = 0; i < n; ++i) f.slots[static_cast<std::size_t>(i)].Assign(texts[static_cast<std::size_t>(i)]);
}

// Each value is checked and converted before anything is stored, so a Refusal thrown from here
// leaves the field unchanged.
void ApplyValue(const Field& f, const std::string& value) {
  switch (f.kind) {
    case Kind::kInteger: f.slots[0].Assign(IntegerText(f, value, f.name)); break;
    case Kind::kReal: f.slots[0].Assign(RealText(value, f.slots[0].capacity, f.name)); break;
    case Kind::kText: f.slots[0].Assign(TextValue(value, f.slots[0].capacity, f.name)); break;
    case Kind::kFlag: *f.flag = FlagValue(value, f.name); break;
    case Kind::kBits: f.word->Assign(BitsValue(f, value)); break;
    case Kind::kIntegerTable:
    case Kind::kRealTable: ApplyTable(f, value); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Writing values.

// The value an integer text reads as, and a note when the text is not that value written plainly.
std::string DumpInteger(const std::string& text, std::string& note) {
  // The dump shows the number that IntegerFromText reads from the stored text, not the text
  // itself, and the note keeps the difference visible.
  const LongInt v = IntegerFromText(text);
  const std::string plain = std::to_string(v);
  if (text != plain) note = "the record holds " + Quoted(text) + ", which reads as " + plain;
  return plain;
}

std::string DumpReal(const std::string& text, std::string& note) {
  // The same test as in RealText, so whatever is written here without a note is also accepted as a
  // real when the dump is read back.
  if (ParseRealText(text) && !text.empty() && text[0] != ' ') return text;
  note = "the record holds " + Quoted(text) + ", which reads as 0";
  return "0";
}

// Tells whether a text survives a dump and a new reading without quotes. Outer blanks would be
// trimmed, # would start a comment and a double quote would start a quoted text. A backslash is
// allowed because unquoted text is not decoded.
bool IsPlainText(const std::string& s) {
  if (s.empty()) return true;
  if (s.front() == ' ' || s.back() == ' ') return false;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 32 || c > 126 || ch == '#' || ch == '"') return false;
  }
  return true;
}

std::string DumpTable(const Field& f, std::vector<std::string>& notes) {
  std::vector<std::string> values;
  for (std::size_t i = 0; i < f.slots.size(); ++i) {
    std::string note;
    const std::string text = f.slots[i].Text();
    // Real entries keep their stored spelling, so 1 and 1.0 side by side are different texts and
    // do not merge into one range below.
    values.push_back(f.kind == Kind::kRealTable ? DumpReal(text, note) : DumpInteger(text, note));
    if (!note.empty())
      notes.push_back(f.name + " at " + f.indexWord + " " + std::to_string(f.indexLo + int(i)) + ": " + note);
  }
  std::string out;
  for (std::size_t i = 0; i < values.size();) {
    // Joins a run of equal values: 4, 4, 4, 5 from index 2 on becomes "2..4: 4, 5: 5". All indexes
    // are covered, as ApplyTable demands of a table line.
    std::size_t j = i;
    while (j + 1 < values.size() && values[j + 1] == values[i]) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(f.indexLo + int(i));
    if (j > i) out += ".." + std::to_string(f.indexLo + int(j));
    out += ": " + values[i];
    i = j + 1;
  }
  return out;
}

// Returns the line name = value. Tables add their own notes, one for each odd entry with its
// index, while the other kinds use the single note that is appended at the end.
std::string DumpField(const Field& f, std::vector<std::string>& notes) {
  std::string note;
  std::string value;
  switch (f.kind) {
    case Kind::kInteger: value = DumpInteger(f.slots[0].Text(), note); break;
    case Kind::kReal: value = DumpReal(f.slots[0].Text(), note); break;
    case Kind::kText: {
      const std::string t = f.slots[0].Text();
      value = IsPlainText(t) ? t : Quoted(t);
      break;
    }
    case Kind::kFlag:
      // Any byte other than 0 is written as yes. Reading that line stores 1, so a larger byte is
      // mentioned in the note.
      value = *f.flag != 0 ? "yes" : "no";
      if (*f.flag > 1) note = "the record holds the byte " + std::to_string(*f.flag);
      break;
    case Kind::kBits: {
      const Word bits = f.word->Value();
      std::vector<int> unnamed;
      for (int b = 0; b < 16; ++b) {
        if (((bits >> b) & 1) == 0) continue;
        // A bit without a name has no spelling that BitsValue would accept, so it goes into the
        // note and is not carried over when the dump is read back.
        if (f.bitNames[std::size_t(b)].empty()) {
          unnamed.push_back(b);
          continue;
        }
        value += (value.empty() ? "" : ", ") + f.bitNames[std::size_t(b)];
      }
      if (!unnamed.empty()) note = "bits " + IndexList(unnamed) + " are set too; the engine does not read them";
      break;
    }
    case Kind::kIntegerTable:
    case Kind::kRealTable: value = DumpTable(f, notes); break;
  }
  if (!note.empty()) notes.push_back(f.name + ": " + note);
  return f.name + " =" + (value.empty() ? "" : " " + value);
}

std::vector<std::string> ReservedNotes(const SettingsRecord& r) {
  const auto bytes = SettingsRecordBytes(r);
  // Offsets and sizes in the byte image of the record. They are fixed numbers, so they must be
  // adjusted whenever the layout of SettingsRecord changes.
  const struct {
    std::size_t offset, size;
  } reserved[] = {{0, 2}, {31, 1}, {79, 1}, {3011, 177}};
  std::vector<std::string> notes;
  for (const auto& area : reserved)
    for (std::size_t i = area.offset; i < area.offset + area.size; ++i)
      if (bytes[i] != 0) {
        notes.push_back("the reserved bytes from offset " + std::to_string(area.offset) +
                        " are not all zero; the engine does not read them");
        // One note for each area is enough, however many of its bytes are set.
        break;
      }
  return notes;
}

}  // namespace

namespace {

// Euclid's method for numbers that are not negative. Gcd(0, b) is b, and the result is 0 only when
// both are 0, so a caller that divides by it needs one of them above 0.
long Gcd(long a, long b) { return b == 0 ? a : Gcd(b, a % b); }

// blackjackPays = A:B. Sets the record's halves when the payoff is a whole number of halves,
// otherwise gives the ratio and the scale of the money unit back in extras.
void ApplyBlackjackPays(const std::string& value, SettingsRecord& record, SettingsTextExtras& extras) {
  const std::size_t colon = value.find(':');
  const std::string what = "blackjackPays";
  if (colon == std::string::npos) throw Refusal{what + ": " + Quoted(value) + " is not a payoff A:B such as 3:2 or 6:5"};
  const long a = ParseWhole(Trim(std::string_view(value).substr(0, colon)), what);
  const long b = ParseWhole(Trim(std::string_view(value).substr(colon + 1)), what);
  // The lower limit on B also protects the remainder and the divisions below from a zero divisor.
  if (a < 0 || b < 1 || b > 10 || a > 10 * b)
    throw Refusal{what + ": " + value + " must be A:B with B from 1 to 10 and A from 0 to 10 x B"};
  // For 3:2, 6 divides by 2 and gives 3 halves, which go into the record. For 6:5, 12 does not
  // divide by 5, so the ratio goes to extras.
  if ((2 * a) % b == 0) {
    const long halves = 2 * a / b;
    if (halves > 9) throw Refusal{what + ": " + value + " is more than the record's 9 halves of the bet (9:2)"};
    record.blackjackPayHalves.Assign(std::to_string(halves));
    return;
  }
  // Reduced to lowest terms so that PayoffOf can be compared as text: 12:10 is kept as 6:5.
  const long g = Gcd(a, b);
  extras.blackjackPays = std::to_string(a / g) + ":" + std::to_string(b / g);
  // A bet of x sub-units wins 2 x A / B halves: exact when x is a multiple of B / gcd(2A, B).
  extras.moneyScale = int(b / Gcd(2 * a, b));
}

// Multiplies an integer text of the record by the scale; false when the product does not fit.
template <int N>
bool ScaleText(ShortString<N>& text, int scale, long hi) {
  // When the product is refused the text keeps its old value, which the messages in ScaleMoney
  // then quote.
  const long v = IntegerValue(text) * scale;
  if (v > hi || int(std::to_string(v).size()) > N) return false;
  text.Assign(std::to_string(v));
  return true;
}

// The money unit made scale times finer: unitMult and the bet tables (in sub-units) multiplied,
// so that every bet and bankroll in betting units is as before.
void ScaleMoney(SettingsRecord& r, int scale, const SettingsTextExtras& extras, std::vector<SettingsTextError>& errors) {
  // With a scale of 5 a unitMult or a bet of 1 becomes 5. The largest that still fits is 99 / 5 =
  // 19, giving 95, since 20 would give 100.
  const std::string why = " x " + std::to_string(scale) + " to pay blackjack " + extras.blackjackPays +
                          " exactly (the money unit is made " + std::to_string(scale) + " times finer)";
  // Errors point at the line that gave the field, or, when the text did not give it, at the line
  // that asked for the payoff. The lookup with at() relies on blackjackPays being entered whenever
  // a scale above 1 was set, which both the settings loop and ApplyRulesLine do.
  auto lineOf = [&](const std::string& name) {
    const auto it = extras.lines.find(name);
    return it == extras.lines.end() ? extras.lines.at("blackjackPays") : it->second;
  };
  if (!ScaleText(r.unitMult, scale, 99))
    errors.push_back({lineOf("unitMult"), "unitMult = " + std::to_string(IntegerValue(r.unitMult)) + why +
                                              " must stay within 99: unitMult must be at most " +
                                              std::to_string(99 / scale)});
  auto scaleTable = [&](auto& table, const std::string& name) {
    for (int k = -90; k <= 90; ++k)
      if (!ScaleText(table[k], scale, 99)) {
        errors.push_back({lineOf(name), name + " at count " + std::to_string(k) + " = " +
                                            std::to_string(IntegerValue(table[k])) + why +
                                            " must stay within 99 sub-units: a bet may be at most " +
                                            std::to_string(99 / scale)});
        // Only the first count that is too large is reported for each table, so one high bet ramp
        // does not produce a long row of errors.
        return;
      }
  };
  scaleTable(r.betsByCount, "betsByCount");
  scaleTable(r.coverBets[-1], "coverBets.lost");
  scaleTable(r.coverBets[0], "coverBets.pushed");
  scaleTable(r.coverBets[1], "coverBets.won");
}

// The other field that sets what name sets, or an empty text.
std::string AlternativeField(const std::string& name) {
  // Each pair is listed in both directions, because the conflict is noticed at whichever of the
  // two lines comes second.
  if (name == "blackjackPays") return "blackjackPayHalves";
  if (name == "blackjackPayHalves") return "blackjackPays";
  if (name == "penetration") return "shufflePoint";
  if (name == "shufflePoint") return "penetration";
  return "";
}

// The reference points into fields, so it is valid only as long as that list. An unknown name
// throws, and the callers run this inside a try block.
const Field& FieldNamed(const std::vector<Field>& fields, const std::string& name) {
  for (const Field& f : fields)
    if (f.name == name) return f;
  throw Refusal{"no field " + name};
}

// The payoff as a ratio in lowest terms, "3:2", from the record's halves or the extras.
std::string PayoffOf(const SettingsRecord& record, const SettingsTextExtras& extras) {
  // Extras come first because a ratio such as 6:5 is kept only there and blackjackPayHalves does
  // not express it.
  if (!extras.blackjackPays.empty()) return extras.blackjackPays;
  const long halves = IntegerValue(record.blackjackPayHalves);
  // Four halves give "2:1" and three give "3:2"; an odd number over 2 is already in lowest terms.
  return halves % 2 == 0 ? std::to_string(halves / 2) + ":1" : std::to_string(halves) + ":2";
}

std::string LowestTerms(const std::string& ratio) {
  const std::size_t colon = ratio.find(':');
  const long a = std::stol(ratio.substr(0, colon)), b = std::stol(ratio.substr(colon + 1));
  // The 1 avoids a division by zero for a ratio of 0:0.
  const long g = Gcd(a, b) == 0 ? 1 : Gcd(a, b);
  return std::to_string(a / g) + ":" + std::to_string(b / g);
}

// The names of the flags set in one and not the other.
std::string DifferingFlags(const Field& bitsField, unsigned a, unsigned b) {
  // The order of the arguments matters for the wording: a holds the flags of the rules line, b
  // those of ruleBits. Flags outside kRulesLineBits are passed over, as the line does not decide
  // them.
  std::string names;
  for (int bit = 0; bit < 16; ++bit)
    if ((((a ^ b) >> bit) & 1u) != 0 && ((kRulesLineBits >> bit) & 1u) != 0)
      names += (names.empty() ? "" : ", ") + bitsField.bitNames[std::size_t(bit)] +
               ((a >> bit) & 1u ? " (the line has it, ruleBits not)" : " (ruleBits has it, the line not)");
  return names;
}

// rules = 6D H17 DAS LS RSA 6:5: the fields the tokens stand for, each checked against the same
// field given beside the line, which may agree but not contradict it.
void ApplyRulesLine(const std::string& value, const std::vector<Field>& fields, SettingsRecord& record,
                    SettingsTextExtras& extras, std::vector<SettingsTextError>& errors) {
  const int line = extras.lines["rules"];
  RulesWords words;
  std::string problem;
  // On failure ParseRulesWords supplies the message, and nothing has been changed in the record
  // yet.
  if (!ParseRulesWords(value, words, problem)) {
    errors.push_back({line, problem});
    return;
  }
  auto given = [&](const std::string& name) { return extras.lines.count(name) > 0; };
  auto contradicts = [&](const std::string& name, const std::string& token, const std::string& field) {
    errors.push_back({line, "rules: " + token + " contradicts " + name + " on line " + std::to_string(extras.lines[name]) +
                                ": " + field + "; give the rule once"});
  };
  // Finds the word the user wrote for a field, so that the message can quote it.
  auto tokenOf = [&](const std::string& field) {
    for (const std::string& t : words.tokens)
      if (RulesTokenField(t) == field) return t;
    return std::string();
  };
  // Runs after every other line has been read, so the order of the lines in the text does not
  // matter. The first contradiction ends the function; fields handled before it are already set.
  try {
    if (words.decks) {
      if (given("decks") && IntegerValue(record.decks) != *words.decks)
        return contradicts("decks", tokenOf("decks"), "decks = " + std::to_string(IntegerValue(record.decks)));
      ApplyValue(FieldNamed(fields, "decks"), std::to_string(*words.decks));
      // Entering the field under the line of the rules makes later messages about it, for example
      // from ScaleMoney, point there.
      if (!given("decks")) extras.lines["decks"] = line;
    }
    if (words.maxSplits) {
      if (given("maxSplits") && IntegerValue(record.maxSplits) != *words.maxSplits)
        return contradicts("maxSplits", tokenOf("maxSplits"),
                           "maxSplits = " + std::to_string(IntegerValue(record.maxSplits)));
      ApplyValue(FieldNamed(fields, "maxSplits"), std::to_string(*words.maxSplits));
      if (!given("maxSplits")) extras.lines["maxSplits"] = line;
    }
    if (words.payoff) {
      // Both sides are brought to lowest terms before the texts are compared, so 12:10 on this
      // line agrees with blackjackPays = 6:5.
      const std::string payoff = LowestTerms(*words.payoff);
      for (const char* name : {"blackjackPays", "blackjackPayHalves"})
        if (given(name) && PayoffOf(record, extras) != payoff)
          return contradicts(name, *words.payoff, "blackjack pays " + PayoffOf(record, extras));
      // When either payoff field was given and agrees, the payoff is already in place and is not
      // applied again.
      if (!given("blackjackPays") && !given("blackjackPayHalves")) {
        ApplyBlackjackPays(*words.payoff, record, extras);
        extras.lines["blackjackPays"] = line;
      }
    }
    const Field& bitsField = FieldNamed(fields, "ruleBits");
    const unsigned had = record.ruleBits.Value();
    // Both sides pass through PlayedRuleBits and are masked with kRulesLineBits before the
    // comparison, so a difference in a flag that the line does not decide is no contradiction.
    if (given("ruleBits") &&
        (PlayedRuleBits(had) & kRulesLineBits) != (PlayedRuleBits(words.bits) & kRulesLineBits))
      return contradicts("ruleBits", "\"" + value + "\"",
                         DifferingFlags(bitsField, PlayedRuleBits(words.bits), PlayedRuleBits(had)));
    // The flags the line does not decide stay as ruleBits gives them (or the default: none).
    const unsigned others = given("ruleBits") ? (had & ~kRulesLineBits) : 0;
    // The flags the line decides are taken from the line even when ruleBits agreed with it.
    // Without a ruleBits line the word is built from the line alone, and bits already in the
    // record are dropped.
    record.ruleBits.Assign(Word(others | words.bits));
    if (!given("ruleBits")) extras.lines["ruleBits"] = line;
  } catch (const Refusal& refusal) {
    errors.push_back({line, "rules: " + refusal.message});
  }
}

// penetration = 75 % or 4.5 decks: the cut card at that share of the shoe, in cards.
void ApplyPenetration(const std::string& value, const std::vector<Field>& fields, SettingsRecord& record,
                      SettingsTextExtras& extras, std::vector<SettingsTextError>& errors) {
  const int line = extras.lines["penetration"];
  // Depends on decks and on the deck's composition, so this function has to run after the rules
  // line, which may set decks.
  const long cards = CardsInShoe(record);
  std::size_t end = 0;
  double amount = 0;
  try {
    amount = std::stod(value, &end);
  } catch (const std::exception&) {
    // A text without a number at the front leaves end at 0, which rules out both units below and
    // leads to the common error message.
    end = 0;
  }
  const std::string unit = Lower(Trim(std::string_view(value).substr(end)));
  // Cards in one deck, which need not be 52 when the deck is custom. The guard avoids a division
  // by zero when decks is 0.
  const double perDeck = IntegerValue(record.decks) > 0 ? double(cards) / double(IntegerValue(record.decks)) : 0;
  // Stays negative when neither form matches. With six ordinary decks, 75 % gives 0.75 * 312 = 234
  // and 4.5 decks gives 4.5 * 52 = 234, the same cut card.
  double cut = -1;
  if (end > 0 && unit == "%" && amount > 0 && amount <= 100) cut = amount / 100 * double(cards);
  if (end > 0 && (unit == "decks" || unit == "deck") && amount > 0 && amount <= double(IntegerValue(record.decks)))
    cut = amount * perDeck;
  if (cut < 0 || cards <= 0) {
    errors.push_back({line, "penetration: " + Quoted(value) + " must be a share of the shoe above 0 % and at most 100 %" +
                                " (75 %), or the decks dealt, above 0 and at most the " +
                                std::to_string(IntegerValue(record.decks)) + " decks of the shoe (4.5 decks)"});
    return;
  }
  try {
    // Rounded to the nearest card and sent through ApplyValue, so that the range of shufflePoint
    // applies here too.
    ApplyValue(FieldNamed(fields, "shufflePoint"), std::to_string(std::lround(cut)));
    extras.lines["shufflePoint"] = line;
  } catch (const Refusal& refusal) {
    errors.push_back({line, "penetration: " + refusal.message});
  }
}

}  // namespace

// Bit 0 of deckOptions, customDeck, makes the record's own card counts apply; otherwise they are
// ignored and a deck has 52 cards. The default counts also give 52: 16 tens, 4 aces and 8 values
// of 4 cards each.
long CardsInShoe(const SettingsRecord& record) {
  long perDeck = 52;
  if ((record.deckOptions.Value() & 1) != 0) {
    perDeck = IntegerValue(record.tensPerDeck) + IntegerValue(record.acesPerDeck);
    for (int v = 2; v <= 9; ++v) perDeck += IntegerValue(record.cardsOfValue[v]);
  }
  return IntegerValue(record.decks) * perDeck;
}

// The three names added at the end are settings without a Field of their own. ApplySettingsText
// handles them by name, so a new one has to be entered in both places.
std::vector<std::string> SettingsFieldNames() {
  // A scratch record for Fields to point into; only the names leave this function, so no pointer
  // outlives it.
  SettingsRecord record{};
  std::vector<std::string> names;
  for (const Field& f : Fields(record)) names.push_back(f.name);
  for (const char* extra : {"blackjackPays", "penetration", "rules"}) names.push_back(extra);
  return names;
}

// Gives an empty text for a blank line, a comment or a line without an equals sign. The name is
// not checked against the known settings.
std::string SettingsLineName(const std::string& line) {
  const std::string text = Trim(WithoutComment(line));
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return "";
  return Trim(std::string_view(text).substr(0, eq));
}

// For callers that keep only the record. The text is read in full, and a payoff that needs extras
// is then refused, because it would be lost along with them.
bool ApplySettingsText(const std::string& text, SettingsRecord& record, std::vector<SettingsTextError>& errors) {
  SettingsTextExtras extras;
  const std::size_t errorsBefore = errors.size();
  if (!ApplySettingsText(text, record, errors, extras)) return false;
  if (!extras.blackjackPays.empty())
    errors.push_back({extras.lines["blackjackPays"],
                      "blackjackPays = " + extras.blackjackPays +
                          ": the settings record holds a payoff only in halves of the bet (3:2, 2:1, 1:1)"});
  return errors.size() == errorsBefore;
}

// Applies a text on top of what the record already holds, so fields that are not named keep their
// values. Errors are added to the list and good lines are applied even when others fail, so after
// a false return the record may be partly changed and should not be used.
bool ApplySettingsText(const std::string& text, SettingsRecord& record, std::vector<SettingsTextError>& errors,
                       SettingsTextExtras& extras) {
  // The list may already hold errors from the caller; success means that none were added here.
  const std::size_t errorsBefore = errors.size();
  std::vector<Field> fields = Fields(record);
  // This map in extras serves both as the check for repeated names and as the record of where each
  // came from, so extras should come in with no lines entered.
  std::map<std::string, int>& seenOn = extras.lines;
  std::string rulesLine, penetrationLine;
  int lineNumber = 0;
  std::size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;  // a UTF-8 byte order mark
  // A text that ends with a line feed leaves one empty piece at the end, where the loop breaks.
  // Without a final line feed, the last line sets pos past the size and the loop ends by itself.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;
    if (end == text.size() && raw.empty()) break;
    const std::string line = Trim(WithoutComment(raw));
    if (line.empty()) continue;
    // Only the first equals sign separates, so a value may contain others.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      errors.push_back({lineNumber, "malformed line " + Quoted(line) + ": expected name = value"});
      continue;
    }
    const std::string name = Trim(std::string_view(line).substr(0, eq));
    const std::string value = Trim(std::string_view(line).substr(eq + 1));
    const Field* field = nullptr;
    std::string suggestion;
    // The name has to match exactly to be accepted; the comparison without regard to capitals
    // serves only the hint, so Decks is refused with "did you mean decks?".
    for (const Field& f : fields) {
      if (f.name == name) field = &f;
      if (Lower(f.name) == Lower(name)) suggestion = f.name;
    }
    const bool payoff = name == "blackjackPays";
    const bool words = name == "penetration" || name == "rules";  // applied once every field is read
    for (const char* extra : {"blackjackPays", "penetration", "rules"})
      if (Lower(name) == Lower(extra)) suggestion = extra;
    if (field == nullptr && !payoff && !words) {
      std::string message = name.empty() ? "malformed line: no setting name before \"=\""
                                         : "unknown setting " + Quoted(name);
      if (!suggestion.empty()) message += " (did you mean " + suggestion + "?)";
      errors.push_back({lineNumber, message});
      continue;
    }
    const auto seen = seenOn.find(name);
    if (seen != seenOn.end()) {
      // The first line stands: the second is reported and its value is not applied.
      errors.push_back({lineNumber, name + " is given twice (first on line " + std::to_string(seen->second) + ")"});
      continue;
    }
    // blackjackPays and blackjackPayHalves say the same thing, and so do penetration and
    // shufflePoint: only one of each pair may be given.
    const std::string twin = AlternativeField(name);
    if (!twin.empty() && seenOn.count(twin) > 0) {
      errors.push_back({lineNumber, name + " and " + twin + " (line " + std::to_string(seenOn[twin]) + ") both set " +
                                        (payoff || twin == "blackjackPays" ? "the blackjack payoff" : "the cut card")});
      continue;
    }
    // Entered before the value is read, so a second line for the same setting is reported as a
    // repeat even if the first value was refused.
    seenOn[name] = lineNumber;
    // A refused value costs only its own line. The loop goes on, so the user sees the errors of
    // the whole text at once.
    try {
      if (words)
        (name == "rules" ? rulesLine : penetrationLine) = value;
      else if (payoff)
        ApplyBlackjackPays(value, record, extras);
      else
        ApplyValue(*field, value);
    } catch (const Refusal& refusal) {
      errors.push_back({lineNumber, refusal.message});
    }
  }
  // The steps from here on read fields set by other lines, so each is skipped once an error has
  // been found; otherwise one bad value could cause misleading messages.
  if (errors.size() == errorsBefore && seenOn.count("rules") > 0) ApplyRulesLine(rulesLine, fields, record, extras, errors);
  // Follows the rules line because the number of cards in the shoe depends on decks, which that
  // line may have set.
  if (errors.size() == errorsBefore && seenOn.count("penetration") > 0)
    ApplyPenetration(penetrationLine, fields, record, extras, errors);
  // Comes last because the ratio can come from blackjackPays or from the rules line, and every bet
  // has to be in the record before it is multiplied.
  if (errors.size() == errorsBefore && extras.moneyScale > 1) {
    // Until the engine pays the ratio, the record says the nearest whole payoff below it.
    record.blackjackPayHalves.Assign("2");
    ScaleMoney(record, extras.moneyScale, extras, errors);
  }
  return errors.size() == errorsBefore;
}

SettingsRecord DefaultSettingsRecord() {
  SettingsRecord record{};
  std::vector<SettingsTextError> errors;
  // The errors are not looked at, so kDefaultSettingsText has to stay a text that this reader
  // accepts in full.
  ApplySettingsText(kDefaultSettingsText, record, errors);
  return record;
}

std::string DumpSettingsRecord(const SettingsRecord& record) {
  // Fields needs a record it can point into for writing, so the dump works on a copy and the
  // caller's record stays untouched.
  SettingsRecord copy = record;
  std::string out;
  for (const Field& f : Fields(copy)) {
    std::vector<std::string> notes;
    out += DumpField(f, notes) + "\n";
    // Notes are written as comment lines, which the reader skips, so a dump with notes can be used
    // as a settings text. Quoted turns control characters into \xHH, which keeps each note on one
    // line.
    for (const std::string& n : notes) out += "# note: " + n + "\n";
  }
  for (const std::string& n : ReservedNotes(copy)) out += "# note: " + n + "\n";
  return out;
}
