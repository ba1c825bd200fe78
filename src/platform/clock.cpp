/*
 * Reads the local time and date from the system and packs their fields into ClockTime and
 * ClockDate.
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
  // Microseconds become hundredths of a second: 987654 gives 98.
  return ClockTime{Word(tm.tm_hour), Word(tm.tm_min), Word(tm.tm_sec), Word(us / 10000)};
}

ClockDate GetDate() {
  std::tm tm = LocalNow(nullptr);
  // tm counts years from 1900 and months from 0.
  return ClockDate{Word(tm.tm_year + 1900), Word(tm.tm_mon + 1), Word(tm.tm_mday), Word(tm.tm_wday)};
}
