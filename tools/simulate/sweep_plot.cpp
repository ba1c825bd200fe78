/*
 * Writes the rows as a gnuplot data file with one block per line of the plot, and a script that
 * draws them twice, as SVG and as PNG. PlotSweep first collects the distinct x values and lines,
 * which settles whether the x axis is numeric or a list of names. Both files go into a temporary
 * directory where gnuplot runs, and which is removed whether or not the drawing succeeds.
 */
#include "sweep_plot.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "launch.h"
#include "work_dir.h"

using Json = nlohmann::ordered_json;

namespace {

// Returns the first executable match in the order of PATH, or an empty text; empty PATH entries
// are skipped.
std::string GnuplotOnPath() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((dir + "/gnuplot").c_str(), X_OK) == 0) return dir + "/gnuplot";
  return "";
}

std::string Quoted(const std::string& text) {
  // Inside single quotes gnuplot reads a doubled quote as one, so it's becomes 'it''s'.
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// The number a value starts with ("75 %" is 75), or false.
bool Leading(const std::string& value, double& number) {
  char* end = nullptr;
  number = std::strtod(value.c_str(), &end);
  return end != value.c_str();
}

// Gives a string without the quotes that dump would add.
std::string Text(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

std::string PlotSweep(const std::vector<std::string>& fieldNames, const Json& rows, const std::string& figure,
                      const std::string& outAbs, const std::string& outShown) {
  const std::string gnuplot = GnuplotOnPath();
  if (gnuplot.empty()) return "gnuplot was not found; install the Debian package gnuplot-nox (apt-get install gnuplot-nox)";
  const std::string& x = fieldNames[0];
  // The x values in the order of the rows; numbers when every one starts with a number.
  std::vector<std::string> xs, lines;
  // A single value that does not start with a number turns the whole axis into names.
  bool numeric = true;
  for (const Json& row : rows) {
    const std::string v = Text(row[x]);
    if (std::find(xs.begin(), xs.end(), v) == xs.end()) xs.push_back(v);
    double n;
    numeric = numeric && Leading(v, n);
    const std::string line = fieldNames.size() > 1 ? Text(row[fieldNames[1]]) : "";
    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
  }
  std::string data;
  for (const std::string& line : lines) {
    data += "# " + (fieldNames.size() > 1 ? fieldNames[1] + "=" + line : figure) + "\n";
    for (const Json& row : rows) {
      if (fieldNames.size() > 1 && Text(row[fieldNames[1]]) != line) continue;
      const std::string v = Text(row[x]);
      // On an axis of names the position in xs is the coordinate: the first name is at 0, the
      // second at 1.
      double n = double(std::find(xs.begin(), xs.end(), v) - xs.begin());
      if (numeric) Leading(v, n);
      char text[64];
      std::snprintf(text, sizeof text, "%.10g ", n);
      // The row must hold the figure's key, since it is read from a const object; SweepFigures
      // sets it even when the value is null. NaN matches the script's missing marker.
      data += text + (row[figure].is_number() ? Text(row[figure]) : std::string("NaN")) + "\n";
    }
    // Two blank lines end a data set, and gnuplot's index counts these sets, so the blocks must
    // stay in the order of lines.
    data += "\n\n";
  }
  std::string script = "set datafile missing 'NaN'\nset grid\nset key top left\nset xlabel " + Quoted(x) +
                       "\nset ylabel " + Quoted(figure) + "\nset offsets graph 0.05, graph 0.05, 0, 0\n";
  if (!numeric) {
    script += "set xtics (";
    for (std::size_t i = 0; i < xs.size(); ++i) script += (i ? ", " : "") + Quoted(xs[i]) + " " + std::to_string(i);
    script += ")\n";
  }
  std::string plot = "plot ";
  for (std::size_t i = 0; i < lines.size(); ++i)
    plot += (i ? ", " : "") + std::string("'sweep.dat' index ") + std::to_string(i) +
            " using 1:2 with linespoints pt 7 title " +
            Quoted(fieldNames.size() > 1 ? fieldNames[1] + " " + lines[i] : figure);
  // The data file is named relative to the work directory, while the outputs need absolute paths
  // to land outside it.
  for (const char* format : {"svg", "png"})
    script += std::string("set terminal ") + (format[0] == 's' ? "svg size 800,480 dynamic" : "pngcairo size 800,480") +
              "\nset output " + Quoted(JoinPath(outAbs, "sweep." + figure + "." + format)) + "\n" + plot +
              "\nunset output\n";
  std::string work, problem;
  if (!MakeWorkDir(work, problem)) return problem;
  if (!WriteWholeFile(JoinPath(work, "sweep.dat"), data, problem) ||
      !WriteWholeFile(JoinPath(work, "sweep.gp"), script, problem)) {
    RemoveWorkDir(work);
    return problem;
  }
  std::fflush(stdout);
  const LaunchResult drawn = RunProgram(gnuplot, {"sweep.gp"}, work);
  RemoveWorkDir(work);
  if (!drawn.started || drawn.status != 0)
    return "gnuplot could not draw the sweep" + (drawn.started ? std::string() : ": " + drawn.error);
  std::printf("simulate: plot written to %s and %s\n", JoinPath(outShown, "sweep." + figure + ".svg").c_str(),
              JoinPath(outShown, "sweep." + figure + ".png").c_str());
  return "";
}
