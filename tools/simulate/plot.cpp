/*
 * Turns a run's JSON twin into plots and one HTML page with the help of an external gnuplot.
 * DrawPlots reads the arguments, loads the twin and has WriteData put two data files and a script
 * into a temporary work directory. gnuplot runs there and writes the images straight to the output
 * directory; the SVGs are then read back and HtmlPage sets them inline. kPlots holds the steps
 * together, since its keys name the image files and its order is the order of the SVG texts.
 * PlotCommand wraps the whole to report a twin whose values have the wrong types.
 */
#include "plot.h"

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
#include "results_commands.h"
#include "results/twin_figures.h"
#include "work_dir.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Returns 1 so that a caller can report and leave in one statement, return Fail(...).
int Fail(const std::string& message) {
  std::fprintf(stderr, "simulate: %s\n", message.c_str());
  return 1;
}

// gnuplot on the PATH, or an empty text.
std::string FindGnuplot() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry is skipped rather than taken as the current directory: "/usr/bin::/bin" tries
    // /usr/bin/gnuplot, then /bin/gnuplot. The first executable match wins.
    if (dir.empty()) continue;
    const std::string candidate = dir + "/gnuplot";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Formats a value as one column of a data file, with up to ten significant digits. The NaN for
// null or text matches the "set datafile missing" line of the script in WriteData, so the two must
// change together.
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
    // Control characters other than newline and tab become spaces because XML does not allow most
    // of them, and the page is written as XHTML; a carriage return is replaced too. The cast keeps
    // bytes of 0x80 and above, as in UTF-8 text, from comparing as negative and being replaced.
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') out += ' ';
    else out += c;
  }
  return out;
}

