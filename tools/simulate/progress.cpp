/*
 * Turns the key and value files of a run's shards into one line of text. ReadProgress parses one
 * file, SumProgress adds the shards up, scales for those without a file and derives the rate, time
 * left and advantage, and ProgressLine formats these figures and shortens them until they fit.
 * Nothing is kept between calls: the caller reads the files again and passes the elapsed seconds
 * each time.
 */
#include "progress.h"

#include <cmath>
#include <cstdio>
#include <fstream>

ShardProgress ReadProgress(const std::string& path) {
  ShardProgress p;
  std::ifstream in(path);
  std::string key;
  double value = 0;
  // An unknown key is skipped with its number. A value that is not a number ends the reading, and
  // the fields read before it stay.
  while (in >> key >> value) {
    p.known = true;
    if (key == "rounds") p.rounds = value;
    else if (key == "shoes") p.shoes = value;
    else if (key == "maxShoes") p.maxShoes = value;
    else if (key == "stake") p.stake = value;
    else if (key == "net") p.net = value;
    else if (key == "variance") p.variance = value;
    else if (key == "startRounds") p.startRounds = value;
    else if (key == "startShoes") p.startShoes = value;
  }
  return p;
}

namespace {

std::string Grouped(double value) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.0f", value);
  std::string text = digits, out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A comma goes in where a multiple of three digits is left: 1234567 gives 1,234,567. The value
    // must not be negative, as a minus sign would count as a digit.
    if (i > 0 && (text.size() - i) % 3 == 0) out += ',';
    out += text[i];
  }
  return out;
}

std::string Duration(double seconds) {
  // Rounded to whole seconds before it is split: 3725.6 becomes 3726 and prints as 1:02:06.
  const long s = long(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// A count in millions with one decimal ("1,234.6 M"), for a line that must stay short.
std::string Millions(double value) {
  // Rounding to tenths comes before the split, so that a carry reaches the whole part: 1,999,960
  // gives 20 tenths and prints as 2.0 M.
  const double tenths = std::floor(value / 1e5 + 0.5);
  const double whole = std::floor(tenths / 10);
  return Grouped(whole) + "." + std::to_string(int(tenths - 10 * whole)) + " M";
}

}  // namespace

ProgressTotals SumProgress(const std::vector<ShardProgress>& shards, std::size_t count, double seconds) {
  ProgressTotals t;
  double knownShares = 0, stake = 0, net = 0, variance = 0, startRounds = 0, startShoes = 0;
  std::size_t known = 0;
  for (const ShardProgress& p : shards) {
    if (!p.known) continue;
    ++known;
    t.rounds += p.rounds;
    t.shoes += p.shoes;
    knownShares += p.maxShoes;
    stake += p.stake;
    net += p.net;
    variance += p.variance;
    startRounds += p.startRounds;
    startShoes += p.startShoes;
  }
  // With 2 of 4 shards known at 1000 shoes each, 2000 * 4 / 2 gives 4000 for the run.
  const double totalShoes = known > 0 ? knownShares * double(count) / double(known) : 0;
  t.seconds = seconds;
  t.limited = totalShoes > 0 && totalShoes < 2147483647.0 - double(count);
  if (t.limited) {
    t.maxShoes = totalShoes;
    t.share = std::fmin(t.shoes / totalShoes, 1.0);
  }
  t.rate = seconds > 0 ? std::fmax(t.rounds - startRounds, 0.0) / seconds : 0;
  // Of 1000 shoes, 400 from earlier sessions and 600 played by now give 0.2 here. After 50 seconds
  // the 0.4 still open takes 50 * 0.4 / 0.2 = 100 seconds more.
  const double playedShare = t.limited ? (t.shoes - startShoes) / totalShoes : 0;
  t.timeLeftKnown = t.limited && playedShare > 0;
  if (t.timeLeftKnown) t.timeLeft = seconds * (1 - t.share) / playedShare;
  t.advantageKnown = stake > 0;
  if (t.advantageKnown) {
    t.advantage = 100 * net / stake;
    // The variances were summed over the shards, so the root is taken once, of the sum.
    t.se = 100 * std::sqrt(variance) / stake;
  }
  return t;
}

std::string ProgressLine(const std::vector<ShardProgress>& shards, std::size_t count, double seconds) {
  const ProgressTotals t = SumProgress(shards, count, seconds);
  const double rounds = t.rounds, rate = t.rate;
  char text[160];
  std::string shareText, leftText, advantageText;
  if (t.limited) {
    std::snprintf(text, sizeof text, " (%.1f%%)", 100 * t.share);
    shareText = text;
  }
  if (t.timeLeftKnown) leftText = ", " + Duration(t.timeLeft) + " left";
  if (t.advantageKnown) {
    std::snprintf(text, sizeof text, " %.3f%% (SE %.3f%%)", t.advantage, t.se);
    advantageText = text;
  }
  auto compose = [&](const std::string& roundsText, const std::string& rateText, const char* advantage) {
    return "rounds " + roundsText + shareText + ", " + rateText + leftText +
           (advantageText.empty() ? "" : std::string(", ") + advantage + advantageText);
  };
  // The line stays within 79 columns, so that an 80-column terminal never wraps it: shorter forms
  // in turn, then the line is cut.
  std::string line = compose(Grouped(rounds), Grouped(rate) + " rounds/s", "advantage");
  if (line.size() > kProgressWidth) line = compose(Grouped(rounds), Grouped(rate) + "/s", "advantage");
  if (line.size() > kProgressWidth) line = compose(Millions(rounds), Millions(rate) + "/s", "advantage");
  if (line.size() > kProgressWidth) line = compose(Millions(rounds), Millions(rate) + "/s", "adv.");
  if (line.size() > kProgressWidth) line.resize(kProgressWidth);
  return line;
}
