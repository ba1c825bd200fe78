#!/usr/bin/env bash
# The figures of the sharded path, whole processes timed from outside, every pair side by side in
# this one run:
#   1. the plain run and the same run as one shard (--jobs 1 --shards 1) on one pinned core, for
#      heads-up basic strategy and Hi-Lo 1-12 (six decks S17 DAS, 75 %);
#   2. the plain run with its input from a terminal (a pseudo-terminal made by script) beside the
#      same run with its input from a file, and that run from a file inside script too, which
#      measures what script itself adds (its shell, and its waits of about 10 ms each at the end
#      of its input and after the program's end) so that the program's own cost of the terminal
#      is told apart from the harness's;
#   3. simulate --jobs N --shards N, each job playing the same shoes, against one job and against
#      the plain one-core rate of 1, beside the machine's own ceiling: N plain runs of the same
#      shoes at once, which no sharing of work can beat;
#   4. the job runner's and MPI's own costs: a run of one shoe a shard (start-up, staging, merge);
#   5. the merge of 1000 and 100,000 small states: time and peak memory.
# With BEFORE_BIN (a bin directory built from an earlier commit, as bench/run.sh makes), 1 and 2 are
# measured for it too, in the same turns.
#   bench/scaling.sh [BUILD_BIN_DIR] [SHOES_PER_JOB]
# Environment: BENCH_RUNS (runs of each, default 3), BENCH_SHARD_SHOES (shoes of the runs of 1 and
# 2, default 1000000: about 3 s, so that the fixed costs, stated in 4, weigh about 1 %), BENCH_JOB_SHOES
# (shoes a job in 3, default 1000000, or SHOES_PER_JOB), BENCH_MERGE_STATES (default "1000 100000"; a set needs about 131 KB a state of
# free disk and is left out when there is not twice that), BEFORE_BIN.
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
shoes=${2:-${BENCH_JOB_SHOES:-1000000}}
runs=${BENCH_RUNS:-3}
single=${BENCH_SHARD_SHOES:-1000000}
mergeSets=${BENCH_MERGE_STATES:-1000 100000}
before=${BEFORE_BIN:-}
root=$(cd "$(dirname "$0")/.." && pwd)
ex=$root/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for p in simulate simstd mksettings bench_simstd; do
  [ -x "$bin/$p" ] || { echo "$bin/$p is missing: build it first (make bench)" >&2; exit 1; }
done
if [ -n "$before" ]; then
  before=$(cd "$before" && pwd)
  for p in simulate simstd mksettings; do [ -x "$before/$p" ] || before=""; done
fi
cores=$(nproc 2>/dev/null || echo 1)
pin=()
if command -v taskset >/dev/null 2>&1; then
  cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')
  pin=(taskset -c "$cpu")
fi

now() { date +%s.%N; }
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# game NAME SHOES: the settings of the game with a shoe limit, and its ini file and tables.
game() {
  local name=$1 limit=$2 settings
  case $name in
    basic) settings=six-deck-s17-das.settings ini=basic-s17-das.ini tables=multideck.tbl ;;
    hilo) settings=hilo-1-12.settings ini=hilo-s17-das-ls.ini tables=hilo.tbl ;;
  esac
  grep -v '^maxShoes' "$ex/$settings" >"$work/$name.settings"
  echo "maxShoes = $limit" >>"$work/$name.settings"
}

