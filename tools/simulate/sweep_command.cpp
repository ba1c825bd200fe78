/*
 * Expands the --vary lists into points, runs each as a complete run in its own directory under
 * --out, and gathers the figures of the twins into a table, sweep.csv and sweep.json. SweepCommand
 * parses the options, PlanSweep fills the shared Sweep, and RunSweep takes the points in order. A
 * point with a spread first needs a pilot run, whose figures give the bets added to the point's
 * changes. point.json in each directory holds what went into the run and the name of its twin,
 * which is how a rerun tells finished work from unfinished. The first failure ends the sweep.
 */
#include "sweep_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>

#include <nlohmann/json.hpp>

#include "command_line.h"
#include "common/text.h"
#include "options.h"
#include "results/ramps.h"
#include "results/twin_figures.h"
#include "rule_variables.h"
#include "run_command.h"
#include "run_inputs_file.h"
#include "run_shards.h"
#include "settings_input.h"
#include "sweep_plot.h"
#include "sweep_points.h"
#include "twins.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// An empty text means that the option was not given, and BaseArguments leaves it out. The seed and
// the shoes stay text because they are handed on to the run as typed.
struct SweepOptions {
  std::string settings, tables, counts;
  std::vector<std::string> vary, settingChanges, variables;
  std::string ini, build = "simstd", binDir, seed, shoes, out = "sweep", plot, progressFile;
  int jobs = 0, shards = 0;
  bool yes = false;
};

// The app keeps references into o, so o has to outlive the parse. The empty group keeps the three
// positional arguments out of the help's lists.
void DeclareOptions(CLI::App& app, SweepOptions& o) {
  app.add_option("settings", o.settings, "the settings text")->required()->group("");
  app.add_option("tables", o.tables, "the playing tables")->required()->group("");
  app.add_option("counts", o.counts, "the counting systems")->required()->group("");
  app.add_option("--vary", o.vary,
                 "FIELD=V1,V2,...: a field of the settings text (penetration and rules too), a variable the playing "
                 "tables test, or spread=MIN-MAX,... (the SCORE-optimal ramp within it); values holding commas are "
                 "separated by | instead; repeatable, every combination is run")
      ->required();
  app.add_option("--jobs", o.jobs, "shards run at a time (default 0: one per core)");
  app.add_option("--shards", o.shards, "shards of every point (default: as many as jobs)");
  app.add_option("--out", o.out, "the directory of the points, sweep.csv and sweep.json (default ./sweep)");
  app.add_flag("--yes", o.yes, "run a sweep of more than " + std::to_string(kMaxSweepPointsWithoutYes) + " points");
  app.add_option("--plot", o.plot, "draw FIGURE (one of the columns: score, di, advantage, ...) against the first varied "
                                   "field, one line per value of the second, with gnuplot");
  app.add_option("--setting", o.settingChanges, "NAME=VALUE: a change of the settings at every point (repeatable)");
  app.add_option("--variable", o.variables, "NAME=TRUE: an ini variable at every point (repeatable)");
  app.add_option("--ini", o.ini, "take the logical variables of an ini file");
  app.add_option("--seed", o.seed, "the random seed of every point");
  app.add_option("--shoes", o.shoes, "the shoes of every point (maxShoes)");
  app.add_option("--build", o.build, "simstd (default), simstdr, simcov or simcovr");
  app.add_option("--bin", o.binDir, "the directory of the engine programs (default simulate's own)");
  app.add_option("--progress-file", o.progressFile, "the progress of the point being run as JSON (as for a run), for a front end");
}

// The run's arguments shared by every point, without the jobs (which do not change the figures).
std::vector<std::string> BaseArguments(const SweepOptions& o, int shards) {
  // The shard count is written out even when it was derived from the jobs, so it is part of the
  // descriptor. If the derived number changes between two commands, the finished points no longer
  // match.
  std::vector<std::string> args = {"--shards", std::to_string(shards), "--build", o.build};
  if (!o.binDir.empty()) args.insert(args.end(), {"--bin", o.binDir});
  if (!o.ini.empty()) args.insert(args.end(), {"--ini", o.ini});
  for (const std::string& v : o.variables) args.insert(args.end(), {"--variable", v});
  for (const std::string& s : o.settingChanges) args.insert(args.end(), {"--setting", s});
  if (!o.seed.empty()) args.insert(args.end(), {"--seed", o.seed});
  if (!o.shoes.empty()) args.insert(args.end(), {"--shoes", o.shoes});
  return args;
}

