#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build-fuzz, then runs each for the given seconds (default FUZZ_SECONDS, else 60) from its seed
# corpus fuzz/corpus/NAME. The targets run side by side, at most FUZZ_JOBS at once (default: the
# cores), so the stage takes about the given time when there are cores enough. Each target's new
# inputs collect in build-fuzz/corpus/TARGET, what it finds in build-fuzz/artifacts. Fails when any
# target crashes, hangs (10 s on one input), leaks or runs out of memory; prints each target's
# executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-${FUZZ_SECONDS:-60}}
build=${FUZZ_BUILD:-build-fuzz}
cores=$(nproc 2>/dev/null || echo 2)
jobs=${FUZZ_JOBS:-$cores}
build_jobs=${FUZZ_BUILD_JOBS:-$cores}
only=${FUZZ_TARGETS:-}  # blank-separated target names to run, e.g. "fuzz_resume"; all when empty

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DSIM_FUZZ=ON \
  -DSIM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$build_jobs" --target sim_fuzz
root=$(cd "$build" && pwd)
mkdir -p "$root/artifacts" "$root/corpus" "$root/logs"

# The seeds of a target: fuzz/corpus/NAME_VARIANT when there is one, else fuzz/corpus/NAME.
seeds_of() {
  local name=$1
  while [ -n "$name" ]; do
    [ -d "fuzz/corpus/$name" ] && { echo "$PWD/fuzz/corpus/$name"; return; }
    [[ $name == *_* ]] || break
    name=${name%_*}
  done
  echo ""
}

# One target for the given time; its log and exit status go to build-fuzz/logs.
fuzz_target() {
  local program=$1 target seeds work log status=0
  target=$(basename "$program")
  seeds=$(seeds_of "${target#fuzz_}")
  work="$root/corpus/$target"
  log="$root/logs/$target.log"
  mkdir -p "$work"
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=1 \
    -artifact_prefix="$root/artifacts/$target-" "$work" ${seeds:+"$seeds"} >"$log" 2>&1 || status=$?
  echo "$status" >"$root/logs/$target.status"
}

targets=()
for program in "$root"/bin/fuzz/fuzz_*; do
  target=$(basename "$program")
  if [ -n "$only" ] && [[ " $only " != *" $target "* ]]; then continue; fi
  targets+=("$target")
  rm -f "$root/logs/$target.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_target "$program" &
done
wait

failed=()
for target in "${targets[@]}"; do
  log="$root/logs/$target.log"
  status=$(cat "$root/logs/$target.status" 2>/dev/null || echo "none")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -E '^#[0-9]+' "$log" | grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' | tail -1)
  echo "$target: ${runs:-?} executions, ${coverage:-no coverage line}, status $status"
  if [ "$status" != 0 ]; then
    failed+=("$target")
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (logs in $root/logs, inputs in $root/artifacts)"
  exit 1
fi
echo "fuzzing: no crash, hang or leak"
