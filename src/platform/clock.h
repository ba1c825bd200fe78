// The system clock.
#pragma once
#include "run/sim_state.h"

ClockTime GetTime();
ClockDate GetDate();  // dayOfWeek 0 = Sunday
