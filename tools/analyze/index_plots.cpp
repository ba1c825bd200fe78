/*
 * Turns the results of an index run into files gnuplot can draw. For each result, WriteIndexPlots
 * writes a data file and a script that share a base name, and adds the script to a list that
 * becomes all.gp. Gnuplot runs once at the end, over that list, so its failure still leaves the
 * data and scripts in the directory. The first file that cannot be written ends the work with a
 * message in error.
 */
#include "index_plots.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string FileName(const IndexResult& r) {
  std::string n = r.cell.Name();
  for (char& c : n)
    if (c == ' ') c = '-';
  return n;
}

std::string Label(char play) {
  switch (play) {
    case 'H': return "hit";
    case 'S': return "stand";
    case 'D': return "double";
    case 'P': return "split";
    case 'R': return "surrender";
    case 'I': return "insure";
    default: return "other";
  }
}

// The flush comes before the test because a full disk may show only when buffered text goes out. A
// file that did not open fails here too.
bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return bool(out.flush());
}

}  // namespace

bool WriteIndexPlots(const std::string& dir, const std::vector<const IndexResult*>& results, std::string& error) {
  // An existing directory is used again. Just the last level of the path is made, so its parent
  // must exist.
  if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
    error = "--plot " + dir + ": cannot make the directory";
    return false;
  }
  std::ostringstream all;
  for (const IndexResult* r : results) {
    const std::string base = dir + "/" + FileName(*r);
    std::ostringstream data;
    data << "# count  " << Label(r->cell.TablePlay()) << " se  "
         << (r->cell.table == IndexTable::kInsurance ? std::string("no insurance") : Label(r->otherPlay))
         << " se  compositions\n";
    for (const BinSums& b : r->bins) {
      // Thin bins get no point, and empty ones, which have no mean, are left out with them: n = 7
      // is skipped, n = 8 is drawn.
      if (b.n < 8) continue;
      data << b.MeanCount() << ' ' << b.MeanValue() << ' ' << b.ValueSe() << ' ' << b.MeanOther() << ' '
           << b.OtherSe() << ' ' << b.n << "\n";
    }
    if (!WriteText(base + ".dat", data.str())) {
      error = "cannot write " + base + ".dat";
      return false;
    }
    std::ostringstream g;
    char index[32];
    std::snprintf(index, sizeof index, "%.2f", r->crossing.index);
    // Each script stands alone: all.gp loads them one after the other.
    g << "reset\nset terminal pngcairo size 800,500\nset output '" << FileName(*r) << ".png'\n"
      << "set title '" << r->cell.Name() << "'\nset xlabel 'count'\nset ylabel 'value (initial bets)'\n"
      << "set key top left\nset grid\n";
    // "graph 0" and "graph 1" are the bottom and top of the plot area, so the line spans the full
    // height whatever the values are.
    if (r->crossing.status == Crossing::kFound)
      g << "set arrow from " << r->crossing.index << ", graph 0 to " << r->crossing.index
        << ", graph 1 nohead dashtype 2\nset label 'index " << index << "' at " << r->crossing.index
        << ", graph 0.95 offset 1,0\n";
    g << "plot '" << FileName(*r) << ".dat' using 1:2:3 with yerrorbars title '" << Label(r->cell.TablePlay())
      << "', '' using 1:4:5 with yerrorbars title '"
      << (r->cell.table == IndexTable::kInsurance ? std::string("no insurance") : Label(r->otherPlay)) << "'\n";
    if (!WriteText(base + ".gp", g.str())) {
      error = "cannot write " + base + ".gp";
      return false;
    }
    // The names carry no directory, so the scripts work only when gnuplot runs inside dir, hence
    // the cd below.
    all << "load '" << FileName(*r) << ".gp'\n";
  }
  if (!WriteText(dir + "/all.gp", all.str())) {
    error = "cannot write " + dir + "/all.gp";
    return false;
  }
  const std::string command = "cd '" + dir + "' && gnuplot all.gp 2>/dev/null";
  const int status = std::system(command.c_str());
  if (status != 0) {
    error = "--plot " + dir + ": gnuplot could not draw the plots (the data and scripts are there)";
    return false;
  }
  return true;
}
