// The sums of one count bin of one cell over the compositions that met it. A composition adds its
// hands' weights (the chance of the hand and up card there), their weighted gains, table-play values
// and counts, so that each bin's means are ratio estimates over independent compositions, with their
// standard errors.
#pragma once
#include <algorithm>
#include <cmath>

struct BinSums {
  double n = 0;                      // compositions
  double w = 0, g = 0, v = 0, x = 0;  // sums of W, G, V, X over them
  double ww = 0, gg = 0, gw = 0, vv = 0, vw = 0, xx = 0, xw = 0;
  double u = 0, uu = 0, uw = 0;       // the other play's value U = V - G

  void Add(double W, double G, double V, double X) {
    const double U = V - G;
    n += 1;
    w += W, g += G, v += V, x += X, u += U;
    ww += W * W, gg += G * G, gw += G * W, vv += V * V, vw += V * W, xx += X * X, xw += X * W;
    uu += U * U, uw += U * W;
  }
  void Merge(const BinSums& o) {
    n += o.n, w += o.w, g += o.g, v += o.v, x += o.x, u += o.u;
    ww += o.ww, gg += o.gg, gw += o.gw, vv += o.vv, vw += o.vw, xx += o.xx, xw += o.xw;
    uu += o.uu, uw += o.uw;
  }
  double MeanOther() const { return w > 0 ? u / w : 0; }
  double OtherSe() const { return RatioSe(u, uu, uw); }
  double MeanGain() const { return w > 0 ? g / w : 0; }
  double MeanValue() const { return w > 0 ? v / w : 0; }
  double MeanCount() const { return w > 0 ? x / w : 0; }
  // The standard error of a ratio mean sum(A) / sum(W) from the sums of A^2 and A W.
  double RatioSe(double a, double aa, double aw) const {
    if (n < 2 || w <= 0) return INFINITY;
    const double m = a / w;
    const double s = std::max(0.0, aa - 2 * m * aw + m * m * ww);
    return std::sqrt(s * n / (n - 1)) / w;
  }
  double GainSe() const { return RatioSe(g, gg, gw); }
  double ValueSe() const { return RatioSe(v, vv, vw); }
};
