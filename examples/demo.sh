#!/usr/bin/env bash
# Runs a short Hi-Lo simulation from the bundled examples with simulate and prints the main
# statistics of its report. Called by `make demo` with the directory of the built programs:
#   examples/demo.sh BUILD_BIN_DIR
# The report is kept in ./reports.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_BIN_DIR" >&2
  exit 2
fi
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT

echo "Hi-Lo, six decks, dealer stands on soft 17, double after splitting, late surrender,"
echo "cut card at 75 %, bets of 1 to 12 units, leaving the shoe below a true count of -1:"
echo "50,000 shoes with simstd ..."
echo

# No keyboard: the engine's screens and key waits pass by without stopping.
status=0
# The playing tables' H17, DAS and SURRENDER follow from the settings' rules.
"$bin/simulate" --build simstd \
  "$here/demo.settings" "$here/hilo.tbl" "$here/COUNTS.DAT" </dev/null >"$log" 2>&1 || status=$?
report=$(sed -n 's/^simulate: report written to //p' "$log" | tail -n 1)
if [ "$status" -ne 0 ] || [ -z "$report" ] || [ ! -f "$report" ]; then
  cat "$log"
  echo "demo: the simulation did not end with a report (status $status)" >&2
  exit 1
fi

tr -d '\r' <"$report" | sed -n '/^MAIN STATISTICS:/,/^Number of rounds played/p'
echo
echo "The whole report: $report"
# Files written beside the report (its JSON and count tables, plots), when the run made them.
for extra in "$report".*; do
  [ -f "$extra" ] || continue
  case "$extra" in
    *.json) echo "Its JSON:         $extra" ;;
    *.png | *.svg | *.pdf) echo "A plot:           $extra" ;;
    *) echo "Beside it:        $extra" ;;
  esac
done