// Quotes a text for the gnuplot script. Inside single quotes gnuplot reads a doubled quote as one,
// so a path with O'Hara in it is written as 'O''Hara'.
std::string GnuplotString(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// One plot as the image files, the page and the messages know it; the drawing commands themselves
// are in WriteData.
struct Plot {
  std::string key;    // file name part: advantage, share, ramp
  std::string title;  // shown above the plot and in the page
};

// The keys must equal those passed to both() in WriteData, because DrawPlots looks for the SVG
// files under these names. HtmlPage pairs its SVG texts with these entries by index, so a new plot
// needs an entry here and a both() call there.
const Plot kPlots[] = {{"advantage", "Advantage by true count (bars: two standard errors)"},
                       {"share", "Share of rounds at each true count"},
                       {"ramp", "Bet ramp: the run's bets and the optimal (Kelly) bets"}};

// The data files and the gnuplot script that draws every plot as SVG and PNG into outBase.
std::string WriteData(const Json& twin, const Json& optimal, const std::string& work, const std::string& outBase,
                      std::string& error) {
  std::string counts = "# index tc advantage twoSe percentDealt\n";
  // A count where no hand was played has no advantage to show: its point is left out.
  for (const Json& c : twin["counts"]) {
    const bool played = c["hands"].is_number() && c["hands"].get<double>() > 0;
    // A missing standard error counts as 0 and gives a bar of no length, while a missing advantage
    // turns into NaN and drops the point. An advantageSe of 0.15 gives a twoSe of 0.3.
    const double se = c["advantageSe"].is_number() ? c["advantageSe"].get<double>() : 0;
    // The script picks these columns by position: 2:3:4 for the advantage with its error bars and
    // 2:5 for the shares. Moving or adding a column means changing the plot commands below.
    counts += Number(c["index"]) + " " + Number(c["tc"]) + " " + (played ? Number(c["advantage"]) : "NaN") + " " +
              Number(Json(2 * se)) + " " + Number(c["percentDealt"]) + "\n";
  }
  std::string ramp = "# tc runBet optimalBet\n";
  // Bets are matched to counts by index, and the loop ends with the shorter of the two lists. When
  // optimal is not an object, ramp.dat holds just its heading line.
  for (std::size_t i = 0; i < twin["counts"].size() && optimal.is_object() && i < optimal["bets"].size(); ++i)
    ramp += Number(twin["counts"][i]["tc"]) + " " + Number(optimal["bets"][i]["runBet"]) + " " +
            Number(optimal["bets"][i]["bet"]) + "\n";
  const std::string breakEven = "0";
  std::string script =
      "set datafile missing 'NaN'\nset grid\nset key top left\nset xlabel 'true count'\nset offsets 0.5, 0.5, 0, 0\n";
  // Adds the same drawing commands twice, once for each format. The terminal is set before the
  // output, as gnuplot expects, and "unset output" closes the image so that it is complete before
  // the next one starts. With outBase /r/RUN.007 and key ramp the files are /r/RUN.007.ramp.svg
  // and /r/RUN.007.ramp.png.
  auto both = [&](const std::string& key, const std::string& body) {
    for (const char* format : {"svg", "png"}) {
      script += std::string("set terminal ") + (format[0] == 's' ? "svg size 800,480 dynamic" : "pngcairo size 800,480") +
                "\nset output " + GnuplotString(outBase + "." + key + "." + format) + "\n" + body + "unset output\n";
    }
  };
  // The data files are named without a directory here and in the plots below, so gnuplot has to
  // run inside the work directory. Settings carry over from one plot to the next, which is why
  // each body sets its own title and y label.
  both("advantage", "set title 'Advantage by true count'\nset ylabel 'advantage, % of the initial bet'\n"
                    "plot 'counts.dat' using 2:3:4 with yerrorbars pt 7 ps 0.6 title 'advantage +- 2 SE', " +
                        breakEven + " with lines lw 2 title 'break-even'\n");
  both("share", "set title 'Share of rounds at each true count'\nset ylabel '% of rounds dealt'\nset style fill solid 0.6\n"
                "set boxwidth 0.8 relative\nplot 'counts.dat' using 2:5 with boxes title 'rounds'\n");
  both("ramp", "set title 'Bet ramp'\nset ylabel 'bet per spot, units'\n"
               "plot 'ramp.dat' using 1:2 with linespoints pt 7 title 'run', "
               "'ramp.dat' using 1:3 with linespoints pt 5 title 'optimal (Kelly)'\n");
  // An empty return value means failure, with the reason in error. The caller tests the path only
  // for being empty and passes gnuplot the bare name plots.gp.
  if (!WriteWholeFile(work + "/counts.dat", counts, error) || !WriteWholeFile(work + "/ramp.dat", ramp, error) ||
      !WriteWholeFile(work + "/plots.gp", script, error))
    return "";
  return work + "/plots.gp";
}

// The SVG text without its XML declaration and doctype, for inline use.
std::string InlineSvg(const std::string& svg) {
  // A document of its own may begin with an XML declaration and a doctype, but neither may stand
  // in the middle of a page. A text without an svg element yields an empty figure.
  const auto start = svg.find("<svg");
  return start == std::string::npos ? "" : svg.substr(start);
}

// The text of key in j, or an empty text when there is none.
std::string Text(const Json& j, const char* key) {
  const Json& v = Member(j, key);
  return v.is_string() ? v.get<std::string>() : "";
}

// Escapes both cells itself, so callers pass plain text; text escaped beforehand would show its
// entities on the page.
std::string Row(const std::string& name, const std::string& value) {
  return "<tr><th>" + Escaped(name) + "</th><td>" + Escaped(value) + "</td></tr>\n";
}

// Formats a statistic with a fixed number of decimals, so 0.51234 with 2 decimals gives "0.51";
// null or text gives "n/a" instead of an exception.
std::string Figure(const Json& v, int decimals) {
  if (!v.is_number()) return "n/a";
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, v.get<double>());
  return text;
}

