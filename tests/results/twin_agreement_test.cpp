// The results twins of real runs of this build's program: every figure the report prints equals the
// JSON's figure to the printed precision, line by line over the whole report; the CSV holds the
// JSON's count rows; without the extension no twin is written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/build.h"
#include "e2e/e2e_support.h"
#include "results/twin_test_support.h"

using Json = nlohmann::ordered_json;

namespace {

// Counts the characters after the point: "12.345" gives 6 - 2 - 1 = 3, and "17", which has no
// point, gives 0.
int Decimals(const std::string& printed) {
  const auto dot = printed.find('.');
  return dot == std::string::npos ? 0 : int(printed.size() - dot - 1);
}

// The printed number equals the JSON's number rounded to the printed decimals.
void ExpectPrinted(const std::string& printed, const Json& value, const std::string& what) {
  // ASSERT leaves only this helper, so a null or a string is reported here before get<double>
  // could throw, and the caller goes on with its next figure.
  ASSERT_TRUE(value.is_number()) << what << ": the JSON holds " << value.dump() << " for printed " << printed;
  const double v = value.get<double>();
  const double p = std::stod(printed);
  // Half a unit of the last printed place: "1.23" may differ by 0.005, "17" by 0.5. The two 1e-9
  // terms allow for binary rounding when the value lies just halfway between two printed figures.
  const double tolerance = 0.5 * std::pow(10.0, -Decimals(printed)) * (1 + 1e-9) + 1e-9 * std::fabs(v);
  EXPECT_LE(std::fabs(v - p), tolerance) << what << ": printed " << printed << ", JSON " << v;
}

// Takes an optional minus, digits and an optional fraction. A comma ends a number, so "100,000"
// would give 100 and 000, and a "--" without a digit behind it gives nothing.
std::vector<std::string> Numbers(const std::string& text) {
  static const std::regex number(R"(-?\d+(\.\d+)?)");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// Cuts at fixed positions, so the text must have two-digit months, days and hours. The hour passes
// through an int to lose its leading zero and gets a blank in its place.
std::string ReportTime(const std::string& iso) {
  // 2026-12-22T07:30:44 -> 12-22-2026 at  7:30:44
  const int hour = std::stoi(iso.substr(11, 2));
  return iso.substr(5, 2) + "-" + iso.substr(8, 2) + "-" + iso.substr(0, 4) + " at " + (hour < 10 ? " " : "") +
         std::to_string(hour) + iso.substr(13);
}

// Walks the report line by line; each line holding a digit must be matched by a rule that checks
// its figures against the JSON.
class ReportChecker {
 public:
  // Only a reference is kept, so the JSON must outlive the checker.
  explicit ReportChecker(const Json& twin) : j_(twin) {}

  // The first rule that returns true consumes the line. The row rules advance their counters as
  // they go, and the totals after the loop find JSON rows that the report never printed.
  void Check(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      line_ = lines[i];
      where_ = "line " + std::to_string(i + 1) + " \"" + line_ + "\"";
      // A line without digits needs no rule, but it may be a heading or a divider. Section
      // therefore still sees it, and its result is dropped.
      if (!std::regex_search(line_, std::regex(R"(\d)"))) {
        Section();
        continue;
      }
      // The order matters: some headings hold digits, such as "Cards:    2", and must be taken as
      // headings before Rows could read them as figures of the table before.
      if (!Section() && !Header() && !Rows() && !Main()) ADD_FAILURE() << "no rule for " << where_;
    }
    EXPECT_EQ(countRow_, j_["counts"].size()) << "count rows";
    EXPECT_EQ(additionalRow_, j_["additional"].size()) << "additional rows";
    EXPECT_EQ(insuranceRow_, j_["insuranceByCount"].size()) << "insurance rows";
    EXPECT_EQ(overUnderRow_, j_["overUnderByCount"].size()) << "over/under rows";
    // The correlation and up card totals are compared only if their report option was on.
    if (j_["rules"]["reportAcCorr"].get<bool>()) {
      EXPECT_EQ(corrRow_, j_["acCorrelation"].size()) << "correlation rows";
    }
    if (j_["rules"]["reportUpCardBj"].get<bool>()) {
      EXPECT_EQ(upCardRow_, 10u) << "up card rows";
    }
  }

 private:
  // The table the walk is in. With kNone, Rows refuses the line and Main gets it.
  enum class In { kNone, kCounts, kAdditional, kInsurance, kOverUnder, kCorrelation, kUpCards, kSizes, kHits };

  bool Starts(const char* prefix) const { return line_.rfind(prefix, 0) == 0; }
  // Starts(prefix) must have held before, since the prefix is cut off by length. Digits inside the
  // prefix are thus not taken for figures.
  std::vector<std::string> After(const char* prefix) const { return Numbers(line_.substr(std::string(prefix).size())); }
  void Expect(const std::string& printed, const Json& value, const std::string& what) {
    ExpectPrinted(printed, value, where_ + " " + what);
  }
  // Every number after the prefix against the JSON values, in order.
  bool Line(const char* prefix, std::vector<Json> values) {
    // The result says whether the line belongs to this rule, not whether it agrees. A wrong figure
    // is recorded as a failure and the line still counts as matched, so it is not reported a
    // second time as having no rule.
    if (!Starts(prefix)) return false;
    const auto numbers = After(prefix);
    EXPECT_EQ(numbers.size(), values.size()) << where_;
    // Stops at the shorter of the two lists, as a difference in length is already reported above.
    for (std::size_t i = 0; i < numbers.size() && i < values.size(); ++i) Expect(numbers[i], values[i], "");
    return true;
  }
  // A null iterates as an empty list, so a printed list line with figures then fails on the number
  // of values.
  bool List(const char* prefix, const Json& values) {
    if (!Starts(prefix)) return false;
    return Line(prefix, std::vector<Json>(values.begin(), values.end()));
  }

  // True only for a column heading, which is then used up.
  bool Section() {
    if (Starts(" TC  PERCEN") || Starts("  TC    PERCEN")) return Enter(In::kCounts);
    if (line_.find("AC  BLJACK") != std::string::npos) return Enter(In::kAdditional);
    if (line_.find("INSUR  INSADV  ST.ERR.") != std::string::npos) return Enter(In::kInsurance);
    if (line_.find("OVER ADV  ST.ERR.") != std::string::npos) return Enter(In::kOverUnder);
    if (line_.find("AC   Corr.Coef.") != std::string::npos) return Enter(In::kCorrelation);
    if (Starts("Up card    17")) return Enter(In::kUpCards);
    if (Starts("Cards:    2")) return Enter(In::kSizes);
    if (Starts("Card:    2")) return Enter(In::kHits);
    // These lines end a table but return false, so that other rules still see them. "Percentage of
    // blackjack:" followed by a figure first closes the open table here and is then checked by
    // Main.
    if (Starts("---") || Starts("Percentage of") || Starts("How many cards") || Starts("Dealer's additional") ||
        line_.find("D E A L E R S") != std::string::npos)
      in_ = In::kNone;
    return false;
  }
  bool Enter(In section) {
    in_ = section;
    return true;
  }

  // Rules for the settings lines, tried by prefix whatever table is open. Literal offsets such as
  // 35 or 20 are the lengths of the prefixes tested just before them.
  bool Header() {
    const Json& r = j_["rules"];
    // The digits are part of the title, so no JSON figure is looked up.
    if (line_.find("Version 3.1") != std::string::npos) return true;
    if (Starts("Simulation started  on (MM/DD/YY): ")) {
      // The second blank after "started" makes this prefix as long as the "finished" one, hence 35
      // in both.
      EXPECT_EQ(line_.substr(35), ReportTime(j_["started"].get<std::string>())) << where_;
      return true;
    }
    if (Starts("Simulation finished on (MM/DD/YY): ")) {
      EXPECT_EQ(line_.substr(35), ReportTime(j_["finished"].get<std::string>())) << where_;
      return true;
    }
    if (Line("Random seed = ", {j_["seed"]})) return true;
    // The whole line must match, as in "6 decks" or "1 deck". The empty prefix then makes Line
    // read every number in it.
    if (std::regex_match(line_, std::regex(R"(\d+ decks?)"))) return Line("", {r["decks"]});
    if (Line("Shufflepoint ", {r["shufflePoint"], r["penetration"]})) return true;
    if (Line("Rounds per shoe (deck): ", {r["roundsPerShoe"]})) return true;
    if (Line("Starting at card: ", {r["startingCard"]})) return true;
    if (line_.find(" players including the counter") != std::string::npos) return Line("", {r["players"]});
    if (Line("Counter's position: ", {r["counterPosition"]})) return true;
    if (Starts("System used is ")) {
      // Only as many characters as the JSON name has are compared, because the playing table's
      // name may follow on the same line.
      EXPECT_EQ(line_.substr(15, r["systemName"].get<std::string>().size()), r["systemName"].get<std::string>());
      if (r["usePlayingTable"].get<bool>()) {
        EXPECT_NE(line_.find(" with playing table " + r["tableName"].get<std::string>()), std::string::npos) << where_;
      }
      return true;
    }
    // The "1/" belongs to the prefix, so with a resolution of 2 the only figure read from "1/2" is
    // 2.
    if (Line("Remaining decks estimated to nearest 1/", {r["deckResolution"]})) return true;
    if (Line("KVT divides running count by the number of 1/", {r["tcType"]})) return true;
    if (Starts("BLACKJACK PAYOFF IS ")) {
      EXPECT_EQ(line_.substr(20), r["blackjackPays"].get<std::string>()) << where_;
      return true;
    }
    // The 13 is the rule's name and not a figure to compare.
    if (Starts("Over/Under 13 rule is available")) return true;
    if (Starts("Early surrender allowed against 10, and ")) {
      EXPECT_EQ(r["surrender"], "earlyVsTen") << where_;
      return true;
    }
    if (line_ == "Dealer hits soft 17" || line_ == "Dealer stands on all 17") {
      // One comparison serves both texts: the "hits" line needs true in the JSON and the "stands"
      // line needs false.
      EXPECT_EQ(line_ == "Dealer hits soft 17", r["dealerHitsSoft17"].get<bool>()) << where_;
      return true;
    }
    if (Line("The O/U bet is ", {r["overUnderHalves"]})) return true;
    if (Starts("Hard doubling is allowed only on hard")) {
      const bool nine = r["hardDouble9to11"].get<bool>(), ten = r["hardDouble10to11"].get<bool>();
      // The nine flag goes before the ten flag, and with neither set the text must be "11".
      EXPECT_EQ(line_.substr(38), nine ? "9,10,11" : (ten ? "10,11" : "11")) << where_;
      return true;
    }
    // The line prints the splits and the hands they make: a limit of 3 must stand beside 4.
    if (Starts("Hand can be split ")) return Line("Hand can be split ", {r["maxSplits"], r["maxSplits"].get<int>() + 1});
    if (Starts("Player's 21 pushes dealer's blackjack with 10")) return true;
    if (Line("Insurance is ", {r["insuranceHalves"]})) return true;
    // The size test comes first so that positions 14 and 15 can be read. The first '=' must stand
    // at 15, which keeps other lines with an '=' elsewhere away from Variable.
    if (line_.size() > 15 && line_[14] == ' ' && line_.find('=') == 15) return Variable();
    if (List("Leaving on adjusted counts: ", r["leaveCounts"])) return true;
    if (List("Corresponding to cut cards:   ", r["cutCards"])) return true;
    // A heading of card values. The figures are on the "Number" line, which is compared with the
    // composition.
    if (Starts("Card value   2")) return true;
    if (List("Number    ", r["composition"])) return true;
    // The lists are fetched through At, so a bet view that is null or lacks a key gives null
    // instead of a lookup that is not allowed.
    const Json& view = r["betView"];
    if (List("Betting units are:    ", At(view, "bet"))) return true;
    if (List("won:                 ", At(view, "won"))) return true;
    if (List("lost:                ", At(view, "lost"))) return true;
    if (List("pushed:              ", At(view, "pushed"))) return true;
    if (List("For corresponding AC: ", At(view, "indexes"))) return true;
    if (List("Num. of hands played: ", At(view, "spots"))) return true;
    if (Line("Player's bankroll is ", {r["startBank"]})) return true;
    if (Line("Aim bankroll is ", {r["aimBank"]})) return true;
    return false;
  }

  // A playing variable's line: its name in 14 places, " =", its value.
  bool Variable() {
    std::string name = line_.substr(0, 14);
    // For a name of blanks only, npos + 1 wraps to 0 and the name becomes empty, which is then
    // reported as not found.
    name.erase(name.find_last_not_of(' ') + 1);
    // Reads the four places after the '='. stoi skips leading blanks and throws if no number
    // follows.
    const int value = std::stoi(line_.substr(16, 4));
    bool found = false;
    for (const Json& v : j_["rules"]["playingVariables"])
      if (v["name"] == name) {
        found = true;
        EXPECT_EQ(v["value"].get<int>(), value) << where_;
      }
    EXPECT_TRUE(found) << where_;
    // True even for an unknown name, since the expectation above has already reported it.
    return true;
  }

  bool Rows() {
    // Only the open table's rule is tried, because rows of different tables are bare figures that
    // no prefix tells apart.
    switch (in_) {
      case In::kCounts: return CountRow();
      case In::kAdditional: return AdditionalRow();
      case In::kInsurance: return InsuranceRow();
      case In::kOverUnder: return OverUnderRow();
      case In::kCorrelation: return CorrelationRow();
      case In::kUpCards: return UpCardRow();
      case In::kSizes: return ShareLine("handSizes", 9);
      case In::kHits: return ShareLine("hitCards", 10);
      default: return false;
    }
  }

  bool CountRow() {
    const auto n = Numbers(line_);
    EXPECT_EQ(n.size(), 9u) << where_;
    // A row of the wrong width is already reported and does not advance the counter, so the total
    // in Check will differ too. The second test keeps the index inside the JSON array.
    if (n.size() != 9 || countRow_ >= j_["counts"].size()) return true;
    const Json& c = j_["counts"][countRow_++];
    Expect(n[0], c["tc"], "TC");
    // Stricter than rounding: 99.9996 would be printed as 100.000 but does not pass this floor.
    if (n[1] == "100.000") {
      EXPECT_GT(c["percentDealt"].get<double>(), 99.9999) << where_;
    } else {
      Expect(n[1], c["percentDealt"], "PERCEN");
    }
    Expect(n[2], c["ac"], "AC");
    // A full share printed with a zero error is checked by the share's floor alone, and percentSe
    // is not compared.
    if (n[3] == "100.0000" && n[4] == "0.000000") {
      EXPECT_GT(c["percent"].get<double>(), 99.9999) << where_;
    } else {
      Expect(n[3], c["percent"], "PERCEN of AC");
      Expect(n[4], c["percentSe"], "its ST.ERR.");
    }
    const double a = c["advantage"].get<double>();
    // The report limits this column to 16 in size, so a JSON advantage of 23.5 must be matched by
    // a printed 16 and cannot be compared by rounding.
    if (std::fabs(a) >= 16) {
      EXPECT_EQ(std::fabs(std::stod(n[5])), 16.0) << where_;
    } else {
      Expect(n[5], c["advantage"], "ADVANT");
    }
    Expect(n[6], c["advantageSe"], "ADVANT ST.ERR.");
    Expect(n[7], c["sdRound"], "SDROUND");
    // A null action is printed as one unit, and the text must be exactly "1.0000".
    if (c["action"].is_null()) {
      EXPECT_EQ(n[8], "1.0000") << where_;
    } else {
      Expect(n[8], c["action"], "ACTION");
    }
    return true;
  }

  // A percentage cell: the JSON's null is printed 0.000.
  void Cell(const std::string& printed, const Json& value, const std::string& what) {
    // Null must be caught here, because ExpectPrinted fails on anything that is not a number. A
    // real zero takes the other branch and is compared as a value.
    if (value.is_null()) {
      EXPECT_EQ(printed, "0.000") << where_ << " " << what;
    } else {
      Expect(printed, value, what);
    }
  }

  bool AdditionalRow() {
    const auto n = Numbers(line_);
    EXPECT_EQ(n.size(), 10u) << where_;
    if (n.size() != 10 || additionalRow_ >= j_["additional"].size()) return true;
    const Json& a = j_["additional"][additionalRow_++];
    Expect(n[0], a["ac"], "AC");
    // In the order of the printed columns. Column 0 is the count, so key i belongs to n[i + 1]:
    // blackjack to n[1], moneyShare to n[9].
    const char* keys[] = {"blackjack", "push", "hardDouble", "softDouble", "split", "surrender",
                          "insurance", "insuranceAdvantage", "moneyShare"};
    for (int i = 0; i < 9; ++i) Cell(n[std::size_t(i) + 1], a[keys[i]], keys[i]);
    return true;
  }

  // Four cells a row. The count itself must be a number, while the three figures after it may be
  // null where the JSON has none.
  bool InsuranceRow() {
    const auto n = Numbers(line_);
    EXPECT_EQ(n.size(), 4u) << where_;
    if (n.size() != 4 || insuranceRow_ >= j_["insuranceByCount"].size()) return true;
    const Json& a = j_["insuranceByCount"][insuranceRow_++];
    Expect(n[0], a["tc"], "TC");
    Cell(n[1], a["insured"], "INSUR");
    Cell(n[2], a["advantage"], "INSADV");
    Cell(n[3], a["advantageSe"], "ST.ERR.");
    return true;
  }

  // Works as InsuranceRow does, with two pairs of advantage and error after the count: over first,
  // then under.
  bool OverUnderRow() {
    const auto n = Numbers(line_);
    EXPECT_EQ(n.size(), 5u) << where_;
    if (n.size() != 5 || overUnderRow_ >= j_["overUnderByCount"].size()) return true;
    const Json& a = j_["overUnderByCount"][overUnderRow_++];
    Expect(n[0], a["tc"], "TC");
    Cell(n[1], a["overAdvantage"], "OVER ADV");
    Cell(n[2], a["overSe"], "ST.ERR.");
    Cell(n[3], a["underAdvantage"], "UND.ADV");
    Cell(n[4], a["underSe"], "ST.ERR.");
    return true;
  }

  bool CorrelationRow() {
    // At least one number is found, since Check sends only lines with a digit to Rows.
    const auto n = Numbers(line_);
    // Returns false once the JSON rows are used up, so a line with figures after the table can
    // still be matched by Main.
    if (corrRow_ >= j_["acCorrelation"].size()) return false;
    const Json& a = j_["acCorrelation"][corrRow_++];
    Expect(n[0], a["ac"], "AC");
    // Here a null is printed as "N/A" and not as 0.000, so Cell cannot be used.
    if (a["correlation"].is_null()) {
      EXPECT_NE(line_.find("N/A"), std::string::npos) << where_;
    } else if (n.size() == 2) {
      Expect(n[1], a["correlation"], "Corr.Coef.");
    } else {
      ADD_FAILURE() << where_;
    }
    return true;
  }

  bool UpCardRow() {
    if (upCardRow_ >= 10) return false;
    const Json& u = j_["dealer"]["upCards"][upCardRow_++];
    // The first six places are the label. They are cut off so that the 10 of a ten is not counted
    // as a figure.
    std::string rest = line_.substr(6);
    const auto n = Numbers(rest);
    const int up = u["upCard"].get<int>();
    // The JSON gives the ace as 11, and the report prints it as a word.
    EXPECT_EQ(line_.substr(0, 6), up == 11 ? " ace  " : (up == 10 ? "  10  " : "   " + std::to_string(up) + "  "));
    // With no hands for this up card the whole row is fixed text, so it is compared as text and
    // not by its figures.
    if (u["hands"].get<long long>() == 0) {
      EXPECT_EQ(rest, "   0.0000   0.0000   0.0000   0.0000   0.0000     --     0.0000") << where_;
      return true;
    }
    // Tens and aces have five totals, blackjack and bust, which makes 7. The others show no
    // blackjack figure and have 6.
    const std::size_t expected = up >= 10 ? 7 : 6;
    EXPECT_EQ(n.size(), expected) << where_;
    if (n.size() != expected) return true;
    for (int t = 0; t < 5; ++t) Expect(n[std::size_t(t)], u["totals"][std::size_t(t)], "total");
    if (up >= 10) Expect(n[5], u["blackjack"], "BJ");
    Expect(n.back(), u["bust"], "Bust");
    return true;
  }

  // Serves both one-line tables. Leaving the section after the row keeps a later line from being
  // read as a second row.
  bool ShareLine(const char* key, std::size_t columns) {
    if (!Starts("Perc.:")) return false;
    const auto n = After("Perc.:");
    EXPECT_EQ(n.size(), columns) << where_;
    const Json& list = j_["dealer"][key];
    for (std::size_t i = 0; i < n.size() && i < columns; ++i) Cell(n[i], list[i]["percent"], key);
    in_ = In::kNone;
    return true;
  }

  // A side bet's figures, or nulls when the run had none.
  static const Json& At(const Json& j, const char* key) {
    // A reference is returned, so the null needs static lifetime.
    static const Json null;
    // On a const Json, operator[] needs an existing key, so the type and the key are tested first.
    return j.is_object() && j.contains(key) ? j[key] : null;
  }

  bool Main() {
    const Json& m = j_["main"];
    const Json& o = j_["overall"];
    // Must come before the lookups below, which would throw on a null. With no main figures, the
    // lines left over are reported as having no rule.
    if (m.is_null()) return false;
    // The first matching prefix ends the chain. The value lists are built before Line tests its
    // prefix, so the keys named up to the match must exist even for other lines. The side bets go
    // through At for that reason. The 100,000 in some texts is part of the prefix and not a
    // figure.
    return Line("Number of winnings:          ", {m["sessionsWon"]}) ||
           Line("Number of losses:            ", {m["sessionsLost"]}) ||
           Line("Number of sessions:          ", {m["sessions"]}) ||
           Line("Sessions won:                ", {m["sessionsWonPercent"], m["sessionsWonSe"]}) ||
           Line("Initial bet advantage:      ", {m["initialBetAdvantage"], m["initialBetAdvantageSe"]}) ||
           Line("Advantage per total bets:   ", {m["advantagePerTotalBets"]}) ||
           Line("Estim. payoff after 100,000 rounds is ", {m["payoffPer100k"], m["payoffPer100kSd"]}) ||
           Line("Estim. payoff per 100,000 rounds played is ", {m["payoffPer100k"], m["payoffPer100kSd"]}) ||
           Line("Estim. payoff per 100,000 rounds observed is ",
                {m["payoffPer100kObserved"], m["payoffPer100kObservedSd"]}) ||
           Line("Average st.dev. per round:   ", {m["sdPerRound"]}) ||
           Line("Av. std. per round per unit: ", {m["sdPerRoundPerUnit"]}) ||
           Line("Average bet per round:       ", {m["averageBet"]}) ||
           Line("Average bet total:           ", {m["averageBetTotal"]}) ||
           Line("Surplus bank:                ", {m["surplusBank"]}) ||
           Line("Insurance contribution:     ", {At(At(m, "insurance"), "contribution")}) ||
           Line("Insurance contrib. to ATB:  ", {At(At(m, "insurance"), "contributionToAtb")}) ||
           Line("Over contribution:          ", {At(At(m, "over"), "contribution")}) ||
           Line("Over contribution to ATB:   ", {At(At(m, "over"), "contributionToAtb")}) ||
           Line("Under contribution:         ", {At(At(m, "under"), "contribution")}) ||
           Line("Under contribution to ATB:  ", {At(At(m, "under"), "contributionToAtb")}) ||
           Line("Number of shoes played:      ", {m["shoesPlayed"]}) ||
           Line("Number of dropouts:          ", {m["dropouts"]}) ||
           Line("Percentage of dropouts:      ", {m["dropoutPercent"], m["dropoutSe"]}) ||
           Line("Number of rounds played:     ", {m["roundsPlayed"]}) ||
           Line("Number of rounds observed:   ", {m["roundsObserved"]}) ||
           Line("Percentage of blackjack:     ", {o["blackjack"]}) ||
           Line("Percentage of pushing:       ", {o["push"]}) ||
           Line("Percentage of hard doubling: ", {o["hardDouble"]}) ||
           Line("Percentage of soft doubling: ", {o["softDouble"]}) ||
           Line("Percentage of splitting:     ", {o["split"]}) ||
           Line("Percentage of surrender:     ", {o["surrender"]}) ||
           Line("Percentage of insurance:     ", {o["insurance"]}) ||
           Line("Insurance advantage:       ", {o["insuranceAdvantage"]}) ||
           Line("Percentage of Over:         ", {o["over"]}) ||
           Line("Over advantage:            ", {o["overAdvantage"]}) ||
           Line("Percentage of Under:        ", {o["under"]}) ||
           Line("Under advantage:           ", {o["underAdvantage"]});
  }

  const Json& j_;
  std::string line_, where_;
  In in_ = In::kNone;
  // Each is the index of the next JSON row of its table. Enter does not reset them, so a repeated
  // heading carries on where the rows stopped.
  std::size_t countRow_ = 0, additionalRow_ = 0, insuranceRow_ = 0, overUnderRow_ = 0, corrRow_ = 0,
              upCardRow_ = 0;
};

// The name becomes part of the test's name, for which GoogleTest accepts only letters, digits and
// underscores.
struct TwinCase {
  const char* name;
  std::string settings;
};

class TwinAgreement : public ::testing::TestWithParam<TwinCase> {};

// The run's status and report name are asserted first, as without them there may be nothing to
// read. The whole report then goes through ReportChecker.
TEST_P(TwinAgreement, EveryPrintedFigureEqualsTheJson) {
  const TwinRun run = RunWithTwins(GetParam().settings);
  ASSERT_EQ(run.status, 0) << run.output;
  ASSERT_FALSE(run.reportName.empty()) << run.output;
  const Json twin = run.Twin();
  EXPECT_EQ(twin["program"], kProgramName);
  EXPECT_EQ(twin["schema"], 1);
  EXPECT_EQ(twin["report"], run.reportName);
  EXPECT_TRUE(twin["played"].get<bool>());
  ReportChecker(twin).Check(FileLines(run.ReportPath()));
}

// Makes its own run of the same settings, so it does not depend on the other test.
TEST_P(TwinAgreement, CsvHoldsTheJsonCountRows) {
  const TwinRun run = RunWithTwins(GetParam().settings);
  ASSERT_EQ(run.status, 0) << run.output;
  const Json twin = run.Twin();
  const std::vector<std::string> lines = FileLines(run.ReportPath() + ".counts.csv");
  // One line for each count row and one for the header.
  ASSERT_EQ(lines.size(), twin["counts"].size() + 1);
  std::vector<std::string> header;
  std::stringstream headerText(lines[0]);
  for (std::string cell; std::getline(headerText, cell, ',');) header.push_back(cell);
  // A lower bound, so more columns are accepted. Each column is looked up in the JSON by its
  // header name and must be a key there.
  ASSERT_GE(header.size(), 12u);
  EXPECT_EQ(header[0], "index");
  for (std::size_t row = 0; row < twin["counts"].size(); ++row) {
    const Json& c = twin["counts"][row];
    std::vector<std::string> cells;
    std::stringstream text(lines[row + 1]);
    for (std::string cell; std::getline(text, cell, ',');) cells.push_back(cell);
    // getline gives no cell after a final comma: "1,2," yields two cells, and this adds the empty
    // third one.
    if (lines[row + 1].back() == ',') cells.push_back("");
    ASSERT_EQ(cells.size(), header.size()) << lines[row + 1];
    for (std::size_t i = 0; i < header.size(); ++i) {
      const Json& v = c[header[i]];
      if (v.is_null()) {
        EXPECT_EQ(cells[i], "") << header[i];
        continue;
      }
      // Also refuses words such as nan or inf, which strtod would accept.
      EXPECT_EQ(cells[i].find_first_not_of("-0123456789.e+"), std::string::npos) << "not a C-locale number: " << cells[i];
      // Written at full precision: reading the text back gives the JSON's double exactly.
      EXPECT_EQ(std::strtod(cells[i].c_str(), nullptr), v.get<double>()) << header[i] << " at row " << row;
    }
  }
}

// The first case has side bets, playing variables and counts to leave at. The second bets nothing
// below a count of 0, changes the deck's tens and the blackjack payoff, and lets the dealer hit
// soft 17. Together they reach different report lines.
const TwinCase kCases[] = {
    {"HiLoAllSections", std::string(R"(decks = 6
shufflePoint = 234
players = 3
counterPosition = 2
ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame, lateSurrender
overUnderHalves = 2
tableName = HILO
systemName = HILO
deckResolution = 2
betsByCount = -90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12
coverBets.won = -90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12
coverBets.lost = -90..1: 1, 2: 2, 3: 3, 4: 6, 5..90: 8
coverBets.pushed = -90..90: 99
handsByCount = -90..2: 1, 3..90: 2
leaveSegments = 1
leaveCount = -1.01
startBank = 1000
aimBank = 2000
maxSessions = 0
maxShoes = 1500
minObs = -10
maxObs = 10
acCorrLow = -3
acCorrHigh = 6
betViewLow = -2
betViewHigh = 6
randomSeed = 4242
reportName = TWIN
reportOptions = reportAcCorr, reportUpCardBj, reportVariables
)")},
    {"HalfCountsWongingOddDeck", std::string(R"(decks = 2
shufflePoint = 70
ruleBits = doubleAnyTwo, softDoubling, hardDoubleAnyTwo, dealerHitsSoft17, lateSurrender
tensPerDeck = 15
blackjackPayHalves = 4
tableName = HILO
systemName = HILO
deckResolution = 0
acMult = 2
unitMult = 2
betsByCount = -90..-1: 0, 0..2: 2, 3..90: 6
coverBets.won = -90..-1: 0, 0..2: 2, 3..90: 6
coverBets.lost = -90..-1: 0, 0..2: 2, 3..90: 4
coverBets.pushed = -90..90: 99
handsByCount = -90..90: 1
startBank = 2000
aimBank = 4000
maxSessions = 0
maxShoes = 3000
minObs = -8
maxObs = 8
acCorrLow = -4
acCorrHigh = 4
betViewLow = -3
betViewHigh = 4
randomSeed = 77
reportName = HALF
reportOptions = reportAcCorr, reportUpCardBj
)")},
};

INSTANTIATE_TEST_SUITE_P(Runs, TwinAgreement, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TwinFiles, NoExtensionNoTwin) {
  EngineDirectory dir(BasicGameSettings(5));
  const ProgramResult run = dir.RunNew();
  ASSERT_EQ(run.status, 0) << run.output;
  // Compares the whole directory listing, so a twin under whatever name would fail.
  EXPECT_EQ(dir.Names("rep"), (std::vector<std::string>{"RUN.001"}));
}

TEST(TwinFiles, WorkfileHasItsTwinsUnderTheSameName) {
  // The limit is far above the rounds of so short a game, so the report becomes a work file, and
  // the twins must follow its name.
  const TwinRun run = RunWithTwins(BasicGameSettings(3, "workfileRounds = 100000\n"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.reportName, "workfile.000");
  EXPECT_EQ(run.Twin()["report"], "workfile.000");
  EXPECT_TRUE(std::filesystem::exists(run.ReportPath() + ".counts.csv"));
}

TEST(TwinFiles, ARunWithoutRoundsHasNullFiguresAndNoNan) {
  // A bet only from a count of +10, which a game without a counting system never reaches: the
  // counter only watches, so nothing can be computed.
  const TwinRun run = RunWithTwins(BasicGameSettings(2, "betsByCount = -90..9: 0, 10..90: 1\ncoverBets.lost = -90..9: 0, 10..90: 1\n"
                                                        "coverBets.pushed = -90..9: 0, 10..90: 1\ncoverBets.won = -90..9: 0, 10..90: 1\n"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string text = run.TwinText();
  // Searched in the raw text before parsing, since a bare nan is not valid JSON and parse would
  // throw. The search covers keys as well, so a key containing "nan" or "inf" would fail here too.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  const Json twin = Json::parse(text);
  EXPECT_FALSE(twin["played"].get<bool>());
  EXPECT_TRUE(twin["main"].is_null());
  EXPECT_TRUE(twin["performance"].is_null());
  EXPECT_TRUE(twin["counts"].empty());
}

TEST(TwinFiles, AReportDirectoryThatCannotTakeTheTwinKeepsTheReportAndSaysSo) {
  EngineDirectory dir(BasicGameSettings(3));
  {
    // The inner block closes the stream, so the line is on disk before the program starts.
    std::ofstream ext(dir.path() + "/Extensions.$$$");
    ext << "resultsTwins = 1\n";
  }
  // A directory where the JSON twin would go: the file cannot be created.
  std::filesystem::create_directory(dir.path() + "/rep/RUN.001.json");
  ProgramInput input;
  input.separateErrors = true;
  const ProgramResult run = RunProgram(SIM_PROGRAM, {"KVT_SC.INI", "rep", "post"}, dir.path(), input);
  // A twin that cannot be written does not change the exit status. The report and the CSV must
  // still be there, and the message names the failed file.
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(dir.Exists("rep/RUN.001"));
  EXPECT_NE(run.errors.find("RUN.001.json could not be written"), std::string::npos) << run.errors;
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/rep/RUN.001.counts.csv"));
}

}  // namespace