// What makes a point's figures: the inputs' bytes, the shared arguments and the point's changes.
// A point directory whose record differs belongs to another sweep.
Json Descriptor(const SweepOptions& o, const std::vector<std::string>& base, const std::vector<std::string>& changes) {
  // The inputs count by content, so settings, tables or counts that were moved or renamed still
  // match. The path of the ini file is among the shared arguments and counts as well.
  Json files;
  for (const auto& [key, path] : {std::pair<const char*, std::string>{"settings", o.settings},
                                  {"tables", o.tables}, {"counts", o.counts}, {"ini", o.ini}}) {
    // ok stays false when no path is given, so a sweep without an ini file records null for it.
    bool ok = false;
    const std::string bytes = path.empty() ? "" : ReadWholeFile(path, ok);
    files[key] = ok ? Json(Sha256Hex(bytes)) : Json(nullptr);
  }
  // RunPoint stores this object and TakeFinished compares it whole, so a key added or renamed here
  // makes points finished earlier count as another sweep's.
  return Json{{"files", files}, {"arguments", base}, {"changes", changes}};
}

// Index 0 gives point-001 and index 999 gives point-1000. The number is the position in the sweep,
// so other --vary lists can lead to a directory already in use, which TakeFinished then has to
// recognize.
std::string PointName(const char* stem, std::size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%s-%03zu", stem, index + 1);
  return text;
}

// A point of the sweep, or the pilot run of a spread: where it lives and what it runs.
struct SweepRun {
  std::string dir;                   // DIR/point-NNN
  std::string label;                 // "decks=8 penetration=75 %"
  std::vector<std::string> changes;  // --setting and --variable arguments of the point
  // Must be set before RunOrTake, which compares it with the record on disk and stores it for a
  // new run.
  Json descriptor;
  std::string twin;                  // the finished run's twin, or empty
};

// A missing, unparsable or non-object record gives null, which TakeFinished treats as a point not
// yet run.
Json ReadPointRecord(const std::string& dir) {
  bool ok = false;
  const std::string text = ReadWholeFile(JoinPath(dir, "point.json"), ok);
  Json record;
  if (!ok || !ParseTwinJson(text, record).empty() || !record.is_object()) return nullptr;
  return record;
}

// Finds a finished run of the point in its directory; refuses one that another sweep left there.
std::string TakeFinished(SweepRun& run) {
  // The returned text is empty both when a twin was taken and when the point has yet to run;
  // run.twin tells the two apart.
  const Json record = ReadPointRecord(run.dir);
  if (record.is_null()) return "";
  const Json& twin = Member(record, "twin");
  // A point that did not finish is run again, whatever it was; a finished one of other inputs
  // or values is another sweep's work and stays.
  if (!twin.is_string()) return "";
  // Compared before the twin is looked for, so a foreign record is refused even if its twin has
  // been deleted.
  if (Member(record, "descriptor") != run.descriptor)
    return run.dir + " holds a finished point of another sweep (other inputs or values); name another --out or "
                     "remove it";
  // If the recorded twin is gone, run.twin stays empty and RunOrTake runs the point again.
  if (twin.is_string() && fs::exists(JoinPath(run.dir, twin.get<std::string>())))
    run.twin = JoinPath(run.dir, twin.get<std::string>());
  return "";
}

