#include "indexes/index_run.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "exact/dealer.h"
#include "indexes/count_conversion.h"
#include "indexes/deviation_gain.h"

namespace {

constexpr int kAce = 1;
constexpr int kBatch = 8;  // compositions a worker draws before it reports

// A composition of the shoe as a round begins, with the running count of the cards dealt.
struct Composition {
  Shoe shoe;
  int rc = 0;
};

Composition Draw(const IndexSettings& s, std::mt19937_64& rng) {
  Composition c;
  c.shoe = FullShoe(s.rules);
  c.rc = s.startCount;
  const int most = std::max(0, std::min(s.lastRoundStart, c.shoe.total - 20));
  const int depth = int(std::uniform_int_distribution<int>(0, most)(rng));
  for (int i = 0; i < depth; ++i) {
    int k = int(std::uniform_int_distribution<int>(0, c.shoe.total - 1)(rng));
    int r = 1;
    while (k >= c.shoe.count[r]) k -= c.shoe.count[r++];
    c.shoe.Remove(r);
    c.rc += s.values[r];
  }
  return c;
}

struct Cell {
  Deviation d;
  std::vector<HandOfCell> hands;
  std::vector<BinSums> bins;
  std::vector<char> wanted;  // bins still taking compositions
  Crossing crossing;
  bool done = false;
};

// What one composition adds to one cell: its hands' sums by bin.
struct Share {
  int bin;
  double w, g, v, x;
};

class Controller {
 public:
  Controller(const IndexSettings& s, const std::vector<Deviation>& cells, const BasicStrategy& basic,
             const IndexRunOptions& o)
      : s_(s), o_(o) {
    const int nb = s.maxCount - s.minCount + 1;
    // The exploring is shared out over the bins: a wide range of counts explores each bin less.
    exploreCap_ = std::max(30.0, o.exploreCap * 21.0 / nb);
    for (const Deviation& d : cells) {
      Cell c;
      c.d = d;
      c.hands = HandsOfCell(d, basic);
      c.bins.assign(size_t(nb), BinSums{});
      c.wanted.assign(size_t(nb), 1);
      cells_.push_back(std::move(c));
    }
  }

  std::vector<Cell>& Cells() { return cells_; }
  const IndexSettings& Settings() const { return s_; }

  // The bins each cell still takes, for a worker's next batch; false when the run is over.
  bool NextBatch(std::vector<std::vector<char>>& wanted, std::uint64_t& batch) {
    std::lock_guard<std::mutex> lock(m_);
    if (Over()) return false;
    wanted.resize(cells_.size());
    for (size_t i = 0; i < cells_.size(); ++i) wanted[i] = cells_[i].done ? std::vector<char>() : cells_[i].wanted;
    batch = nextBatch_++;
    compositions_ += kBatch;
    return true;
  }

  void Merge(const std::vector<std::vector<BinSums>>& sums, double valuations) {
    std::lock_guard<std::mutex> lock(m_);
    valuations_ += valuations;
    for (size_t i = 0; i < cells_.size(); ++i) {
      if (sums[i].empty()) continue;
      for (size_t b = 0; b < sums[i].size(); ++b) cells_[i].bins[b].Merge(sums[i][b]);
      Update(cells_[i]);
    }
    if (Over()) cv_.notify_all();
  }

  bool StopAsked() const { return o_.stop && o_.stop->load(); }

  bool Finished() {
    std::lock_guard<std::mutex> lock(m_);
    return Over();
  }

  bool Over() const {
    if (o_.stop && o_.stop->load()) return true;
    if (compositions_ >= o_.maxCompositions) return true;
    return std::all_of(cells_.begin(), cells_.end(), [](const Cell& c) { return c.done; });
  }

  double Done() {
    std::lock_guard<std::mutex> lock(m_);
    double sum = 0;
    for (const Cell& c : cells_) {
      double f = 0;
      if (c.done) f = 1;
      else if (c.crossing.status == Crossing::kFound && c.crossing.se > 0)
        f = std::min(0.99, std::pow(o_.targetSe / c.crossing.se, 2));
      sum += f;
    }
    const double byCells = cells_.empty() ? 1 : sum / double(cells_.size());
    return std::max(byCells, compositions_ / o_.maxCompositions);
  }

  void Wait(double seconds) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait_for(lock, std::chrono::duration<double>(seconds));
  }

