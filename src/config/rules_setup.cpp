#include "config/rules_setup.h"

void ConvertSettings() {}

void SetUpNewSimulation() {}

void SetHardDoubleTotals() {}

Single TensSameProb(Byte, const Range<Byte, 2, 11>&) { return 0; }