// Runs the point through simulate's own run code (simulate --jobs), its stdout into the point's
// log; the new twin it wrote is recorded in point.json. Returns the run's exit status.
int RunPoint(SweepRun& run, const std::vector<std::string>& base, const SweepOptions& o, int jobs, const char* argv0) {
  std::string error;
  std::error_code ec;
  fs::create_directories(run.dir, ec);
  // Goes to disk with a null twin before the run starts, so a run that fails or is interrupted
  // leaves the point marked as unfinished.
  Json record = {{"descriptor", run.descriptor}, {"twin", nullptr}};
  if (ec || !WriteWholeFile(JoinPath(run.dir, "point.json"), record.dump(2) + "\n", error))
    return Fail(ec ? "cannot create " + run.dir + ": " + ec.message() : error);
  std::vector<std::string> args = {"--jobs", std::to_string(jobs), "--reports", run.dir};
  // Added here and not in BaseArguments, so another progress file does not change the descriptor.
  if (!o.progressFile.empty()) args.insert(args.end(), {"--progress-file", o.progressFile});
  args.insert(args.end(), base.begin(), base.end());
  args.insert(args.end(), run.changes.begin(), run.changes.end());
  // The -- ends the options, so a file name that starts with a dash is still read as a file.
  args.insert(args.end(), {"--", o.settings, o.tables, o.counts});
  // Taken before the run so that a twin left by an earlier attempt is not mistaken for this run's.
  const DirectorySnapshot before = TakeSnapshot(run.dir);
  const std::string log = JoinPath(run.dir, "run.log");
  // Text still buffered in stdio would otherwise be flushed after the switch and end up in the
  // log.
  std::fflush(stdout);
  // RunCommand works in this process, so descriptor 1 itself is pointed at the log and saved
  // brings it back. If the copy or the log cannot be opened, the run prints to the normal output.
  const int saved = ::dup(1);
  const int logFd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (saved >= 0 && logFd >= 0) ::dup2(logFd, 1);
  const int status = RunCommand(args, argv0);
  // What the run left in the buffer has to reach the log before descriptor 1 is restored.
  std::fflush(stdout);
  if (saved >= 0 && logFd >= 0) ::dup2(saved, 1);
  if (logFd >= 0) ::close(logFd);
  if (saved >= 0) ::close(saved);
  if (status != 0) return status;
  // If several changed files qualify, the last one listed is kept.
  for (const std::string& name : ChangedFiles(before, TakeSnapshot(run.dir)))
    if (name.ends_with(".json") && name != "point.json" && IsResultsTwinFile(name)) run.twin = JoinPath(run.dir, name);
  if (run.twin.empty()) return Fail(run.label + ": the run wrote no results twin; its log is " + log);
  // Just the file name is stored and TakeFinished joins it to run.dir, so the output directory can
  // be moved as a whole.
  record["twin"] = fs::path(run.twin).filename().string();
  // From this write on the point counts as finished.
  if (!WriteWholeFile(JoinPath(run.dir, "point.json"), record.dump(2) + "\n", error)) return Fail(error);
  return 0;
}

// The seed of the settings as the sweep's changes leave it, for the pilot runs' own seed.
std::string SeedOf(const SweepOptions& o, const std::vector<std::string>& base, const std::vector<std::string>& changes) {
  // The shared arguments, the changes and the files come in the same order as in RunPoint, so the
  // seed may come from the settings text or from an option.
  std::vector<std::string> args = base;
  args.insert(args.end(), changes.begin(), changes.end());
  args.insert(args.end(), {"--", o.settings, o.tables, o.counts});
  Options opt;
  std::fflush(stdout);
  // A status of 0 or more means that parsing ended the command. The empty text tells SpreadChanges
  // that there is no seed to build on.
  if (ParseRunOptions(args, opt) >= 0) return "";
  SettingsInput input;
  std::vector<std::string> errors;
  if (!LoadSettingsInput(opt, input, errors)) return "";
  return std::to_string(IntegerValue(input.record.randomSeed));
}

// The settings lines of the SCORE-optimal ramp within spread from the pilot's twin.
std::vector<std::string> SpreadRampLines(const Json& twin, const BetSpread& spread) {
  const std::vector<CountFigures> counts = CountFiguresOfTwin(twin);
  std::vector<double> runBets;
  for (const Json& row : twin["counts"]) runBets.push_back(row["meanBet"].is_number() ? row["meanBet"].get<double>() : 0);
  // bets[i] belongs to counts[i]; the loop that builds indexes and subUnits relies on this shared
  // order.
  const std::vector<int> bets = ScoreOptimalRamp(counts, spread.min, spread.max, std::nullopt, {runBets});
  // The text's bets are in its own money unit: the record's unitMult over the scale that pays a
  // blackjack of A:B exactly (B / gcd(2A, B) when 2A is no multiple of B).
  const std::string pays = TextOf(twin["rules"], "blackjackPays");
  const long a = std::stol(pays.substr(0, pays.find(':'))), b = std::stol(pays.substr(pays.find(':') + 1));
  // For 3:2, 6 is a multiple of 2 and the scale is 1. For 6:5, 12 is no multiple of 5, and 5 /
  // gcd(12, 5) gives 5.
  const long scale = (2 * a) % b == 0 ? 1 : b / std::gcd(2 * a, b);
  // With unitMult 10 and scale 5 the text's unit is 2, so a bet of 4 is written as 8. A quotient
  // that rounds down to 0 is raised to 1, or every bet would become 0.
  const long textUnit = std::max(1L, twin["rules"].value("unitMult", 1L) / scale);
  std::vector<int> indexes, subUnits;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    indexes.push_back(counts[i].index);
    subUnits.push_back(int(bets[i] * textUnit));
  }
  std::vector<std::string> lines;
  // With cover betting the same ramp is written under each of the three coverBets fields.
  const bool cover = twin.value("coverBetting", false);
  for (const char* field : cover ? std::vector<const char*>{"coverBets.lost", "coverBets.pushed", "coverBets.won"}
                                 : std::vector<const char*>{"betsByCount"})
    lines.push_back(BetTableLine(field, indexes, subUnits));
  return lines;
}

