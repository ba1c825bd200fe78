#!/usr/bin/env bash
# Times the analyser on six decks S17 DAS with splits to four hands and checks its targets:
# strategy, edge and dealer table under 2 s, effects of removal under 20 s, an infinite deck under
# 0.1 s, memory under 500 MB.
set -euo pipefail
bin=${1:-build/bin}
here=$(cd "$(dirname "$0")" && pwd)
settings="$here/../examples/six-deck-s17-das.settings"
if [ ! -x "$bin/analyze" ]; then
  echo "analyze is missing: build it first (cmake --build build --target analyze)" >&2
  exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
# name, target seconds, arguments
measure() {
  local name=$1 target=$2
  shift 2
  local seconds kb
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f '%e %M' -o "$out/time" "$bin/analyze" "$@" > "$out/stdout"
    read -r seconds kb < "$out/time"
  else
    local start end
    start=$(date +%s.%N)
    "$bin/analyze" "$@" > "$out/stdout"
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc)
    kb=0
  fi
  local verdict
  verdict=$(awk -v s="$seconds" -v t="$target" -v k="$kb" \
    'BEGIN { print (s <= t && k <= 500 * 1024) ? "ok" : "OVER" }')
  [ "$verdict" = ok ] || status=1
  printf '%-44s %8.2f s %8.1f MB   target %6s s  %s\n' "$name" "$seconds" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
    "$target" "$verdict"
}
measure "strategy, edge and dealer table (edge)" 2 edge "$settings"
measure "strategy and playing tables (strategy)" 2 strategy "$settings" --tables "$out/basic.tbl"
measure "effects of removal, ten ranks (eor)" 20 eor "$settings"
measure "infinite deck (edge --infinite)" 0.1 edge "$settings" --infinite
exit $status
