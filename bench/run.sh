#!/usr/bin/env bash
# Runs the benchmark of each program and prints the figures side by side: rounds per second (the
# median of several runs, the programs taking turns), the peak memory, instructions per round counted
# by callgrind (when valgrind is installed), each program's figures beside those recorded before the
# count tables (bench/before.txt), and the signature of the fixed seeded runs.
#   bench/run.sh [BIN_DIR]
# Environment: BENCH_RUNS (runs per program, default 3), BENCH_SHOES (shoes per scenario, default
# 200000), BENCH_CALLGRIND_SHOES (default 2000; 0 leaves callgrind out), BENCH_BEFORE (a directory
# of bench_* programs built from an earlier state: measured in the same turns, as a "before" table).
set -euo pipefail
bin=${1:-build/bin}
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-3}
shoes=${BENCH_SHOES:-200000}
cgshoes=${BENCH_CALLGRIND_SHOES:-2000}
before=${BENCH_BEFORE:-}
programs="simstd simstdr simcov simcovr"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for v in $programs; do
  if [ ! -x "$bin/bench_$v" ]; then
    echo "bench_$v is missing: build the benchmark first (make bench)" >&2
    exit 1
  fi
  if [ -n "$before" ] && [ ! -x "$before/bench_$v" ]; then
    echo "bench_$v is missing in $before" >&2
    exit 1
  fi
done

for ((r = 1; r <= runs; r++)); do
  for v in $programs; do
    "$bin/bench_$v" "$shoes" >"$out/now.$v.$r"
    if [ -n "$before" ]; then "$before/bench_$v" "$shoes" >"$out/before.$v.$r"; fi
  done
done

# The median over the runs of each line's figure: "scenario<TAB>median".
median() {
  local kind=$1 v=$2
  local lines
  lines=$(wc -l <"$out/$kind.$v.1")
  for ((i = 1; i <= lines; i++)); do
    local name
    name=$(sed -n "${i}p" "$out/$kind.$v.1" | cut -f1)
    sed -n "${i}p" "$out/$kind.$v".* | cut -f2 | sort -n |
      awk -v name="$name" '{ a[NR] = $1 } END { m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2;
                                               printf "%s\t%.0f\n", name, m }'
  done
}

table() {
  local kind=$1
  for v in $programs; do median "$kind" "$v" >"$out/$kind.$v.median"; done
  printf '%-40s %10s %10s %10s %10s\n' "scenario" $programs
  paste -d'|' "$out/$kind.simstd.median" "$out/$kind.simstdr.median" "$out/$kind.simcov.median" \
    "$out/$kind.simcovr.median" |
    awk -F'|' '{ split($1,a,"\t"); split($2,b,"\t"); split($3,c,"\t"); split($4,d,"\t");
                 f = (a[1] ~ /rounds/) ? 1e6 : 1; u = (f > 1) ? " M" : "";
                 name = a[1]; sub(/ \(rounds\/s\)/, "", name);
                 if (f > 1) printf "%-40s %10.2f %10.2f %10.2f %10.2f\n", name " (M rounds/s)", a[2]/f, b[2]/f, c[2]/f, d[2]/f;
                 else printf "%-40s %10d %10d %10d %10d\n", name, a[2], b[2], c[2], d[2] }'
}

echo "Rounds per second: median of $runs runs of $shoes shoes a scenario, one core, the programs in turn."
table now
if [ -n "$before" ]; then
  echo
  echo "Before (the programs of $before, measured in the same turns):"
  table before
fi

names=("Hi-Lo 1-12 heads-up" "basic strategy heads-up" "7 seats, 2 spots at +2")
if [ "$cgshoes" -gt 0 ] && command -v valgrind >/dev/null 2>&1; then
  echo
  echo "Instructions per round (callgrind, $cgshoes shoes a scenario, the round loop only):"
  printf '%-40s %10s %10s %10s %10s\n' "scenario" $programs
  for k in 1 2 3; do
    line=$(printf '%-40s' "${names[$((k - 1))]}")
    for v in $programs; do
      rounds=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='RunSimulation()' \
        "$bin/bench_$v" "$cgshoes" "$k" 2>"$out/cg.err" | cut -f2)
      ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/cg.err")
      awk -v ir="$ir" -v r="$rounds" 'BEGIN { printf "%.0f\n", ir / r }' >"$out/ir.$v.$k"
      line+=$(printf ' %10s' "$(cat "$out/ir.$v.$k")")
    done
    echo "$line"
  done
fi

# Before and after: the figures of bench/before.txt beside this run's, program by program.
compare() {
  local label=$1 section=$2 k=$3 suffix=$4
  echo "${names[$((k - 1))]}$suffix"
  local col=1
  for v in $programs; do
    col=$((col + 1))
    local now
    if [ "$section" = rounds ]; then
      now=$(sed -n "${k}p" "$out/now.$v.median" | awk -F'\t' '{ printf "%.2f", $2 / 1e6 }')
    else
      now=$(cat "$out/ir.$v.$k")
    fi
    # The figure of this scenario and program in before.txt's rounds or instructions section.
    local was
    was=$(awk -v name="${names[$((k - 1))]}" -v section="$section" -v col="$((col - 1))" '
      /^Instructions per round/ { in_ir = 1 }
      index($0, name) == 1 && (section == "rounds") == ($0 ~ /rounds\/s/) && (section == "rounds" || in_ir) {
        n = split($0, f, /[ \t]+/); print f[n - 4 + col]; exit }' "$here/before.txt")
    awk -v v="$v" -v was="$was" -v now="$now" -v label="$label" 'BEGIN {
      if (label == "x") printf "  %-8s %10s %10s   x%.2f\n", v, was, now, now / was;
      else printf "  %-8s %10s %10s   %+.0f %%\n", v, was, now, 100 * (now - was) / was }'
  done
}
echo
echo "Before and after (before: bench/before.txt; after: this run):"
printf '  %-8s %10s %10s\n' "" "before" "after"
for k in 1 2 3; do compare x rounds "$k" " (M rounds/s)"; done
if [ -f "$out/ir.simstd.1" ]; then
  for k in 1 2 3; do compare "%" instructions "$k" " (instructions per round)"; done
fi

echo
echo "Recorded before the count tables (bench/before.txt):"
cat "$here/before.txt"
echo
# The signature of fixed seeded runs: unchanged unless a simulated figure changes.
"$here/signature.sh" "$bin"
echo
"$here/scaling.sh" "$bin"