// "NAME = VALUE" as the NAME=VALUE of --setting.
std::string AsSetting(const std::string& line) {
  // Splits at the first =, so "decks = 8" becomes "decks=8" and a later = stays in the value.
  const std::size_t eq = line.find('=');
  return Trim(line.substr(0, eq)) + "=" + Trim(line.substr(eq + 1));
}

// PlanSweep derives everything after o from it, and the runs read the result without changing it.
struct Sweep {
  SweepOptions o;
  std::vector<SweepField> fields;
  // A point holds one index per field, in the order of fields, into that field's values.
  std::vector<std::vector<std::size_t>> points;
  std::vector<std::string> base;
  int jobs = 1, shards = 1;
  std::string outAbs;
};

std::vector<std::string> FieldNames(const Sweep& s) {
  std::vector<std::string> names;
  for (const SweepField& f : s.fields) names.push_back(f.name);
  return names;
}

// The point's arguments for its fields other than spread, and its label.
std::vector<std::string> PlainChanges(const Sweep& s, const std::vector<std::size_t>& point, std::string& label) {
  // Built as pairs of an option and its value; SpreadChanges and RunSweep step through the list
  // two at a time.
  std::vector<std::string> changes;
  for (std::size_t f = 0; f < s.fields.size(); ++f) {
    const SweepField& field = s.fields[f];
    const std::string& value = field.values[point[f]];
    // A spread adds to the label but gives no argument here, since its bets come from the pilot.
    label += (label.empty() ? "" : " ") + field.name + "=" + value;
    if (field.kind == SweepFieldKind::kSetting) changes.insert(changes.end(), {"--setting", field.name + "=" + value});
    if (field.kind == SweepFieldKind::kVariable)
      changes.insert(changes.end(), {"--variable", field.name + "=" + Upper(value)});
  }
  return changes;
}

int RunOrTake(SweepRun& run, const Sweep& s, const char* argv0, std::size_t number, std::size_t total) {
  // When this function returns 0, run.twin names a twin, taken or new, which the callers go on to
  // load.
  if (const std::string problem = TakeFinished(run); !problem.empty()) return Fail(problem);
  // A total of 0 marks a pilot, which is announced without a position.
  const std::string which = total == 0 ? std::string("simulate: sweep: ")
                                        : "simulate: sweep " + std::to_string(number) + "/" + std::to_string(total) + ": ";
  if (!run.twin.empty()) {
    const fs::path shown = fs::path(s.o.out) / fs::path(run.dir).filename() / fs::path(run.twin).filename();
    std::printf("%s%s: taken from %s\n", which.c_str(), run.label.c_str(), shown.string().c_str());
    return 0;
  }
  std::printf("%s%s\n", which.c_str(), run.label.c_str());
  const int status = RunPoint(run, s.base, s.o, s.jobs, argv0);
  if (status != 0)
    std::fprintf(stderr,
                 "simulate: sweep: %s ended with status %d; its log is %s; the finished points are kept: run the "
                 "same command again to go on\n",
                 run.label.c_str(), status,
                 (fs::path(s.o.out) / fs::path(run.dir).filename() / "run.log").string().c_str());
  return status;
}

