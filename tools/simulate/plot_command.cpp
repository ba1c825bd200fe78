/*
 * Turns the JSON record of a finished run into three plots, each as SVG and PNG, and one HTML page
 * that embeds the SVGs. PlotCommand drives it: parse, load, find gnuplot, settle the output base
 * path, draw, then write the page. WriteData puts two data files and a script into a temporary
 * working directory, and DrawPlots runs gnuplot there and hands back the SVG texts for HtmlPage.
 * The helpers that can fail report through a text, while PlotCommand turns that into an exit
 * status. The table kPlots ties the parts together: its keys name the files and its order is the
 * order of the SVG texts.
 */
#include "plot_command.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command_line.h"
#include "figure_options.h"
#include "launch.h"
#include "results/ramp_block.h"
#include "results/rules_line.h"
#include "results/twin_figures.h"
#include "twin_command.h"
#include "twins.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// gnuplot on the PATH, or an empty text.
std::string FindGnuplot() {
  // An unset PATH is read as an empty one, so the loop does not run and the result is the empty
  // text.
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry is skipped; otherwise the candidate would become "/gnuplot" in the root
    // directory.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/gnuplot";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Ten significant digits without trailing zeros: 0.5 gives "0.5" and 3 gives "3". The text for a
// value that is not a number must stay the same as in the script's "set datafile missing" line.
std::string Number(const Json& v) {
  if (!v.is_number()) return "NaN";  // gnuplot leaves such a point out
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v.get<double>());
  return text;
}

// A text for inside HTML or a gnuplot string.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Working character by character keeps the "&" of an entity just written from being escaped
    // again. The cast to unsigned char matters where char is signed: bytes of UTF-8 letters would
    // be negative there, count as below 0x20 and turn into spaces.
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') out += ' ';
    else out += c;
  }
  return out;
}

