/*
 * Carries an index analysis from the settings text to the finished report. IndexesCommand loads
 * the rules and the counting system, derives the count range and the depth of the shoe, and hands
 * the chosen deviations to RunIndexes together with the basic strategy they depart from. The
 * results are then put in report order and go to the tables file, the plots and standard output,
 * in that sequence. LoadRules has to run first, because it fills the global settingsRecord and sim
 * that later steps read. A user's stop reaches the run through a shared flag, and what was done by
 * then is still reported.
 */
#include "indexes_command.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/text.h"
#include "config/settings_record.h"
#include "core/sim_state.h"
#include "exact/analysis.h"
#include "exact/dealer.h"
#include "index_plots.h"
#include "indexes/count_conversion.h"
#include "indexes/deviations.h"
#include "indexes/index_run.h"
#include "indexes/index_tables.h"
#include "inputs.h"
#include "platform/end_request.h"
#include "platform/files.h"

using nlohmann::json;

namespace {

bool IsBuild(const std::string& b) { return b == "simstd" || b == "simstdr" || b == "simcov" || b == "simcovr"; }

// Where the deviation's play (the one basic strategy does not make) is made.
std::string Sense(const IndexResult& r) {
  // A positive slope puts the table's play ahead at high counts. If basic strategy does not make
  // that play, the deviation is the table's play and the sense is ">="; if it does, the deviation
  // is the other play, better at low counts, and the sense is "<=". A negative slope swaps the
  // two.
  const bool tableAbove = r.crossing.slope > 0;
  return tableAbove != r.cell.basicPlays ? ">=" : "<=";
}

char DeviationPlay(const IndexResult& r) { return r.cell.basicPlays ? r.otherPlay : r.cell.TablePlay(); }

std::string Letter(char c) { return std::string(1, c); }

bool HasIndex(const IndexResult& r) { return r.crossing.status == Crossing::kFound; }

// The eighteen and the four first, then the rest in table order.
std::vector<const IndexResult*> InReportOrder(const IndexRun& run, const ExactRules& rules, const BasicStrategy& b) {
  // The pointers lead into run.results, so the run must outlive the list and its results must not
  // be moved.
  std::vector<const IndexResult*> order;
  std::vector<bool> used(run.results.size(), false);
  auto take = [&](const std::vector<Deviation>& list) {
    for (const Deviation& d : list)
      for (size_t i = 0; i < run.results.size(); ++i) {
        const Deviation& c = run.results[i].cell;
        // A listed deviation that was not part of the run, as with --plays, matches nothing and is
        // passed over. The used flags keep a cell named by both lists from appearing twice.
        if (!used[i] && c.table == d.table && c.row == d.row && c.up == d.up) {
          used[i] = true;
          order.push_back(&run.results[i]);
        }
      }
  };
  take(Illustrious18(rules, b));
  take(Fab4(rules, b));
  for (size_t i = 0; i < run.results.size(); ++i)
    if (!used[i]) order.push_back(&run.results[i]);
  return order;
}

std::string EntryText(const IndexResult& r) {
  // The two end values swap meaning when the table compares the other way: 99 is NEVER in an
  // ordinary cell and ALWAYS_R in a reversed one.
  const bool rev = r.cell.reversed;
  if (r.entry == -99) return rev ? "NEVER_R" : "ALWAYS";
  if (r.entry == 99) return rev ? "ALWAYS_R" : "NEVER";
  return std::to_string(r.entry);
}

std::string TextReport(const IndexRun& run, const std::vector<const IndexResult*>& order, const IndexSettings& s,
                       const std::string& system, const std::string& build, int jobs) {
  std::ostringstream out;
  out << "Indexes of " << system << " for " << DescribeRules(s.rules) << "\n"
      << "Counts: " << (s.tcType == 0 ? "running count" : s.tcType == 2 ? "true count per half deck" : "true count per deck")
      << ", " << (s.deckResolution > 0 ? "decks estimated to 1/" + std::to_string(s.deckResolution) : std::string("decks counted exactly"))
      << ", " << (s.rounding ? "rounded" : "truncated") << " (" << build << "), range " << s.minCount << " to "
      << s.maxCount << "; rounds begin up to card " << s.lastRoundStart << "\n"
      << "Compositions drawn " << Fixed(run.compositions, 0) << ", hands valued " << Fixed(run.valuations, 0) << ", "
      << Fixed(run.seconds, 1) << " s on " << jobs << (jobs == 1 ? " core" : " cores") << "\n\n";
  out << "hand    up  play basic     index     se  sense  entry\n";
  for (const IndexResult* r : order) {
    // The min keeps the unsigned subtraction from wrapping round: a hand of 2 characters gets 6
    // blanks, one of 9 gets none.
    out << std::string(r->cell.Hand()).append(8 - std::min<size_t>(8, r->cell.Hand().size()), ' ') << Pad(r->cell.Up(), 2)
        << Pad(Letter(DeviationPlay(*r)), 6) << Pad(Letter(r->basicPlay), 6);
    if (HasIndex(*r))
      out << Pad(Fixed(r->crossing.index, 2), 10) << Pad(Fixed(r->crossing.se, 2), 7) << Pad(Sense(*r), 7);
    else
      out << Pad(r->crossing.status == Crossing::kNone ? "none" : "unknown", 10) << Pad("-", 7) << Pad("-", 7);
    out << Pad(EntryText(*r), 9);
    if (!r->expressible) out << "  (the table compares the other way: basic play kept)";
    if (!r->done) out << "  (not finished)";
    out << "\n";
  }
  out << "\nindex: the count at which the two plays are worth the same (none: they do not cross in the range;\n"
         "unknown: too little data); play: made from there on in the sense shown; entry: the integer the\n"
         "playing tables hold for the engine's comparison.\n";
  return out.str();
}

json JsonReport(const std::vector<const IndexResult*>& order) {
  json list = json::array();
  for (const IndexResult* r : order) {
    json j;
    j["hand"] = r->cell.Hand();
    j["up"] = r->cell.Up();
    j["play"] = Letter(DeviationPlay(*r));
    j["basic"] = r->cell.table == IndexTable::kInsurance ? "-" : Letter(r->basicPlay);
    if (HasIndex(*r)) {
      // Rounded as numbers, so 1.2367 is given as 1.24 and an error of 0.1234 as 0.123.
      j["index"] = std::round(r->crossing.index * 100) / 100;
      j["se"] = std::round(r->crossing.se * 1000) / 1000;
    } else {
      j["index"] = nullptr;
      j["se"] = nullptr;
    }
    j["sense"] = Sense(*r);
    list.push_back(j);
  }
  json top;
  top["indexes"] = list;
  return top;
}

bool WriteAtomically(const std::string& path, const std::string& text, std::string& error) {
  // The text goes to a second file beside the target and takes its name only once written in full,
  // so a failed write does not leave half a tables file under path.
  const std::string tmp = path + ".tmp";
  if (!WriteFileBytes(tmp, std::vector<std::uint8_t>(text.begin(), text.end())) || !RenameFile(tmp, path)) {
    DeleteFile(tmp);
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::string Quoted(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    if (!s.empty()) s += ' ';
    // Quotes keep an argument with blanks in one piece in the file's header: --plays and "16vT,
    // A7v2" become --plays '16vT, A7v2'.
    s += a.find_first_of(" \t'\"") == std::string::npos ? a : "'" + a + "'";
  }
  return s;
}

// Set by the progress callback and read by the run through ro.stop. Nothing here clears it, so it
// serves one run per process.
std::atomic<bool> stopRequested{false};

}  // namespace

int IndexesCommand(const IndexOptions& o, const std::vector<std::string>& commandLine) {
  auto fail = [](const std::string& message) {
    std::cerr << "analyze: " << message << "\n";
    return 1;
  };
  if (!IsBuild(o.build)) return fail("--build " + o.build + ": the program must be simcov, simcovr, simstd or simstdr");
  // Written as a negation so that a NaN is refused as well.
  if (!(o.targetSe > 0)) return fail("--se must be above 0");
  ExactRules rules;
  std::string error;
  if (!LoadRules(o.settings, o.settingChanges, rules, error)) return fail(error);
  if (rules.infinite) return fail("an infinite deck has no count");
  const std::string system = o.system.empty() ? Upper(settingsRecord.systemName.Text()) : Upper(o.system);
  if (system.empty() || system == "BASIC")
    return fail(o.settings + ": systemName " + (system.empty() ? "is empty" : "is BASIC") +
                ": name a counting system (or give --system NAME)");
  IndexSettings s;
  s.rules = rules;
  int conversion = 1;
  if (!LoadSystem(o.countsFile, system, s.values, error, &conversion)) return fail(error);
  s.tcType = conversion;
  s.deckResolution = sim.deckResolution;
  s.rounding = o.build == "simstdr" || o.build == "simcovr";
  s.startCount = DefaultStartCount(s.values, rules);
  // For true counts, minObs and maxObs are held multiplied by acMult: with acMult 2, a maxObs of
  // 20 means a count of 10. Running counts are taken as they stand. The max keeps a zero acMult
  // from becoming a divisor.
  const int mult = s.tcType == 0 ? 1 : std::max(1, int(sim.acMult));
  s.minCount = sim.minObs / mult;
  s.maxCount = sim.maxObs / mult;
  if (s.minCount > s.maxCount)
    return fail(o.settings + ": minObs " + std::to_string(sim.minObs) + " is above maxObs " + std::to_string(sim.maxObs));
  const int cards = int(sim.cardsInShoe);
  // A fixed shuffle point is used as it is. A number of rounds is turned into cards at 6 a round
  // and capped at the shoe: 10 rounds give card 60, while 60 rounds in a shoe of 312 cards give
  // 312, not 360.
  if (sim.useShufflePoint) s.lastRoundStart = int(sim.shufflePoint);
  else if (sim.useRoundsPerShoe) s.lastRoundStart = std::min(cards, 6 * int(sim.roundsPerShoe));
  else s.lastRoundStart = cards;
  // Tested before the strategy and the run, so that a range no count falls into is refused without
  // the long work.
  if (ShareInRange(s, 20000, o.seed) <= 0)
    return fail(o.settings + ": the count range minObs..maxObs (" + std::to_string(s.minCount) + " to " +
                std::to_string(s.maxCount) + ") holds no count a counter of " + system +
                " meets in these shoes: no bin has data");

  const DealerTable dealer(rules.hitSoft17);
  Analyzer full(rules, dealer);
  full.ChooseStrategy();
  // This one strategy is the reference for choosing the cells, the run, the report order and the
  // tables file; they must all get the same one.
  const BasicStrategy basic = full.Strategy();
  std::vector<Deviation> cells;
  if (o.plays.empty()) cells = AllDeviations(rules, basic);
  else if (!SelectDeviations(o.plays, rules, basic, cells, error)) return fail(error);

  IndexRunOptions ro;
  ro.jobs = o.jobs > 0 ? o.jobs : UsableCores();
  ro.targetSe = o.targetSe;
  ro.seed = o.seed;
  ro.maxCompositions = o.maxCompositions;
  ro.stop = &stopRequested;
  const bool showProgress = !o.quiet;
  ro.progress = [&](double done, double seconds) {
    // Polled before the quiet test, so a stop works without a progress line too.
    if (EndRequested()) stopRequested = true;
    if (!showProgress) return;
    std::string left = "";
    // Time left is scaled from the time spent: 30 s at a quarter done leaves 90 s. Below 2 % the
    // small divisor would make the figure jump about, so none is shown.
    if (done > 0.02) left = ", about " + Fixed(std::max(0.0, seconds * (1 - done) / done), 0) + " s left";
    // The carriage return writes over the previous line, and the blanks at the end cover what a
    // longer one left behind.
    std::fprintf(stderr, "\ranalyze indexes: %3.0f %% done, %.0f s%s   ", 100 * std::min(1.0, done), seconds,
                 left.c_str());
    std::fflush(stderr);
  };
  TakeEndSignals();
  const IndexRun run = RunIndexes(s, basic, cells, ro);
  IgnoreEndSignals();
  if (showProgress) std::fprintf(stderr, "\n");
  // Read once, so that the file header and the exit status agree.
  const bool interrupted = stopRequested.load();

  bool anyData = false;
  for (const IndexResult& r : run.results)
    for (const BinSums& b : r.bins) anyData = anyData || b.n > 0;
  // A run stopped very early can end up here too, before a file is written.
  if (!anyData)
    return fail("the count range " + std::to_string(s.minCount) + " to " + std::to_string(s.maxCount) +
                " holds no bin with data for these plays");

  const std::vector<const IndexResult*> order = InReportOrder(run, rules, basic);
  if (!o.tables.empty()) {
    std::vector<std::string> header = {
        "Index tables of " + system + " written by analyze indexes: the indexes of these rules, " +
            (s.rounding ? "rounded" : "truncated") + " counts (" + o.build + ").",
        "Made by: analyze " + Quoted(commandLine)};
    // The user's stop is named first, as it is also what gives status 5. A run that ends at the
    // composition limit is noted in the header but returns 0.
    if (interrupted) header.push_back("Stopped early: some indexes have larger errors than asked for.");
    else if (run.stopped)
      header.push_back("Some indexes stopped at --max-compositions with larger errors than asked for.");
    if (!WriteAtomically(o.tables, IndexTablesText(run.results, basic, rules, header), error)) return fail(error);
  }
  // A failure here returns before the report is printed; a tables file written above stays.
  if (!o.plot.empty() && !WriteIndexPlots(o.plot, order, error)) return fail(error);
  if (o.json) std::cout << JsonReport(order).dump(2) << "\n";
  else std::cout << TextReport(run, order, s, system, o.build, ro.jobs);
  if (interrupted) {
    std::cerr << "analyze: stopped by the user: the figures are those of what was done\n";
    return 5;
  }
  return 0;
}