// The pilot run of the point's other fields, whose figures by count choose the ramp within a
// spread; it plays with the next seed, so that the point's own run measures the ramp afresh.
int SpreadChanges(const Sweep& s, const std::vector<std::size_t>& point, const std::vector<std::string>& plain,
                  std::vector<SweepRun>& pilots, const char* argv0, std::vector<std::string>& changes) {
  // RunSweep calls this when some field is a spread; without one the search would run off the end.
  // ParseVary refuses a second one.
  std::size_t spreadField = 0;
  while (s.fields[spreadField].kind != SweepFieldKind::kSpread) ++spreadField;
  std::string error;
  // ParseVary accepted this same text through ParseSpread, so the result is dereferenced without a
  // check.
  const BetSpread spread = *ParseSpread(s.fields[spreadField].values[point[spreadField]], error);
  SweepRun* pilot = nullptr;
  // Points that differ only in their spread share a pilot: decks=6,8 with spread=1-8,1-12 makes
  // four points but two pilots.
  for (SweepRun& p : pilots)
    if (Member(p.descriptor, "changes") == Json(plain)) pilot = &p;
  if (pilot == nullptr) {
    const std::string seed = SeedOf(s.o, s.base, plain);
    if (seed.empty()) return Fail("the settings cannot be read for the pilot run of the spread");
    SweepRun p;
    p.dir = JoinPath(s.outAbs, PointName("pilot", pilots.size()));
    p.changes = plain;
    p.changes.insert(p.changes.end(), {"--seed", std::to_string(std::stoll(seed) + 1)});
    p.label = "pilot for the spread" + std::string(plain.empty() ? "" : " at") + " ";
    // The odd entries are the values, so the label reads "pilot for the spread at decks=8" once
    // the last space is dropped.
    for (std::size_t i = 1; i < plain.size(); i += 2) p.label += plain[i] + " ";
    p.label.pop_back();
    p.descriptor = Descriptor(s.o, s.base, plain);
    // Kept apart from the changes, because the search for a shared pilot compares those with
    // plain.
    p.descriptor["pilotSeed"] = std::stoll(seed) + 1;
    // Stored before it runs, so that the twin RunOrTake finds lands in the element that later
    // points look up.
    pilots.push_back(p);
    pilot = &pilots.back();
    if (const int status = RunOrTake(*pilot, s, argv0, 0, 0); status != 0) return status;
  }
  Json twin;
  if (!LoadTwin(pilot->twin, twin, error)) return Fail(error);
  // Appended behind the plain changes; RunSweep takes everything past them to be the ramp.
  for (const std::string& line : SpreadRampLines(twin, spread)) changes.insert(changes.end(), {"--setting", AsSetting(line)});
  return 0;
}

int RunSweep(Sweep& s, const char* argv0) {
  Json rows = Json::array();
  std::vector<SweepRun> pilots;
  // A point adds at most one pilot, so the vector does not reallocate as it grows.
  pilots.reserve(s.points.size());
  bool spread = false;
  for (const SweepField& f : s.fields) spread = spread || f.kind == SweepFieldKind::kSpread;
  for (std::size_t i = 0; i < s.points.size(); ++i) {
    SweepRun run;
    run.dir = JoinPath(s.outAbs, PointName("point", i));
    const std::vector<std::string> plain = PlainChanges(s, s.points[i], run.label);
    run.changes = plain;
    if (spread)
      if (const int status = SpreadChanges(s, s.points[i], plain, pilots, argv0, run.changes); status != 0) return status;
    // Built after SpreadChanges, so the chosen ramp is part of what identifies the point.
    run.descriptor = Descriptor(s.o, s.base, run.changes);
    if (const int status = RunOrTake(run, s, argv0, i + 1, s.points.size()); status != 0) return status;
    Json twin;
    std::string error;
    if (!LoadTwin(run.twin, twin, error)) return Fail(error);
    Json row;
    for (std::size_t f = 0; f < s.fields.size(); ++f) row[s.fields[f].name] = s.fields[f].values[s.points[i][f]];
    row.update(SweepFigures(twin));
    // The ramp a spread chose, as the settings lines that give it.
    for (std::size_t c = plain.size(); c + 1 < run.changes.size(); c += 2) row["ramp"].push_back(run.changes[c + 1]);
    row["twin"] = fs::path(s.o.out).append(fs::path(run.dir).filename().string()).append(fs::path(run.twin).filename().string()).string();
    rows.push_back(row);
  }
  const std::vector<std::string> names = FieldNames(s);
  std::fputs(SweepTable(names, rows).c_str(), stdout);
  // The rows also carry the twin's path and any ramp, which SweepCsv leaves out.
  const Json sweep = {{"varied", names}, {"shards", s.shards}, {"points", rows}};
  std::string error;
  // Reached once every point has its figures, so a sweep that stops early leaves an existing
  // sweep.csv as it was.
  if (!WriteWholeFile(JoinPath(s.outAbs, "sweep.csv"), SweepCsv(names, rows), error) ||
      !WriteWholeFile(JoinPath(s.outAbs, "sweep.json"), sweep.dump(2) + "\n", error))
    return Fail(error);
  std::printf("simulate: sweep written to %s and %s\n", JoinPath(s.o.out, "sweep.csv").c_str(),
              JoinPath(s.o.out, "sweep.json").c_str());
  if (s.o.plot.empty()) return 0;
  if (const std::string problem = PlotSweep(names, rows, s.o.plot, s.outAbs, s.o.out); !problem.empty()) return Fail(problem);
  return 0;
}

