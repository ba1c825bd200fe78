#!/usr/bin/env bash
# What common random numbers buy a sweep: the spread, over several seeds, of the difference of a
# figure between two points played with the same seed (as simulate sweep plays them) and with
# different seeds, beside the error the twins give for independent runs.
#   bench/common-random-numbers.sh BIN_DIR [SEEDS] [SHOES]
# Two pairs of points on hilo-1-12.settings: the bets 1-12 against 1-8 (the cards dealt do not
# change) and the cut card at 75 % against 80 % (the shuffles then draw differently).
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
seeds=${2:-8}
shoes=${3:-50000}
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {  # DIR SEED SETTING
  "$bin/simulate" --jobs 4 --shards 4 --seed "$2" --shoes "$shoes" --setting "$3" --reports "$work/$1" \
    "$examples/hilo-1-12.settings" "$examples/hilo.tbl" "$examples/COUNTS.DAT" >/dev/null 2>&1
}
for s in $(seq 1 "$seeds"); do
  run "ramp12-$s" $((s * 100)) "betsByCount=-90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12"
  run "ramp8-$s" $((s * 100)) "betsByCount=-90..1: 1, 2: 2, 3: 4, 4..90: 8"
  run "ramp8-other-$s" $((s * 100 + 7)) "betsByCount=-90..1: 1, 2: 2, 3: 4, 4..90: 8"
  run "cut75-$s" $((s * 100)) "penetration=75 %"
  run "cut80-$s" $((s * 100)) "penetration=80 %"
  run "cut80-other-$s" $((s * 100 + 7)) "penetration=80 %"
done
python3 - "$work" "$seeds" <<'PY'
import glob, json, statistics, sys
work, seeds = sys.argv[1], int(sys.argv[2])
def twin(name): return json.load(open(glob.glob(f"{work}/{name}/*.json")[0]))
def win(t): return t["performance"]["winPerRound"]
def win_se(t): return t["performance"]["diSe"] * t["performance"]["sdPerRound"] / 1000
for label, a, b in (("bets 1-12 - 1-8", "ramp12", "ramp8"), ("cut 80 % - 75 %", "cut80", "cut75")):
    same = [win(twin(f"{a}-{s}")) - win(twin(f"{b}-{s}")) for s in range(1, seeds + 1)]
    other = [win(twin(f"{a}-{s}" if a == "ramp12" else f"{a}-other-{s}")) -
             win(twin(f"{b}-other-{s}" if a == "ramp12" else f"{b}-{s}")) for s in range(1, seeds + 1)]
    formula = (win_se(twin(f"{a}-1")) ** 2 + win_se(twin(f"{b}-1")) ** 2) ** 0.5
    print(f"{label}: win per round differs by {statistics.mean(same):.5f}; SD over {seeds} seeds "
          f"{statistics.stdev(same):.5f} with the same seed, {statistics.stdev(other):.5f} with other seeds, "
          f"{formula:.5f} by the twins' errors")
PY
