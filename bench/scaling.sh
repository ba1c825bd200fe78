#!/usr/bin/env bash
# The scaling table: rounds per second of simulate --jobs N --shards N on heads-up basic strategy
# (six decks, S17, DAS, cut card at 75 %), each job playing the same number of shoes, for N = 1,
# 2, 4, 8 and every core, side by side; then the time of merging 1000 shard states.
#   bench/scaling.sh [BUILD_BIN_DIR] [SHOES_PER_JOB]
set -euo pipefail
bin=${1:-build/bin}
shoes=${2:-400000}
root=$(cd "$(dirname "$0")/.." && pwd)
ex=$root/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for p in simulate simstd mksettings; do
  [ -x "$bin/$p" ] || { echo "$bin/$p is missing: build it first" >&2; exit 1; }
done
cores=$(nproc 2>/dev/null || echo 1)

settings() {  # the example game with a shoe limit
  grep -v '^maxShoes' "$ex/six-deck-s17-das.settings" > "$work/game.settings"
  echo "maxShoes = $1" >> "$work/game.settings"
}

now() { date +%s.%N; }

declare -A rate
list=""
for n in 1 2 4 8 "$cores"; do
  [ "$n" -le "$cores" ] || continue
  case " $list " in *" $n "*) continue ;; esac
  list="$list $n"
  settings $((shoes * n))
  start=$(now)
  "$bin/simulate" --build simstd --ini "$ex/basic-s17-das.ini" --reports "$work/r$n" --jobs "$n" --shards "$n" \
    "$work/game.settings" "$ex/multideck.tbl" "$ex/COUNTS.DAT" </dev/null >/dev/null 2>&1
  end=$(now)
  report=$(ls "$work/r$n"/* | head -n 1)
  rounds=$(tr -d '\r' < "$report" | sed -n 's/^Number of rounds played: *//p')
  rate[$n]=$(awk -v r="$rounds" -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", r / (b - a) }')
done

printf '%-28s' "jobs (shards)"
for n in $list; do printf '%14s' "$n"; done
printf '\n%-28s' "rounds per second"
for n in $list; do printf '%14s' "${rate[$n]}"; done
printf '\n%-28s' "times the one-job rate"
for n in $list; do printf '%14s' "$(awk -v a="${rate[$n]}" -v b="${rate[1]}" 'BEGIN { printf "%.2f", a / b }')"; done
printf '\n%-28s' "per job"
for n in $list; do printf '%14s' "$(awk -v a="${rate[$n]}" -v b="${rate[1]}" -v n="$n" 'BEGIN { printf "%.2f", a / b / n }')"; done
echo
awk -v a="${rate[$cores]}" -v b="${rate[1]}" -v n="$cores" 'BEGIN {
  printf "target at %d cores: at least %.1f times the one-job rate: %.2f, %s\n", n, 0.8 * n, a / b,
         (a / b >= 0.8 * n) ? "met" : "missed" }'

# 1000 states of a 1000-shard run of one shoe each, then their merge alone.
if command -v parallel >/dev/null 2>&1; then
  settings 1000
  mkdir -p "$work/states"
  seq 0 999 | parallel --will-cite --jobs 0 "$bin/simulate" --build simstd --ini "$ex/basic-s17-das.ini" \
    --shard '{}/1000' --state "$work/states/{}.state" "$work/game.settings" "$ex/multideck.tbl" "$ex/COUNTS.DAT" \
    '</dev/null >/dev/null 2>&1'
  start=$(now)
  "$bin/simulate" merge --bin "$bin" --reports "$work/merged" "$work/states"/*.state >/dev/null
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "merge of 1000 states: %.2f s (target: under 1 s)\n", b - a }'
fi