  // Read once the workers have ended.
  double Compositions() const { return compositions_; }
  double Valuations() const { return valuations_; }

 private:
  // Explores every bin up to the cap; once a crossing is known, takes compositions only in the bins
  // about it, until its standard error is small enough.
  void Update(Cell& c) {
    double explored = 0;
    for (const BinSums& b : c.bins) explored += b.n;
    if (explored < 4 * exploreCap_) {
      c.done = compositions_ >= 200000;  // the range holds too few of this cell's hands to say
      return;
    }
    c.crossing = FitCrossing(c.bins, s_.minCount, o_.window);
    const double drawn = compositions_;
    if (c.crossing.status == Crossing::kFound) {
      bool enough = c.crossing.se <= o_.targetSe;
      for (size_t b = 0; b < c.bins.size(); ++b) {
        const double mid = c.bins[b].n > 0 ? c.bins[b].MeanCount() : double(s_.minCount + int(b));
        const bool near = std::fabs(mid - c.crossing.index) <= std::max(o_.window, c.crossing.halfWidth);
        c.wanted[b] = near || c.bins[b].n < exploreCap_;
      }
      // A crossing found on few bins is checked on more before it is taken.
      if (c.crossing.points < 3) enough = false;
      c.done = enough && drawn >= 5000;
    } else {
      for (size_t b = 0; b < c.bins.size(); ++b) c.wanted[b] = c.bins[b].n < exploreCap_;
      // Every bin explored as far as the drawing gives it: no crossing in range, or (when the bins
      // never give a fit) too little data to say.
      c.done = drawn >= 200000;
    }
  }

  const IndexSettings& s_;
  const IndexRunOptions& o_;
  std::vector<Cell> cells_;
  std::mutex m_;
  std::condition_variable cv_;
  std::uint64_t nextBatch_ = 0;
  double compositions_ = 0, valuations_ = 0;
  double exploreCap_ = 150;
};

// Values one composition for every cell that wants its bin.
double ValueComposition(const Composition& c, Controller& ctl, const DealerTable& dealer, const BasicStrategy& basic,
                        const std::vector<std::vector<char>>& wanted, std::vector<std::vector<BinSums>>& sums) {
  const IndexSettings& s = ctl.Settings();
  std::vector<Cell>& cells = ctl.Cells();
  Analyzer* analyzer = nullptr;
  std::unique_ptr<Analyzer> holder;
  double valued = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (wanted[i].empty()) continue;
    const Cell& cell = cells[i];
    Share shares[64];
    int n = 0;
    for (const HandOfCell& h : cell.hands) {
      Shoe left = c.shoe;
      if (left.count[h.c1] <= 0) continue;
      left.Remove(h.c1);
      if (left.count[h.c2] <= 0) continue;
      left.Remove(h.c2);
      if (left.count[cell.d.up] <= 0) continue;
      left.Remove(cell.d.up);
      const int rc = c.rc + s.values[h.c1] + s.values[h.c2] + s.values[cell.d.up];
      const CountAt at = CountOf(s, rc, left.total);
      if (at.bin < s.minCount || at.bin > s.maxCount) continue;
      if (!wanted[i][size_t(at.bin - s.minCount)]) continue;
      if (!analyzer) {
        holder = std::make_unique<Analyzer>(s.rules, dealer, c.shoe);
        holder->SetStrategy(basic);
        analyzer = holder.get();
      }
      const double w = analyzer->StartProb(h.c1, h.c2, cell.d.up);
      const PlayGain g = GainOf(*analyzer, cell.d, h, basic, s.rules);
      ++valued;
      int k = 0;
      while (k < n && shares[k].bin != at.bin) ++k;
      if (k == n) shares[n++] = {at.bin, 0, 0, 0, 0};
      shares[k].w += w;
      shares[k].g += w * g.gain;
      shares[k].v += w * g.tablePlay;
      shares[k].x += w * at.real;
    }
    for (int k = 0; k < n; ++k)
      sums[i][size_t(shares[k].bin - s.minCount)].Add(shares[k].w, shares[k].g, shares[k].v, shares[k].x);
  }
  return valued;
}

