#!/usr/bin/env bash
# Times analyze indexes for Hi-Lo on six decks S17 DAS with late surrender, 75 % penetration, and
# checks its targets: the eighteen and the four (--plays i18 and --plays fab4) within 2 minutes
# together with every standard error at most 0.25 count, and the full set within 15 minutes.
#   bench/indexes.sh [BIN_DIR] [JOBS]     (JOBS default 15; FULL=0 leaves the full set out)
set -euo pipefail
bin=${1:-build/bin}
jobs=${2:-15}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$bin/analyze" ]; then
  echo "analyze is missing: build it first (cmake --build build --target analyze)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
sed -e 's/^systemName = .*/systemName = HILO/' -e 's/^ruleBits = .*/&, lateSurrender/' \
  "$here/../examples/six-deck-s17-das.settings" > "$out/game.settings"
status=0
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, --jobs $jobs"

# Runs one set; prints its seconds and its largest standard error.
run() {
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  "$bin/analyze" indexes "$out/game.settings" "$here/../examples/COUNTS.DAT" --jobs "$jobs" --json --quiet "$@" \
    > "$out/$name.json"
  end=$(date +%s.%N)
  python3 - "$out/$name.json" "$start" "$end" "$name" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))["indexes"]
ses = [e["se"] for e in d if e["se"] is not None]
print("%-5s %4d cells, %3d with an index, %6.1f s, largest standard error %.3f" %
      (sys.argv[4], len(d), len(ses), float(sys.argv[3]) - float(sys.argv[2]), max(ses) if ses else 0))
PY
}
t0=$(date +%s.%N)
run i18 --plays i18
run fab4 --plays fab4
t1=$(date +%s.%N)
both=$(echo "$t1 - $t0" | bc)
max=$(python3 -c "import json,sys; print(max(e['se'] for f in sys.argv[1:] for e in json.load(open(f))['indexes'] if e['se'] is not None))" "$out/i18.json" "$out/fab4.json")
echo "i18 and fab4 together: $both s (target 120 s), largest standard error $max (target 0.25)"
if (( $(echo "$both > 120" | bc) )) || (( $(echo "$max > 0.25" | bc) )); then status=1; fi
if [ "${FULL:-1}" != 0 ]; then
  t2=$(date +%s.%N)
  run full
  t3=$(date +%s.%N)
  full=$(echo "$t3 - $t2" | bc)
  echo "full set: $full s (target 900 s)"
  if (( $(echo "$full > 900" | bc) )); then status=1; fi
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
