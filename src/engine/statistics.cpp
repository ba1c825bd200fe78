#include "engine/statistics.h"

void ClearStatistics() {}