void Work(Controller& ctl, const DealerTable& dealer, const BasicStrategy& basic, std::uint64_t seed) {
  std::vector<std::vector<char>> wanted;
  std::vector<std::vector<BinSums>> sums(ctl.Cells().size());
  std::uint64_t batch = 0;
  const size_t nb = size_t(ctl.Settings().maxCount - ctl.Settings().minCount + 1);
  while (ctl.NextBatch(wanted, batch)) {
    std::seed_seq seq{std::uint32_t(seed), std::uint32_t(seed >> 32), std::uint32_t(batch), std::uint32_t(batch >> 32)};
    std::mt19937_64 rng(seq);
    for (size_t i = 0; i < sums.size(); ++i) sums[i].assign(wanted[i].empty() ? 0 : nb, BinSums{});
    double valued = 0;
    for (int k = 0; k < kBatch && !ctl.StopAsked(); ++k) {
      const Composition c = Draw(ctl.Settings(), rng);
      valued += ValueComposition(c, ctl, dealer, basic, wanted, sums);
    }
    ctl.Merge(sums, valued);
  }
}

double MidOfBin(const IndexResult& r, const IndexSettings& s, int k) {
  const BinSums& b = r.bins[size_t(k - s.minCount)];
  if (b.n > 0) return b.MeanCount();
  // A bin without data: where its counts lie, as the conversion makes it.
  if (s.rounding || s.tcType == 0 || k == 0) return k;
  return k > 0 ? k + 0.5 : k - 0.5;
}

}  // namespace

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

int EntryFor(const IndexResult& r, const IndexSettings& s) {
  constexpr int kAlways = -99, kNever = 99;
  const Crossing& c = r.crossing;
  const bool reversed = r.cell.reversed;
  // Where the table's play is better: at every count, at none, above or below the crossing.
  bool everywhere = false, nowhere = false;
  if (c.status != Crossing::kFound) {
    const bool better = c.status == Crossing::kNone ? c.playAbove : r.cell.basicPlays;
    everywhere = better;
    nowhere = !better;
  }
  if (everywhere) return reversed ? kNever : kAlways;
  if (nowhere) return reversed ? kAlways : kNever;
  if (c.playAbove != !reversed) {
    // The cell compares the other way: it keeps the basic play.
    return (r.cell.basicPlays != reversed) ? kAlways : kNever;
  }
  if (!reversed) {
    for (int k = s.minCount; k <= s.maxCount; ++k)
      if (MidOfBin(r, s, k) >= c.index) return k;
    return kNever;
  }
  for (int k = s.maxCount; k >= s.minCount; --k)
    if (MidOfBin(r, s, k) <= c.index) return k;
  return kAlways;  // NEVER_R: no count of the range is low enough
}

IndexRun RunIndexes(const IndexSettings& s, const BasicStrategy& basic, const std::vector<Deviation>& cells,
                    const IndexRunOptions& o) {
  const auto start = std::chrono::steady_clock::now();
  const DealerTable dealer(s.rules.hitSoft17);
  Controller ctl(s, cells, basic, o);
  std::vector<std::thread> workers;
  const int jobs = std::max(1, o.jobs);
  for (int j = 0; j < jobs; ++j)
    workers.emplace_back(Work, std::ref(ctl), std::cref(dealer), std::cref(basic), o.seed);
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  while (!ctl.Finished()) {
    ctl.Wait(0.5);
    if (o.progress) o.progress(ctl.Done(), seconds());
  }
  for (std::thread& t : workers) t.join();
  IndexRun run;
  run.compositions = ctl.Compositions();
  run.valuations = ctl.Valuations();
  run.seconds = seconds();
  for (Cell& c : ctl.Cells()) {
    IndexResult r;
    r.cell = c.d;
    r.bins = c.bins;
    c.crossing = FitCrossing(c.bins, s.minCount, o.window);
    r.crossing = c.crossing;
    r.done = c.done;
    r.otherPlay = c.d.OtherPlay(basic, s.rules);
    r.basicPlay = c.d.basicPlays ? c.d.TablePlay() : r.otherPlay;
    r.expressible = r.crossing.status != Crossing::kFound || r.crossing.playAbove != r.cell.reversed;
    r.entry = EntryFor(r, s);
    if (!c.done) run.stopped = true;
    run.results.push_back(std::move(r));
  }
  return run;
}

double ShareInRange(const IndexSettings& s, int draws, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  int in = 0;
  for (int i = 0; i < draws; ++i) {
    const Composition c = Draw(s, rng);
    const int bin = CountOf(s, c.rc, c.shoe.total).bin;
    if (bin >= s.minCount && bin <= s.maxCount) ++in;
  }
  return draws > 0 ? double(in) / draws : 0;
}
