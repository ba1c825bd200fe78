// The cores this process may use, for --jobs 0.
#pragma once

// The cores this process may run on: its affinity mask, bounded by the cgroup's cpu.max quota where
// one is set; at least 1.
int UsableCores();
