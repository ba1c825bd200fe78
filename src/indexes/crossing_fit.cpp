#include "indexes/crossing_fit.h"

#include <algorithm>
#include <cmath>

namespace {

struct Point {
  double x, y, s;
};

struct Line {
  bool ok = false;
  double xc = 0, a = 0, b = 0;  // y = a + b (x - xc)
  double va = 0, vb = 0;        // variances (a and b are uncorrelated about the weighted centre)
  double chi2 = 0;
  int n = 0;
};

Line FitLine(const std::vector<Point>& pts) {
  Line l;
  double sw = 0, sx = 0;
  for (const Point& p : pts) {
    const double w = 1 / (p.s * p.s);
    sw += w;
    sx += w * p.x;
  }
  if (pts.size() < 2 || sw <= 0) return l;
  l.xc = sx / sw;
  double sy = 0, sxx = 0, sxy = 0;
  for (const Point& p : pts) {
    const double w = 1 / (p.s * p.s), dx = p.x - l.xc;
    sy += w * p.y;
    sxx += w * dx * dx;
    sxy += w * dx * p.y;
  }
  if (sxx <= 0) return l;
  l.a = sy / sw;
  l.b = sxy / sxx;
  l.va = 1 / sw;
  l.vb = 1 / sxx;
  for (const Point& p : pts) {
    const double r = (p.y - l.a - l.b * (p.x - l.xc)) / p.s;
    l.chi2 += r * r;
  }
  l.n = int(pts.size());
  l.ok = true;
  return l;
}

}  // namespace

Crossing FitCrossing(const std::vector<BinSums>& bins, int lo, double window, double minN) {
  (void)lo;
  Crossing c;
  std::vector<Point> all;
  for (const BinSums& b : bins) {
    if (b.n < minN) continue;
    const double s = b.GainSe();
    if (!(s > 0) || !std::isfinite(s)) continue;
    all.push_back({b.MeanCount(), b.MeanGain(), s});
  }
  if (all.size() < 2) return c;
  const double xFirst = all.front().x, xLast = all.back().x;
  // The sign of the gain at every bin: no crossing when the bins agree beyond their errors.
  int above = 0, below = 0;
  for (const Point& p : all) {
    if (p.y > 2 * p.s) ++above;
    if (p.y < -2 * p.s) ++below;
  }
  Line line = FitLine(all);
  if (!line.ok) return c;
  double x = line.b != 0 ? line.xc - line.a / line.b : 0.5 * (xFirst + xLast);
  x = std::clamp(x, xFirst, xLast);
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<Point> near;
    double w = window;
    while (near.size() < 3 && w < 4 * window + 40) {
      near.clear();
      for (const Point& p : all)
        if (std::fabs(p.x - x) <= w) near.push_back(p);
      w *= 1.5;
    }
    const Line l = FitLine(near);
    if (!l.ok) break;
    line = l;
    if (l.b == 0) break;
    x = std::clamp(l.xc - l.a / l.b, xFirst - 1, xLast + 1);
  }
  c.points = line.n;
  c.slope = line.b;
  c.playAbove = line.b > 0;
  const double xs = line.b != 0 ? line.xc - line.a / line.b : INFINITY;
  const bool inRange = std::isfinite(xs) && xs >= xFirst && xs <= xLast;
  if (!inRange || (above == 0 && below > 0) || (below == 0 && above > 0)) {
    // The same play is better at every count of the range, unless the bins say both.
    if (above > 0 && below == 0) {
      c.status = Crossing::kNone;
      c.playAbove = true;
      return c;
    }
    if (below > 0 && above == 0) {
      c.status = Crossing::kNone;
      c.playAbove = false;
      return c;
    }
    if (!inRange) {
      c.status = Crossing::kNone;
      double mean = 0;
      for (const Point& p : all) mean += p.y;
      c.playAbove = mean > 0;
      return c;
    }
  }
  c.status = Crossing::kFound;
  c.index = xs;
  const double r = line.a / line.b;
  double var = (line.va + r * r * line.vb) / (line.b * line.b);
  const int dof = line.n - 2;
  if (dof > 0) var *= std::max(1.0, line.chi2 / dof);
  c.se = std::sqrt(var);
  return c;
}
