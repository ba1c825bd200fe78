#include "indexes/crossing_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Point {
  double x, y, s;
};

// A weighted polynomial y = a + b (x - xc) + c (x - xc)^2 (c = 0 for a straight line), with the
// covariance of its coefficients.
struct Line {
  bool ok = false;
  double xc = 0;
  std::array<double, 3> k{};                  // a, b, c
  std::array<std::array<double, 3>, 3> cov{};  // of a, b, c
  double chi2 = 0;
  int n = 0, terms = 2;

  double At(double x) const {
    const double d = x - xc;
    return k[0] + k[1] * d + k[2] * d * d;
  }
  double Slope(double x) const { return k[1] + 2 * k[2] * (x - xc); }
  // The zero nearest the centre, or NaN.
  double Zero() const {
    if (terms == 2 || std::fabs(k[2]) < 1e-15) return k[1] != 0 ? xc - k[0] / k[1] : NAN;
    const double disc = k[1] * k[1] - 4 * k[2] * k[0];
    if (disc < 0) return NAN;
    const double q = -0.5 * (k[1] + std::copysign(std::sqrt(disc), k[1]));
    const double r1 = q / k[2], r2 = q != 0 ? k[0] / q : NAN;
    const double r = std::isnan(r2) || std::fabs(r1) < std::fabs(r2) ? r1 : r2;
    return xc + r;
  }
  // The delta-method variance of the zero x0.
  double ZeroVariance(double x0) const {
    const double d = x0 - xc;
    const std::array<double, 3> g{1, d, d * d};
    double v = 0;
    for (int i = 0; i < terms; ++i)
      for (int j = 0; j < terms; ++j) v += g[size_t(i)] * cov[size_t(i)][size_t(j)] * g[size_t(j)];
    const double s = Slope(x0);
    return v / (s * s);
  }
};

// Inverts a symmetric positive matrix of size n (2 or 3); false when it is singular.
bool Invert(std::array<std::array<double, 3>, 3>& m, int n) {
  std::array<std::array<double, 6>, 3> a{};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[size_t(i)][size_t(j)] = m[size_t(i)][size_t(j)];
    a[size_t(i)][size_t(n + i)] = 1;
  }
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r)
      if (std::fabs(a[size_t(r)][size_t(c)]) > std::fabs(a[size_t(p)][size_t(c)])) p = r;
    if (std::fabs(a[size_t(p)][size_t(c)]) < 1e-300) return false;
    std::swap(a[size_t(p)], a[size_t(c)]);
    const double d = a[size_t(c)][size_t(c)];
    for (int j = 0; j < 2 * n; ++j) a[size_t(c)][size_t(j)] /= d;
    for (int r = 0; r < n; ++r) {
      if (r == c) continue;
      const double f = a[size_t(r)][size_t(c)];
      for (int j = 0; j < 2 * n; ++j) a[size_t(r)][size_t(j)] -= f * a[size_t(c)][size_t(j)];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[size_t(i)][size_t(j)] = a[size_t(i)][size_t(n + j)];
  return true;
}

// A straight line through two points or more; a parabola through five or more, which follows a
// gain that bends within the window instead of taking the bend into the index.
Line FitLine(const std::vector<Point>& pts, bool straight = false) {
  Line l;
  double sw = 0, sx = 0;
  for (const Point& p : pts) {
    const double w = 1 / (p.s * p.s);
    sw += w;
    sx += w * p.x;
  }
  if (pts.size() < 2 || sw <= 0) return l;
  l.xc = sx / sw;
  l.terms = !straight && pts.size() >= 5 ? 3 : 2;
  std::array<std::array<double, 3>, 3> m{};
  std::array<double, 3> rhs{};
  for (const Point& p : pts) {
    const double w = 1 / (p.s * p.s), d = p.x - l.xc;
    const std::array<double, 3> f{1, d, d * d};
    for (int i = 0; i < l.terms; ++i) {
      rhs[size_t(i)] += w * f[size_t(i)] * p.y;
      for (int j = 0; j < l.terms; ++j) m[size_t(i)][size_t(j)] += w * f[size_t(i)] * f[size_t(j)];
    }
  }
  if (!Invert(m, l.terms)) return l;
  l.cov = m;
  for (int i = 0; i < l.terms; ++i)
    for (int j = 0; j < l.terms; ++j) l.k[size_t(i)] += m[size_t(i)][size_t(j)] * rhs[size_t(j)];
  for (const Point& p : pts) {
    const double r = (p.y - l.At(p.x)) / p.s;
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
  // The first estimate: a straight line through every bin, or where the bins' signs change when
  // that line's zero lies outside them.
  Line line = FitLine(all, true);
  if (!line.ok) return c;
  double x = line.Zero();
  if (std::isnan(x) || x < xFirst || x > xLast) {
    x = 0.5 * (xFirst + xLast);
    const Point* last = nullptr;
    for (const Point& p : all) {
      if (std::fabs(p.y) <= 2 * p.s) continue;
      if (last && (last->y > 0) != (p.y > 0)) {
        x = 0.5 * (last->x + p.x);
        break;
      }
      last = &p;
    }
  }
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<Point> near;
    double w = window;
    // At least seven bins, as far out as it takes: a count of finer steps than Hi-Lo's, or the
    // running count of an unbalanced system, spreads the same change of the gain over more bins.
    while (near.size() < std::min<size_t>(7, all.size()) && w < 4 * window + 200) {
      near.clear();
      for (const Point& p : all)
        if (std::fabs(p.x - x) <= w) near.push_back(p);
      w *= 1.5;
    }
    const Line l = FitLine(near);
    if (!l.ok) break;
    line = l;
    c.halfWidth = w / 1.5;
    const double z = l.Zero();
    if (std::isnan(z)) break;
    const double next = std::clamp(z, xFirst - 1, xLast + 1);
    if (std::fabs(next - x) < 1e-9) break;
    x = next;
  }
  c.points = line.n;
  const double xs = line.Zero();
  c.slope = std::isnan(xs) ? line.Slope(line.xc) : line.Slope(xs);
  c.playAbove = c.slope > 0;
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
  double var = line.ZeroVariance(xs);
  const int dof = line.n - line.terms;
  if (dof > 0) var *= std::max(1.0, line.chi2 / dof);
  c.se = std::sqrt(var);
  return c;
}