// Builds the whole page as one text. svgs must follow the order of kPlots and hold no more entries
// than it, because the index of an SVG also selects its id and caption.
std::string HtmlPage(const Json& twin, const std::string& name, const std::string& performanceText,
                     const std::vector<std::string>& svgs) {
  std::string h = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                  "<meta charset=\"utf-8\"/>\n<title>" +
                  Escaped(name) + "</title>\n<style>body{font-family:sans-serif;max-width:60em;margin:1em auto}"
                                  "table{border-collapse:collapse}th,td{border:1px solid #ccc;padding:2px 6px;"
                                  "text-align:left}pre{background:#f4f4f4;padding:.5em}</style>\n</head>\n<body>\n";
  h += "<h1>Simulation " + Escaped(name) + "</h1>\n<p>" + Escaped(Text(twin, "program")) + " " +
       Escaped(Text(twin, "version")) + ", generator " + Escaped(Text(twin, "generator")) + ", seed " +
       Escaped(twin["seed"].dump()) + ", started " + Escaped(Text(twin, "started")) + ", finished " +
       Escaped(Text(twin, "finished")) + "</p>\n";
  const Json& main = twin["main"];
  // The return type is spelled out so that the lambda hands on a reference; a deduced type would
  // copy the JSON value at each call.
  auto m = [&main](const char* key) -> const Json& { return Member(main, key); };
  h += "<h2>Main statistics</h2>\n<table>\n";
  // Counts go through dump(), which prints them as the JSON holds them, without the rounding that
  // Figure applies to measured values.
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
  // The SVG goes in as markup and must not pass through Escaped, unlike the captions and the texts
  // around it.
  for (std::size_t i = 0; i < svgs.size(); ++i)
    h += "<figure id=\"" + kPlots[i].key + "\">\n" + InlineSvg(svgs[i]) + "\n<figcaption>" + Escaped(kPlots[i].title) +
         "</figcaption>\n</figure>\n";
  h += "<h2>Inputs</h2>\n";
  const Json& inputs = twin["inputs"];
  if (!inputs.is_object()) {
    h += "<p>The run recorded no inputs (it was not started by simulate).</p>\n";
  } else {
    h += "<h3>Settings</h3>\n<table>\n";
    // Text values are taken out of their JSON quotes; numbers and truth values are shown as JSON
    // writes them.
    for (const auto& [key, value] : Member(inputs, "settings").items())
      h += Row(key, value.is_string() ? value.get<std::string>() : value.dump());
    h += "</table>\n<h3>Ini variables</h3>\n<table>\n";
    for (const auto& [key, value] : Member(inputs, "iniVariables").items()) h += Row(key, value.dump());
    h += "</table>\n<h3>Counting system</h3>\n<pre>" +
         Escaped(Member(inputs, "countingSystem").is_string() ? inputs["countingSystem"].get<std::string>() : "none") +
         "</pre>\n<h3>Playing tables " + Escaped(Text(Member(inputs, "tables"), "name")) + "</h3>\n<p>SHA-256 " +
         Escaped(Text(Member(inputs, "tables"), "sha256")) + "</p>\n<pre>" + Escaped(Text(Member(inputs, "tables"), "text")) +
         "</pre>\n";
  }
  return h + "</body>\n</html>\n";
}

}  // namespace

