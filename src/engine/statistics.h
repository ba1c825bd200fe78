// Clearing the statistics counters and the results.
#pragma once

void ClearStatistics();