// The fields, the points and the shared arguments; an empty text, or what is wrong.
std::string PlanSweep(Sweep& s) {
  std::string tablesText;
  if (!ReadText(s.o.tables, tablesText)) return "the playing-tables file " + s.o.tables + " cannot be read";
  const std::set<std::string> tested = TestedVariables(tablesText);
  for (const std::string& text : s.o.vary) {
    SweepField field;
    std::string error;
    // The fields so far are passed along so that one varied twice is refused.
    if (!ParseVary(text, tested, s.fields, field, error)) return error;
    s.fields.push_back(field);
  }
  // Checked before any run, or a misspelt figure would come to light after the last one.
  if (!s.o.plot.empty()) {
    const auto& figures = SweepFigureNames();
    if (std::find(figures.begin(), figures.end(), s.o.plot) == figures.end()) {
      std::string list;
      for (const std::string& f : figures) list += (list.empty() ? "" : ", ") + f;
      return "--plot " + s.o.plot + ": not a figure of the sweep (" + list + ")";
    }
  }
  s.points = SweepPoints(s.fields);
  // The count is a product: fields of 3, 4 and 5 values make 60 points.
  if (s.points.size() > kMaxSweepPointsWithoutYes && !s.o.yes)
    return std::to_string(s.points.size()) + " points are more than " + std::to_string(kMaxSweepPointsWithoutYes) +
           " (each a whole run); add --yes to run them all";
  s.jobs = JobCount(s.o.jobs);
  s.shards = s.o.shards > 0 ? s.o.shards : s.jobs;
  s.base = BaseArguments(s.o, s.shards);
  std::string error;
  // Comes last, so that a refused plan creates no directory.
  if (!PrepareDirectory(s.o.out, "sweep directory", s.outAbs, error)) return error;
  return "";
}

}  // namespace

int SweepCommand(const std::vector<std::string>& args, const char* argv0) {
  CLI::App app;
  SetUpCommandApp(app, "simulate sweep", "Usage: simulate sweep SETTINGS TABLES COUNTS --vary FIELD=V1,V2,... [--vary ...] [options]");
  app.description("Runs the simulation at every combination of the values given, each point as a sharded run with the "
                  "same seed and shards (common random numbers, so that differences between points carry smaller "
                  "errors), prints a table of the main figures and writes DIR/sweep.csv and DIR/sweep.json. Running "
                  "the same command again takes the points that finished from their twins.");
  app.footer(ExitStatusHelp());
  Sweep s;
  DeclareOptions(app, s.o);
  // A negative status means go on; 0 or more ends the command with that status.
  if (const int status = ParseCommandLine(app, args); status >= 0) return status;
  if (s.o.jobs < 0) return BadCommandLine("simulate sweep", "--jobs " + std::to_string(s.o.jobs) + ": expected 0 or more");
  // 0 passes because it is the default, for which PlanSweep takes the number of jobs.
  if (s.o.shards < 0) return BadCommandLine("simulate sweep", "--shards " + std::to_string(s.o.shards) + ": expected 1 or more");
  if (const std::string problem = PlanSweep(s); !problem.empty()) return Fail("sweep: " + problem);
  return RunSweep(s, argv0);
}
