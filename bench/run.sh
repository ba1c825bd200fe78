#!/usr/bin/env bash
# Runs the benchmark of each program and prints the figures side by side: rounds per second (the
# median of several runs, the programs taking turns), the peak memory, instructions per round counted
# by callgrind (when valgrind is installed), each beside the same figures of an earlier commit
# measured in the same turns, the signatures of the fixed seeded runs and the sharded path's figures
# (bench/scaling.sh).
#   bench/run.sh [BIN_DIR]
# Environment: BENCH_RUNS (runs per program, default 3), BENCH_SHOES (shoes per scenario, default
# 200000), BENCH_CALLGRIND_SHOES (default 2000; 0 leaves callgrind out), BENCH_BEFORE (a directory
# of the programs of an earlier build), else BENCH_BEFORE_REF (a commit, default bench/before.ref;
# "none" for no before figures), built once by bench/build-before.sh beside BIN_DIR and kept there.
set -euo pipefail
bin=${1:-build/bin}
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-3}
shoes=${BENCH_SHOES:-200000}
cgshoes=${BENCH_CALLGRIND_SHOES:-2000}
before=${BENCH_BEFORE:-}
ref=${BENCH_BEFORE_REF:-$(tr -d ' \n' <"$here/before.ref")}
[ -n "$before" ] && ref=""
if [ -z "$before" ] && [ "$ref" != none ]; then
  kept=$(cd "$bin/.." && pwd)/before-$ref
  if [ -x "$kept/build/bin/bench_simcovr" ] && [ -x "$kept/build/bin/simulate" ]; then
    before=$kept/build/bin
  elif command -v git >/dev/null 2>&1 && git -C "$here" cat-file -e "$ref^{commit}" 2>/dev/null; then
    echo "Building the programs of $ref for the before figures, once (in $kept)..."
    rm -rf "$kept"
    if before=$("$here/build-before.sh" "$ref" "$kept"); then :; else
      echo "the build of $ref failed (its log: $kept/build.log): no before figures" >&2
      before=""
    fi
  else
    echo "commit $ref is not in this repository: no before figures" >&2
  fi
fi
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
  echo "Before (the programs of ${ref:-$before}, measured in the same turns):"
  table before
fi

names=("Hi-Lo 1-12 heads-up" "basic strategy heads-up" "7 seats, 2 spots at +2")
# instructions KIND DIR: the callgrind table of the programs in DIR, files ir.KIND.PROGRAM.SCENARIO.
instructions() {
  local kind=$1 dir=$2
  printf '%-40s %10s %10s %10s %10s\n' "scenario" $programs
  for k in 1 2 3; do
    local line
    line=$(printf '%-40s' "${names[$((k - 1))]}")
    for v in $programs; do
      rounds=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" --toggle-collect='RunSimulation()' \
        "$dir/bench_$v" "$cgshoes" "$k" 2>"$out/cg.err" | cut -f2)
      ir=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$out/cg.err")
      awk -v ir="$ir" -v r="$rounds" 'BEGIN { printf "%.0f\n", ir / r }' >"$out/ir.$kind.$v.$k"
      line+=$(printf ' %10s' "$(cat "$out/ir.$kind.$v.$k")")
    done
    echo "$line"
  done
}
if [ "$cgshoes" -gt 0 ] && command -v valgrind >/dev/null 2>&1; then
  echo
  echo "Instructions per round (callgrind, $cgshoes shoes a scenario, the round loop only):"
  instructions now "$bin"
  if [ -n "$before" ]; then
    echo "Before (${ref:-$before}):"
    instructions before "$before"
  fi
fi

# Before and after, program by program, both measured in this run.
compare() {
  local label=$1 section=$2 k=$3 suffix=$4
  echo "${names[$((k - 1))]}$suffix"
  for v in $programs; do
    local now was
    if [ "$section" = rounds ]; then
      now=$(sed -n "${k}p" "$out/now.$v.median" | awk -F'\t' '{ printf "%.2f", $2 / 1e6 }')
      was=$(sed -n "${k}p" "$out/before.$v.median" | awk -F'\t' '{ printf "%.2f", $2 / 1e6 }')
    else
      now=$(cat "$out/ir.now.$v.$k")
      was=$(cat "$out/ir.before.$v.$k")
    fi
    awk -v v="$v" -v was="$was" -v now="$now" -v label="$label" 'BEGIN {
      if (label == "x") printf "  %-8s %10s %10s   x%.2f\n", v, was, now, now / was;
      else printf "  %-8s %10s %10s   %+.0f %%\n", v, was, now, 100 * (now - was) / was }'
  done
}
if [ -n "$before" ]; then
  echo
  echo "Before and after, both measured in this run (before: ${ref:-$before}; after: $bin):"
  printf '  %-8s %10s %10s\n' "" "before" "after"
  for k in 1 2 3; do compare x rounds "$k" " (M rounds/s)"; done
  if [ -f "$out/ir.before.simstd.1" ]; then
    for k in 1 2 3; do compare "%" instructions "$k" " (instructions per round)"; done
  fi
fi
echo
# The signature of fixed seeded runs: unchanged unless a simulated figure changes.
"$here/signature.sh" "$bin"
echo
BEFORE_BIN=$before "$here/scaling.sh" "$bin"
