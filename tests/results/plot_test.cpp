// simulate plot: the SVG plots of a real twin hold one point a tracked count (the advantage at every
// count that was played), the PNG files are
// PNG, the HTML page is well-formed XML holding every plot inline, and a missing gnuplot is named
// with the package to install.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "results/twin_test_support.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const std::string kSimulate = SIM_BIN_DIR "/simulate";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The points gnuplot drew for plot number n of an SVG: the coloured point marks of its group, less
// the one sample point of the key.
int PointsOfPlot(const std::string& svg, int n) {
  const std::string open = "<g id=\"gnuplot_plot_" + std::to_string(n) + "\"";
  const auto start = svg.find(open);
  if (start == std::string::npos) return -1;
  auto end = svg.find("<g id=\"gnuplot_plot_" + std::to_string(n + 1) + "\"", start);
  if (end == std::string::npos) end = svg.size();
  const std::string group = svg.substr(start, end - start);
  static const std::regex mark(R"(<use xlink:href='#gpPt\d+' transform='translate\([^)]*\) scale\([^)]*\)' color='rgb)");
  const auto marks = std::distance(std::sregex_iterator(group.begin(), group.end(), mark), std::sregex_iterator());
  return int(marks) - 1;
}

TwinRun PlottedRun() {
  return RunWithTwins(R"(decks = 6
shufflePoint = 234
tableName = HILO
systemName = HILO
deckResolution = 2
betsByCount = -90..1: 1, 2: 2, 3: 4, 4..90: 8
coverBets.won = -90..1: 1, 2: 2, 3: 4, 4..90: 8
coverBets.lost = -90..1: 1, 2: 2, 3..90: 4
coverBets.pushed = -90..90: 99
maxSessions = 0
maxShoes = 400
minObs = -8
maxObs = 9
startBank = 1000
aimBank = 2000
reportName = PLOT
)");
}

TEST(Plot, EveryTrackedCountIsAPointAndThePageHoldsEveryPlot) {
  const TwinRun run = PlottedRun();
  ASSERT_EQ(run.status, 0) << run.output;
  const Json twin = run.Twin();
  ASSERT_EQ(twin["counts"].size(), 18u);  // -8 to 9
  const ProgramResult r = RunProgram(kSimulate, {"plot", run.ReportPath() + ".json", "--out", "plots"}, run.dir->path());
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string base = run.dir->path() + "/plots/" + run.reportName;
  const std::string advantage = Read(base + ".advantage.svg");
  int played = 0;
  for (const Json& c : twin["counts"]) played += c["hands"].get<long long>() > 0 ? 1 : 0;
  ASSERT_GT(played, 8);
  EXPECT_EQ(PointsOfPlot(advantage, 1), played);  // a point at every count where hands were played
  EXPECT_NE(advantage.find("break-even"), std::string::npos);
  // The x axis runs over the counts seen (dealt or played), one tick a count; the tracked range's
  // end counts hold every count beyond them, so the top one reads "9+" (and the bottom one "<=-8").
  std::string ticks;
  int first = -1, last = -1;
  for (int i = 0; i < 18; ++i)
    if (twin["counts"][i]["hands"].get<long long>() > 0 || twin["counts"][i]["roundsDealt"].get<long long>() > 0) {
      if (first < 0) first = i;
      last = i;
    }
  for (int i = first; i <= last; ++i) {
    const std::string tc = std::to_string(i - 8);
    ticks += "<text><tspan font-family=\"Arial\" >" + (i == 17 ? tc + "+" : i == 0 ? "&lt;=" + tc : tc) +
             "</tspan></text>\n";
  }
  const std::string ramp = Read(base + ".ramp.svg");
  for (const std::string& svg : {advantage, ramp}) {
    std::string texts;
    static const std::regex text(R"(<text><tspan font-family="Arial" >[^<]*</tspan></text>\n)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator(); ++it)
      texts += it->str();
    EXPECT_NE(texts.find(ticks), std::string::npos) << ticks << "\n" << texts;
  }
  // The ramps drawn: the run's, the SCORE-optimal and the Kelly bets.
  for (const char* title : {">run<", ">SCORE-optimal<", ">Kelly (bank 1000)<"})
    EXPECT_NE(ramp.find(title), std::string::npos) << title;
  // Both axes of every plot are labelled.
  const std::pair<const char*, const char*> labels[] = {{"advantage", "advantage, % of the initial bet"},
                                                        {"share", "% of rounds dealt"},
                                                        {"ramp", "bet per spot, units"}};
  for (const auto& [key, yLabel] : labels) {
    const std::string svg = Read(base + "." + key + ".svg");
    EXPECT_NE(svg.find(">true count<"), std::string::npos) << key << ": no x label";
    EXPECT_NE(svg.find(std::string(">") + yLabel + "<"), std::string::npos) << key << ": no y label";
  }
  for (const char* key : {"advantage", "share", "ramp"}) {
    const std::string png = Read(base + "." + key + ".png");
    ASSERT_GT(png.size(), 8u) << key;
    EXPECT_EQ(png.substr(1, 3), "PNG") << key;
  }
  const std::string page = base + ".html";
  ASSERT_TRUE(fs::exists(page));
  const ProgramResult parsed = RunProgram(
      "/usr/bin/env",
      {"python3", "-c",
       "import sys,xml.etree.ElementTree as E\n"
       "r=E.parse(sys.argv[1]).getroot();ns={'h':'http://www.w3.org/1999/xhtml','s':'http://www.w3.org/2000/svg'}\n"
       "f=[x.get('id') for x in r.iter('{http://www.w3.org/1999/xhtml}figure') if x.find('s:svg',ns) is not None]\n"
       "print(','.join(f))",
       page},
      ".");
  if (parsed.status == 127 || parsed.output.find("No such file") != std::string::npos)
    GTEST_SKIP() << "python3 is needed to parse the page";
  EXPECT_EQ(parsed.status, 0) << parsed.output;
  EXPECT_EQ(parsed.output, "advantage,share,ramp\n");
  const std::string html = Read(page);
  EXPECT_NE(html.find("PERFORMANCE"), std::string::npos);
  EXPECT_NE(html.find("BET RAMPS"), std::string::npos);
  // The block's lines wrap inside its box rather than run past it.
  EXPECT_NE(html.find("white-space:pre-wrap"), std::string::npos);
  EXPECT_NE(html.find("recorded no inputs"), std::string::npos);  // the engine was started without simulate
  EXPECT_EQ(html.find("http://www.w3.org/1999/xlink\" href"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);  // nothing to fetch, nothing to run
}

TEST(Plot, AMissingGnuplotNamesThePackage) {
  const TwinRun run = PlottedRun();
  ASSERT_EQ(run.status, 0) << run.output;
  ProgramInput input;
  input.env = {"PATH=/nonexistent"};
  input.separateErrors = true;
  const ProgramResult r = RunProgram(kSimulate, {"plot", run.ReportPath() + ".json"}, run.dir->path(), input);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("gnuplot-nox"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(run.ReportPath() + ".html"));
  // Nothing else is lost or written: the report and its twins stay, no plot is drawn.
  EXPECT_EQ(FilesIn(run.dir->path() + "/rep"),
            (std::vector<std::string>{run.reportName, run.reportName + ".counts.csv", run.reportName + ".json"}));
  EXPECT_NO_THROW(run.Twin());
}

}  // namespace
