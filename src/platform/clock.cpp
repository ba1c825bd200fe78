/*
 * Breaks the system time down into local calendar fields, with LocalNow taking one reading for
 * each call.
 */
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

namespace {
std::tm LocalNow(long* microseconds) {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  if (microseconds != nullptr) *microseconds = tv.tv_usec;
  return tm;
}
}  // namespace

ClockTime GetTime() {
  long us = 0;
  std::tm tm = LocalNow(&us);
  // Dividing microseconds by 10000 gives hundredths from 0 to 99: 987654 becomes 98.
  return ClockTime{std::uint16_t(tm.tm_hour), std::uint16_t(tm.tm_min), std::uint16_t(tm.tm_sec), std::uint16_t(us / 10000)};
}

ClockDate GetDate() {
  std::tm tm = LocalNow(nullptr);
  return ClockDate{std::uint16_t(tm.tm_year + 1900), std::uint16_t(tm.tm_mon + 1), std::uint16_t(tm.tm_mday), std::uint16_t(tm.tm_wday)};
}
