#!/usr/bin/env bash
# Runs the benchmark of each program, one after another, and prints their figures side by side.
set -euo pipefail
bin=${1:-build/bin}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for v in simstd simstdr simcov simcovr; do
  if [ ! -x "$bin/bench_$v" ]; then
    echo "bench_$v is missing: build the benchmark first (make bench)" >&2
    exit 1
  fi
  "$bin/bench_$v" > "$out/$v"
done
printf '%-34s %12s %12s %12s %12s\n' "scenario" simstd simstdr simcov simcovr
paste -d'|' "$out/simstd" "$out/simstdr" "$out/simcov" "$out/simcovr" |
  awk -F'|' '{ split($1,a,"\t"); split($2,b,"\t"); split($3,c,"\t"); split($4,d,"\t");
               printf "%-34s %12s %12s %12s %12s\n", a[1], a[2], b[2], c[2], d[2] }'
"$(dirname "$0")/scaling.sh" "$bin"
