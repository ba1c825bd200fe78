// The system clock.
#pragma once
#include <cstdint>

struct ClockTime {
  std::uint16_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct ClockDate {
  std::uint16_t year = 0, month = 0, day = 0, dayOfWeek = 0;
};

// Each call reads the clock anew, so midnight can fall between the two.
ClockTime GetTime();
ClockDate GetDate();  // dayOfWeek 0 = Sunday