// Within single quotes gnuplot takes backslashes literally, so a quote is the one character to
// treat, by doubling it: it's becomes 'it''s'.
std::string GnuplotString(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The key is also the id of the figure in the page. It has to equal a key that WriteData passes to
// its lambda both, because DrawPlots looks for the SVG under that name.
struct Plot {
  std::string key;    // file name part: advantage, share, ramp
  std::string title;  // shown above the plot and in the page
};

// HtmlPage pairs the SVG texts with these entries by position. A new entry needs its own call of
// both in WriteData, or DrawPlots stops at the SVG it cannot read.
const Plot kPlots[] = {{"advantage", "Advantage by true count (bars: two standard errors)"},
                       {"share", "Share of rounds at each true count"},
                       {"ramp", "Bet ramp where the counter plays: the run's, the SCORE-optimal and the Kelly bets"}};

// The type is tested first because get<double>() throws on null or text. The row must have the
// key, as operator[] on a const Json does not cope with a missing one.
bool Played(const Json& row) { return row["hands"].is_number() && row["hands"].get<double>() > 0; }

// A count seen at all: dealt there (watched rounds too) or played.
bool Seen(const Json& row) {
  return Played(row) || (row["roundsDealt"].is_number() && row["roundsDealt"].get<double>() > 0);
}

// The x axis over the true counts seen, one tick a count (every few counts
// past 30 of them); the tracked range's end counts hold every count beyond them, so the top one
// reads "10+" and the bottom one "<=-6" when the data reach them.
std::string CountAxis(const Json& twin) {
  const Json& rows = twin["counts"];
  std::vector<std::size_t> played;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (Seen(rows[i])) played.push_back(i);
  // With no count seen there is no range to set, and gnuplot scales the axis by itself.
  if (played.empty()) return "";
  const Json& first = rows[played.front()];
  const Json& last = rows[played.back()];
  // Half a count of margin leaves room for the whole bar or bet level of the end counts: counts
  // from -6 to 10 give the range -6.5 to 10.5.
  std::string axis = "set xrange [" + Number(Json(first["tc"].get<double>() - 0.5)) + ":" +
                     Number(Json(last["tc"].get<double>() + 0.5)) + "]\n";
  // The division is whole: a span of 29 gives 29 / 30 + 1 = 1, a tick at each count, while a span
  // of 40 gives 2, every second count. Unseen counts between the two ends get ticks as well.
  const std::size_t from = played.front(), to = played.back(), stride = (to - from) / 30 + 1;
  std::string tics;
  for (std::size_t i = from; i <= to; i += stride) {
    const Json& row = rows[i];
    std::string label = Number(row["tc"]);
    // The comparison is with the whole table, not with the counts seen: if the data stop short of
    // the last row, the top tick stays a plain number.
    if (i + 1 == rows.size()) label += "+";
    else if (i == 0) label = "<=" + label;
    if (!tics.empty()) tics += ", ";
    tics += GnuplotString(label) + " " + Number(row["tc"]);
  }
  return axis + "set xtics (" + tics + ")\n";
}

// The bet of a ramp at count i where the counter plays there at a bet, else NaN (left out).
std::string PlayedBet(const Json& row, double bet) { return Played(row) && bet > 0 ? Number(Json(bet)) : "NaN"; }

// The data files and the gnuplot script that draws every plot as SVG and PNG into outBase.
std::string WriteData(const Json& twin, const RampBlock& ramps, const std::string& work, const std::string& outBase,
                      std::string& error) {
  std::string counts = "# index tc advantage twoSe percentDealt\n";
  // A count where no hand was played has no advantage to show: its point is left out.
  for (const Json& c : twin["counts"]) {
    // Without a standard error the bar shrinks to length zero, but the point is still drawn.
    const double se = c["advantageSe"].is_number() ? c["advantageSe"].get<double>() : 0;
    // The order of the columns is fixed by the "using" clauses below: 2:3:4 for the advantage with
    // its bar, 2:5 for the share.
    counts += Number(c["index"]) + " " + Number(c["tc"]) + " " + (Played(c) ? Number(c["advantage"]) : "NaN") + " " +
              Number(Json(2 * se)) + " " + Number(c["percentDealt"]) + "\n";
  }
  // Each bet holds over its whole count: a level from half a count below it to half above.
  std::string ramp = "# x runBet scoreOptimalBet kellyBet\n";
  const Json& rows = twin["counts"];
  // The loop stops at the shorter of the rows and the run's bets. The optimal and Kelly bets are
  // read at the same index, so those lists must be at least as long.
  for (std::size_t i = 0; i < rows.size() && i < ramps.run.bets.size(); ++i) {
    const std::string bets = PlayedBet(rows[i], ramps.run.bets[i]) + " " +
                             (ramps.best ? PlayedBet(rows[i], ramps.best->bets[i]) : std::string("NaN")) + " " +
                             PlayedBet(rows[i], ramps.kelly.bets[i]) + "\n";
    const double tc = rows[i]["tc"].get<double>();
    // Two points per count make the step: a bet of 4 at count 2 is written at 1.5 and at 2.5, and
    // count 3 starts again at 2.5, which gives the upright edge.
    ramp += Number(Json(tc - 0.5)) + " " + bets + Number(Json(tc + 0.5)) + " " + bets;
  }
  const std::string breakEven = "0";
  std::string script = "set encoding utf8\nset datafile missing 'NaN'\nset grid\nset key top left\n"
                       "set xlabel 'true count'\n" + CountAxis(twin);
  // Adds the same drawing commands twice, once per format. "unset output" closes the file, so that
  // it is complete before the next one is opened.
  auto both = [&](const std::string& key, const std::string& body) {
    for (const char* format : {"svg", "png"}) {
      script += std::string("set terminal ") + (format[0] == 's' ? "svg size 800,480 dynamic" : "pngcairo size 800,480") +
                "\nset output " + GnuplotString(outBase + "." + key + "." + format) + "\n" + body + "unset output\n";
    }
  };
  both("advantage", "set title 'Advantage by true count'\nset ylabel 'advantage, % of the initial bet'\n"
                    "plot 'counts.dat' using 2:3:4 with yerrorbars pt 7 ps 0.6 title 'advantage +- 2 SE', " +
                        breakEven + " with lines lw 2 title 'break-even'\n");
  both("share", "set title 'Share of rounds at each true count'\nset ylabel '% of rounds dealt'\nset style fill solid 0.6\n"
                "set boxwidth 0.8 relative\nplot 'counts.dat' using 2:5 with boxes title 'rounds'\n");
  // Settings stay in force for the rest of the script. The y range starting at 0 therefore belongs
  // in the last plot; placed earlier, it would cut off negative advantages.
  both("ramp", "set title 'Bet ramp'\nset ylabel 'bet per spot, units'\nset yrange [0:*]\n"
               "plot 'ramp.dat' using 1:2 with lines lw 3 title 'run', "
               "'ramp.dat' using 1:3 with lines lw 2 title 'SCORE-optimal', "
               "'ramp.dat' using 1:4 with lines lw 1 dt 2 title 'Kelly (bank " + Number(Json(ramps.bank)) + ")'\n");
  // The empty path tells DrawPlots of the failure, and the reason travels in error.
  if (!WriteWholeFile(work + "/counts.dat", counts, error) || !WriteWholeFile(work + "/ramp.dat", ramp, error) ||
      !WriteWholeFile(work + "/plots.gp", script, error))
    return "";
  return work + "/plots.gp";
}

// The SVG text without its XML declaration and doctype, for inline use.
std::string InlineSvg(const std::string& svg) {
  // An XML declaration or doctype may not stand in the middle of an HTML body. A text without an
  // svg element gives nothing to embed.
  const auto start = svg.find("<svg");
  return start == std::string::npos ? "" : svg.substr(start);
}

// Both parts are escaped here, so callers pass plain text; text escaped beforehand would show its
// entities.
std::string Row(const std::string& name, const std::string& value) {
  return "<tr><th>" + Escaped(name) + "</th><td>" + Escaped(value) + "</td></tr>\n";
}

// Fixed decimals, unlike Number: 1.5 with two decimals gives "1.50".
std::string Figure(const Json& v, int decimals) {
  if (!v.is_number()) return "n/a";
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
  return text;
}

// Texts from the run are escaped on their way in, while the SVGs go in as markup. There may be no
// more SVGs than entries in kPlots.
std::string HtmlPage(const Json& twin, const std::string& name, const std::string& performanceText,
                     const std::vector<std::string>& svgs) {
  std::string h = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                  "<meta charset=\"utf-8\"/>\n<title>" +
                  Escaped(name) + "</title>\n<style>body{font-family:sans-serif;max-width:60em;margin:1em auto}"
                                  "table{border-collapse:collapse}th,td{border:1px solid #ccc;padding:2px 6px;"
                                  "text-align:left}pre{background:#f4f4f4;padding:.5em;overflow-x:auto;"
                                  "white-space:pre-wrap;overflow-wrap:anywhere}</style>\n</head>\n<body>\n";
  h += "<h1>Simulation " + Escaped(name) + "</h1>\n<p>" + Escaped(TextOf(twin, "program")) + " " +
       Escaped(TextOf(twin, "version")) + ", generator " + Escaped(TextOf(twin, "generator")) + ", seed " +
       Escaped(twin["seed"].dump()) + ", started " + Escaped(TextOf(twin, "started")) + ", finished " +
       Escaped(TextOf(twin, "finished")) + "</p>\n";
  h += "<p class=\"rules\"><b>" + Escaped(RulesLineOfTwin(twin)) + "</b></p>\n";
  const Json& main = twin["main"];
  auto m = [&main](const char* key) -> const Json& { return Member(main, key); };
  h += "<h2>Main statistics</h2>\n<table>\n";
  h += Row("rounds played", m("roundsPlayed").dump());
  h += Row("initial bet advantage", Figure(m("initialBetAdvantage"), 5) + " % (st.err. " +
                                        Figure(m("initialBetAdvantageSe"), 6) + " %)");
  h += Row("advantage per total bets", Figure(m("advantagePerTotalBets"), 5) + " %");
  h += Row("payoff per 100,000 rounds", Figure(m("payoffPer100k"), 2) + " (SD " + Figure(m("payoffPer100kSd"), 2) + ")");
  h += Row("SD per round", Figure(m("sdPerRound"), 5));
  h += Row("average bet per round", Figure(m("averageBet"), 6));
  h += Row("sessions won", m("sessionsWon").dump() + " of " + m("sessions").dump());
  h += Row("shoes played", m("shoesPlayed").dump());
  h += "</table>\n<h2>Performance</h2>\n<pre>" + Escaped(performanceText) + "</pre>\n";
  h += "<h2>Plots</h2>\n";
  for (std::size_t i = 0; i < svgs.size(); ++i)
    h += "<figure id=\"" + kPlots[i].key + "\">\n" + InlineSvg(svgs[i]) + "\n<figcaption>" + Escaped(kPlots[i].title) +
         "</figcaption>\n</figure>\n";
  h += "<h2>Inputs</h2>\n";
  const Json& inputs = twin["inputs"];
  if (!inputs.is_object()) {
    h += "<p>The run recorded no inputs (it was not started by simulate).</p>\n";
  } else {
    h += "<h3>Settings</h3>\n<table>\n";
    // A string is taken out as its bare value, since dump() would show it with its JSON quotes.
    for (const auto& [key, value] : Member(inputs, "settings").items())
      h += Row(key, value.is_string() ? value.get<std::string>() : value.dump());
    h += "</table>\n<h3>Ini variables</h3>\n<table>\n";
    for (const auto& [key, value] : Member(inputs, "iniVariables").items()) h += Row(key, value.dump());
    h += "</table>\n<h3>Counting system</h3>\n<pre>" +
         Escaped(Member(inputs, "countingSystem").is_string() ? inputs["countingSystem"].get<std::string>() : "none") +
         "</pre>\n<h3>Playing tables " + Escaped(TextOf(Member(inputs, "tables"), "name")) + "</h3>\n<p>SHA-256 " +
         Escaped(TextOf(Member(inputs, "tables"), "sha256")) + "</p>\n<pre>" + Escaped(TextOf(Member(inputs, "tables"), "text")) +
         "</pre>\n";
  }
  return h + "</body>\n</html>\n";
}

// gnuplot, or the message that it is missing.
std::string NeedGnuplot(std::string& gnuplot) {
  gnuplot = FindGnuplot();
  return gnuplot.empty() ? "gnuplot was not found; install the Debian package gnuplot-nox (apt-get install gnuplot-nox)"
                         : "";
}

// The base of the plots' and the page's paths, NAME.nnn in the output directory (made when
// missing), or an empty text with the problem.
std::string OutputBase(const std::string& file, const std::string& outDir, std::string& problem) {
  // The path must be absolute because gnuplot runs in another directory: a relative one would send
  // the plots into the working directory, which is deleted afterwards.
  const fs::path json = fs::absolute(file);
  std::string name = json.filename().string();
  // "run.007.json" becomes "run.007". A file called just ".json" keeps its name, as nothing would
  // be left of it.
  if (name.size() > 5 && name.substr(name.size() - 5) == ".json") name.resize(name.size() - 5);
  const fs::path out = outDir.empty() ? json.parent_path() : fs::absolute(outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  // The result is judged by whether the directory is there, so one that already existed counts as
  // success.
  if (!fs::is_directory(out)) {
    problem = "cannot make the directory " + out.string();
    return "";
  }
  return (out / name).string();
}

// Draws the plots with gnuplot in a working directory of its own and reads back their SVG texts.
std::string DrawPlots(const std::string& gnuplot, const Json& twin, const RampBlock& ramps, const std::string& outBase,
                      std::vector<std::string>& svgs) {
  std::string work, problem;
  if (!MakeWorkDir(work, problem)) return problem;
  const std::string script = WriteData(twin, ramps, work, outBase, problem);
  if (script.empty()) {
    RemoveWorkDir(work);
    return problem;
  }
  const LaunchResult drawn = RunProgram(gnuplot, {"plots.gp"}, work);
  // Removed before the status is looked at, so a failed run leaves no working directory either.
  // The plots are unaffected, being written under outBase.
  RemoveWorkDir(work);
  if (!drawn.started || drawn.status != 0)
    return "gnuplot could not draw the plots" + (drawn.started ? std::string() : ": " + drawn.error);
  for (const Plot& plot : kPlots) {
    bool ok = true;
    const std::string svg = ReadWholeFile(outBase + "." + plot.key + ".svg", ok);
    if (!ok) return "gnuplot wrote no " + outBase + "." + plot.key + ".svg";
    svgs.push_back(svg);
  }
  return "";
}

}  // namespace

int PlotCommand(const std::vector<std::string>& args, const char*) {
  TwinCommandLine line("simulate plot", "Usage: simulate plot FILE.json [--out DIR] [options]",
                       "Draws SVG and PNG plots of a run's JSON twin with gnuplot (the advantage by true count, the "
                       "share of rounds at each count, the run's, the SCORE-optimal and the Kelly bet ramps) and writes one "
                       "self-contained HTML page NAME.nnn.html with the run's inputs, main statistics, PERFORMANCE "
                       "block and the plots.");
  std::string outDir;
  // The option has to be declared before line.Parse runs inside the lambda below.
  line.App()
      .add_option("--out", outDir, "the directory for the plots and the page (default: the JSON's directory)")
      ->type_name("DIR");
  return ReadingTwin(line, [&] {
    // A status of 0 or more ends the command with it; a negative one means go on. Load comes
    // second because the file to read is named on the command line.
    if (const int status = line.Parse(args); status >= 0) return status;
    if (const int status = line.Load(); status >= 0) return status;
    std::string gnuplot, problem;
    // Looked for before OutputBase, so that without gnuplot no output directory is created.
    if (problem = NeedGnuplot(gnuplot); !problem.empty()) return Fail(problem);
    const std::string outBase = OutputBase(line.File(), outDir, problem);
    if (outBase.empty()) return Fail(problem);
    // The same decisions go into the ramps here and into the performance text below, so the plots
    // and the page's figures rest on the same choices.
    const RampBlock ramps = RampBlockOfTwin(line.Twin(), line.Figures().decisions);
    std::vector<std::string> svgs;
    if (problem = DrawPlots(gnuplot, line.Twin(), ramps, outBase, svgs); !problem.empty()) return Fail(problem);
    const std::string performance =
        PerformanceText(PerformanceOfTwin(line.Twin(), line.Figures().decisions)) + RampBlockText(ramps);
    const std::string name = fs::path(outBase).filename().string();
    // The page comes last because it embeds the SVG texts read back by DrawPlots; the messages
    // follow once everything has been written.
    if (!WriteWholeFile(outBase + ".html", HtmlPage(line.Twin(), name, performance, svgs), problem)) return Fail(problem);
    for (const Plot& plot : kPlots)
      std::printf("simulate: plot written to %s.%s.svg and .png\n", outBase.c_str(), plot.key.c_str());
    std::printf("simulate: page written to %s.html\n", outBase.c_str());
    return 0;
  });
}