# rate BIN GAME HOW [ARGS...]: rounds a second of one run, timed from outside; HOW is file (input
# from /dev/null), terminal (input and output on a pseudo-terminal) or harness (inside script as
# the terminal run, but input and output files).
rate() {
  local b=$1 name=$2 how=$3
  shift 3
  local reports
  reports=$(mktemp -d "$work/r.XXXXXX")
  game "$name" "$single"
  local cmd=("$b/simulate" --bin "$b" --build simstd --ini "$ex/$ini" --reports "$reports" "$@"
    "$work/$name.settings" "$ex/$tables" "$ex/COUNTS.DAT")
  local start end
  start=$(now)
  if [ "$how" = terminal ]; then
    script -qec "$(printf '%q ' "${pin[@]}" "${cmd[@]}")" /dev/null </dev/null >/dev/null 2>&1
  elif [ "$how" = harness ]; then
    script -qec "$(printf '%q ' "${pin[@]}" "${cmd[@]}") </dev/null >/dev/null 2>&1" /dev/null </dev/null >/dev/null 2>&1
  else
    "${pin[@]}" "${cmd[@]}" </dev/null >/dev/null 2>&1
  fi
  end=$(now)
  local report rounds
  report=$(ls "$reports"/* 2>/dev/null | grep -v '\.json$\|\.csv$' | head -n 1)
  rounds=$(tr -d '\r' <"$report" | sed -n 's/^Number of rounds played: *//p')
  rm -rf "$reports"
  awk -v r="$rounds" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f\n", r / (b - a) }'
}

# 1 and 2: the runs in turns, runs times; the median of each and of the pairs' ratios.
kinds="plain shard terminal"
builds="now"
[ -n "$before" ] && builds="now before"
for ((r = 1; r <= runs; r++)); do
  for g in basic hilo; do
    for w in $builds; do
      b=$bin
      [ "$w" = before ] && b=$before
      rate "$b" "$g" file >>"$work/$w.$g.plain"
      rate "$b" "$g" file --jobs 1 --shards 1 >>"$work/$w.$g.shard"
      if command -v script >/dev/null 2>&1; then
        rate "$b" "$g" terminal >>"$work/$w.$g.terminal"
        rate "$b" "$g" harness >>"$work/$w.$g.harness"
      fi
    done
  done
done
ratio() {  # ratio A B: the median of the pairs' ratios A/B
  paste "$1" "$2" | awk '{ print $1 / $2 }' | median | awk '{ printf "%.3f", $1 }'
}
names=("basic" "heads-up basic strategy" "hilo" "Hi-Lo 1-12 heads-up")
echo "Plain and one-shard runs on one core${pin:+ (cpu $cpu)}: median rounds a second of $runs runs of $single shoes,"
echo "whole processes timed from outside, the runs taking turns:"
printf '  %-26s %-7s %12s %12s %8s %12s %8s\n' "game" "build" "plain" "one shard" "ratio" "terminal" "ratio"
for k in 0 2; do
  g=${names[$k]}
  label=${names[$((k + 1))]}
  for w in $builds; do
    plain=$(median <"$work/$w.$g.plain")
    shard=$(median <"$work/$w.$g.shard")
    term="-" termRatio="-"
    if [ -s "$work/$w.$g.terminal" ]; then
      term=$(median <"$work/$w.$g.terminal")
      termRatio=$(ratio "$work/$w.$g.terminal" "$work/$w.$g.plain")
    fi
    printf '  %-26s %-7s %12.0f %12.0f %8s %12s %8s\n' "$label" "$w" "$plain" "$shard" \
      "$(ratio "$work/$w.$g.shard" "$work/$w.$g.plain")" "$term" "$termRatio"
  done
done
echo "  (ratio: the one shard's or the terminal run's rate over the plain run's from a file; targets"
echo "   0.95 and 0.97 at least)"
if [ -s "$work/now.basic.harness" ]; then
  echo "The terminal run against the same run from a file inside script (what script adds itself, its"
  echo "shell and its two waits of about 10 ms, taken out): the median of the pairs' ratios of the rates"
  for k in 0 2; do
    for w in $builds; do
      printf '  %-26s %-7s file inside script over plain file %s, terminal over file inside script %s\n' \
        "${names[$((k + 1))]}" "$w" "$(ratio "$work/$w.${names[$k]}.harness" "$work/$w.${names[$k]}.plain")" \
        "$(ratio "$work/$w.${names[$k]}.terminal" "$work/$w.${names[$k]}.harness")"
    done
  done
fi
plainRate=$(median <"$work/now.basic.plain")

# 3: the scaling.
declare -A scale ceiling
list=""
for n in 1 2 4 8 "$cores"; do
  [ "$n" -le "$cores" ] || continue
  case " $list " in *" $n "*) continue ;; esac
  list="$list $n"
  game basic $((shoes * n))
  reports=$(mktemp -d "$work/r.XXXXXX")
  start=$(now)
  "$bin/simulate" --bin "$bin" --build simstd --ini "$ex/$ini" --reports "$reports" --jobs "$n" --shards "$n" \
    "$work/basic.settings" "$ex/$tables" "$ex/COUNTS.DAT" </dev/null >/dev/null 2>&1
  end=$(now)
  report=$(ls "$reports"/* | grep -v '\.json$\|\.csv$' | head -n 1)
  rounds=$(tr -d '\r' <"$report" | sed -n 's/^Number of rounds played: *//p')
  scale[$n]=$(awk -v r="$rounds" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", r / (b - a) }')
  rm -rf "$reports"
  # The machine's ceiling: n plain runs of the same shoes a job at once, their rounds over the time
  # of the last to end.
  game basic "$shoes"
  start=$(now)
  for ((k = 1; k <= n; k++)); do
    mkdir -p "$work/ceiling.$k"
    "$bin/simulate" --bin "$bin" --build simstd --ini "$ex/$ini" --reports "$work/ceiling.$k" \
      "$work/basic.settings" "$ex/$tables" "$ex/COUNTS.DAT" </dev/null >/dev/null 2>&1 &
  done
  wait
  end=$(now)
  rounds=0
  for ((k = 1; k <= n; k++)); do
    report=$(ls "$work/ceiling.$k"/* | grep -v '\.json$\|\.csv$' | head -n 1)
    rounds=$((rounds + $(tr -d '\r' <"$report" | sed -n 's/^Number of rounds played: *//p')))
    rm -rf "$work/ceiling.$k"
  done
  ceiling[$n]=$(awk -v r="$rounds" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", r / (b - a) }')
done
echo
echo "simulate --jobs N --shards N, heads-up basic strategy, $shoes shoes a job, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null):"
printf '  %-34s' "jobs (shards)"
for n in $list; do printf '%12s' "$n"; done
printf '\n  %-34s' "rounds per second"
for n in $list; do printf '%12s' "${scale[$n]}"; done
printf '\n  %-34s' "times the one-job rate"
for n in $list; do printf '%12s' "$(awk -v a="${scale[$n]}" -v b="${scale[1]}" 'BEGIN { printf "%.2f", a / b }')"; done
printf '\n  %-34s' "times the plain one-core rate"
for n in $list; do printf '%12s' "$(awk -v a="${scale[$n]}" -v b="$plainRate" 'BEGIN { printf "%.2f", a / b }')"; done
printf '\n  %-34s' "per job, against one job"
for n in $list; do printf '%12s' "$(awk -v a="${scale[$n]}" -v b="${scale[1]}" -v n="$n" 'BEGIN { printf "%.2f", a / b / n }')"; done
printf '\n  %-34s' "N plain runs at once (ceiling)"
for n in $list; do printf '%12s' "${ceiling[$n]}"; done
printf '\n  %-34s' "ceiling, times one plain run"
for n in $list; do printf '%12s' "$(awk -v a="${ceiling[$n]}" -v b="${ceiling[1]}" 'BEGIN { printf "%.2f", a / b }')"; done
printf '\n  %-34s' "simulate over the ceiling"
for n in $list; do printf '%12s' "$(awk -v a="${scale[$n]}" -v b="${ceiling[$n]}" 'BEGIN { printf "%.2f", a / b }')"; done
echo
awk -v a="${scale[$cores]}" -v b="${scale[1]}" -v p="$plainRate" -v n="$cores" -v c="${ceiling[$cores]}" -v c1="${ceiling[1]}" 'BEGIN {
  printf "  target at %d jobs: at least %.1f times the one-job rate: %.2f, %s; %.2f times the plain one-core rate\n",
         n, 0.9 * n, a / b, (a / b >= 0.9 * n) ? "met" : "missed", a / p
  printf "  the machine itself: %d plain runs at once make %.2f times one (%.2f a core); simulate reaches %.2f of that\n",
         n, c / c1, c / c1 / n, a / c }'

# 4: the fixed costs: every shard plays one shoe, so what remains is start-up, staging and merge.
echo
echo "Own costs of a run of $cores shards of one shoe each (start-up, staging, shards' start and merge):"
game basic "$cores"
reports=$(mktemp -d "$work/r.XXXXXX")
start=$(now)
"$bin/simulate" --bin "$bin" --build simstd --ini "$ex/$ini" --reports "$reports" --jobs "$cores" --shards "$cores" \
  "$work/basic.settings" "$ex/$tables" "$ex/COUNTS.DAT" </dev/null >/dev/null 2>&1
end=$(now)
runner=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
rm -rf "$reports"
share() { awk -v c="$1" 'BEGIN { printf "%.2f %% of a 5 s run, %.3f %% of a 5 min run", 100 * c / 5, 100 * c / 300 }'; }
echo "  job runner (--jobs $cores): $runner s, $(share "$runner")"
if command -v mpirun >/dev/null 2>&1 && [ -x "$bin/simulate-mpi" ]; then
  reports=$(mktemp -d "$work/r.XXXXXX")
  start=$(now)
  if mpirun --oversubscribe --allow-run-as-root -np "$cores" "$bin/simulate-mpi" --bin "$bin" --build simstd \
    --ini "$ex/$ini" --reports "$reports" --shards "$cores" "$work/basic.settings" "$ex/$tables" "$ex/COUNTS.DAT" \
    </dev/null >/dev/null 2>&1; then
    end=$(now)
    mpi=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    echo "  MPI ($cores ranks): $mpi s, $(share "$mpi")"
  else
    echo "  MPI: mpirun did not run simulate-mpi here"
  fi
  rm -rf "$reports"
fi

# 5: the merges, of copies of one small state (one shoe of a 1000-shard run) as shards 0 .. K-1.
echo
echo "Merge of small states (one shoe each), simstd --merge with a list of the states:"
game basic 1000
"$bin/simulate" --bin "$bin" --build simstd --ini "$ex/$ini" --shard 0/1000 --state "$work/one.state" \
  "$work/basic.settings" "$ex/$tables" "$ex/COUNTS.DAT" </dev/null >/dev/null 2>&1
size=$(stat -c %s "$work/one.state")
for k in $mergeSets; do
  free=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  if [ $((2 * k * size / 1024)) -gt "$free" ]; then
    echo "  $k states: left out, they need $((k * size / 1048576)) MB of disk and $((free / 1024)) MB are free"
    continue
  fi
  mkdir -p "$work/states" "$work/merged"
  "$bin/bench_simstd" clone-states "$work/one.state" "$k" "$work/states"
  ls "$work/states" | sed "s|^|$work/states/|" >"$work/states.list"
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "%e %M" -o "$work/time" "$bin/simstd" --merge "$work/merged" "@$work/states.list" >/dev/null 2>&1
    read -r seconds kb <"$work/time"
    printf '  %6d states of %d bytes: %6.2f s, peak resident memory %d MB\n' "$k" "$size" "$seconds" $((kb / 1024))
  else
    start=$(now)
    "$bin/simstd" --merge "$work/merged" "@$work/states.list" >/dev/null 2>&1
    end=$(now)
    printf '  %6d states: %.2f s\n' "$k" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
  fi
  rm -rf "$work/states" "$work/merged" "$work/states.list"
done
echo "  (targets: 100,000 states under 200 MB, the time linear in their number)"
