/*
 * Counts the processors in the affinity mask and lowers that number to the cgroup's CPU quota when
 * one is set.
 */
#include "cores.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The cgroup (v2) quota of this process as a number of cores, rounded up; 0 when none is set.
int CgroupCores() {
  std::ifstream self("/proc/self/cgroup");
  std::string line, group;
  while (std::getline(self, line))
    if (line.rfind("0::", 0) == 0) group = line.substr(3);
  // The process's own group comes first; the root is tried only when cpu.max cannot be read there.
  for (const std::string& dir : {"/sys/fs/cgroup" + group, std::string("/sys/fs/cgroup")}) {
    std::ifstream in(dir + "/cpu.max");
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period)) continue;
    if (quota == "max" || period <= 0) return 0;
    const long long q = std::atoll(quota.c_str());
    // Rounds up: a quota of 150000 over a period of 100000 gives 2.
    return q > 0 ? int((q + period - 1) / period) : 0;
  }
  return 0;
}

}  // namespace

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  // Without a usable mask, the processors online are counted instead.
  if (cores < 1) cores = int(::sysconf(_SC_NPROCESSORS_ONLN));
  const int quota = CgroupCores();
  if (quota > 0 && quota < cores) cores = quota;
  return cores > 0 ? cores : 1;
}