namespace {

// Does the work of the subcommand and returns the exit status. file is an output parameter so that
// PlotCommand can still name the twin after an exception has left this function.
int DrawPlots(const std::vector<std::string>& args, std::string& file) {
  CLI::App app;
  SetUpCommandApp(app, "simulate plot", "Usage: simulate plot FILE.json [--out DIR] [options]");
  app.description("Draws SVG and PNG plots of a run's JSON twin with gnuplot (the advantage by true count, the "
                  "share of rounds at each count, the run's and the optimal bet ramp) and writes one "
                  "self-contained HTML page NAME.nnn.html with the run's inputs, main statistics, PERFORMANCE "
                  "block and the plots.");
  app.footer(ExitStatusHelp());
  std::string outDir;
  app.add_option("file", file, "the run's NAME.nnn.json")->required()->group("");
  app.add_option("--out", outDir, "the directory for the plots and the page (default: the JSON's directory)")
      ->type_name("DIR");
  FigureTexts texts;
  texts.Add(app);
  // A status of 0 or more means the command ends here; a negative one lets it go on.
  if (const int status = ParseCommandLine(app, args); status >= 0) return status;
  FigureOptions figures;
  std::string problem;
  if (!texts.Take(figures, problem)) return Fail(problem);

  Json twin;
  if (!LoadTwin(file, twin, problem)) return Fail(problem);
  // Looked up before a directory is made, so a machine without gnuplot is told so and nothing is
  // left on disk.
  const std::string gnuplot = FindGnuplot();
  if (gnuplot.empty())
    return Fail("gnuplot was not found; install the Debian package gnuplot-nox (apt-get install gnuplot-nox)");

  // Paths are made absolute because outBase ends up in a script that gnuplot runs from another
  // directory.
  const fs::path json = fs::absolute(file);
  std::string name = json.filename().string();
  // Only the last extension goes, so RUN.007.json gives RUN.007 and the number stays in the names
  // of the images and the page. A file called just ".json" keeps its name.
  if (name.size() > 5 && name.substr(name.size() - 5) == ".json") name.resize(name.size() - 5);
  const fs::path out = outDir.empty() ? json.parent_path() : fs::absolute(outDir);
  std::error_code ec;
  fs::create_directories(out, ec);
  // The directory's presence decides, not ec, so an output directory that exists already is fine.
  if (!fs::is_directory(out)) return Fail("cannot make the directory " + out.string());
  const std::string outBase = (out / name).string();

  const Json optimal = OptimalBetsOfTwin(twin, figures.decisions);
  std::string work;
  if (!MakeWorkDir(work, problem)) return Fail(problem);
  const std::string script = WriteData(twin, optimal, work, outBase, problem);
  if (script.empty()) {
    RemoveWorkDir(work);
    return Fail(problem);
  }
  const LaunchResult drawn = RunProgram(gnuplot, {"plots.gp"}, work);
  // The work directory is removed before the result is looked at, so success and failure of
  // gnuplot share one cleanup. The images are not in it; they went to outBase.
  RemoveWorkDir(work);
  if (!drawn.started || drawn.status != 0)
    return Fail("gnuplot could not draw the plots" + (drawn.started ? std::string() : ": " + drawn.error));
  std::vector<std::string> svgs;
  // Reading in the order of kPlots gives HtmlPage the order it relies on. A missing SVG stops the
  // command before the page is written, even when gnuplot reported success.
  for (const Plot& plot : kPlots) {
    bool ok = true;
    const std::string svg = ReadWholeFile(outBase + "." + plot.key + ".svg", ok);
    if (!ok) return Fail("gnuplot wrote no " + outBase + "." + plot.key + ".svg");
    svgs.push_back(svg);
  }
  const std::string performance = PerformanceText(PerformanceOfTwin(twin, figures.decisions), optimal);
  if (!WriteWholeFile(outBase + ".html", HtmlPage(twin, name, performance, svgs), problem)) return Fail(problem);
  for (const Plot& plot : kPlots)
    std::printf("simulate: plot written to %s.%s.svg and .png\n", outBase.c_str(), plot.key.c_str());
  std::printf("simulate: page written to %s.html\n", outBase.c_str());
  return 0;
}

}  // namespace

// The unnamed second parameter is not needed here; it keeps the signature shared by the subcommand
// functions, of which rerun uses it.
int PlotCommand(const std::vector<std::string>& args, const char*) {
  std::string file;
  try {
    return DrawPlots(args, file);
  } catch (const nlohmann::json::exception& e) {
    // A twin whose figures are not of the types it was written with.
    return Fail(file + " is damaged: " + e.what());
  }
}

namespace {
// Constructed during static initialisation, which is how the command gets registered without a
// call from elsewhere in these sources.
const SubcommandRegistration plotCommand("plot", "draws a run's plots with gnuplot and writes its HTML page",
                                         PlotCommand);
}  // namespace
