#!/bin/sh
# Makes the bundled index tables: every counting system of COUNTS.DAT on six decks, the dealer
# standing on (s17) or hitting (h17) soft 17, doubling after splits, 75 % penetration. Each file
# names in its first lines the command that made it. Run from the top of the source tree after
# `make build`:   sh examples/index-tables.sh [SYSTEM ...]
set -e
analyze=${ANALYZE:-build/bin/analyze}
jobs=${JOBS:-0}
systems=${*:-"HILO KO HIOPT1 HIOPT2 OMEGA2 ZEN HALVES RPC APC RED7"}
# The count range the indexes are looked for in: wider for counts of higher levels, and for the
# running counts of the unbalanced systems, which start at -24 in six decks.
range() {
  case $1 in
    HILO|HIOPT1) echo "-10 10" ;;
    ZEN|HIOPT2|OMEGA2|RPC) echo "-20 20" ;;
    HALVES|APC) echo "-30 30" ;;
    KO) echo "-40 30" ;;
    RED7) echo "-60 40" ;;
  esac
}
for system in $systems; do
  set -- $(range "$system")
  for rules in s17 h17; do
    lower=$(echo "$system" | tr 'A-Z' 'a-z')
    "$analyze" indexes "examples/six-deck-$rules-das.settings" examples/COUNTS.DAT --system "$system" \
      --setting "minObs=$1" --setting "maxObs=$2" --jobs "$jobs" --quiet \
      --tables "examples/indexes-$lower-six-deck-$rules-das.tbl" > "examples/indexes-$lower-six-deck-$rules-das.txt"
  done
done
