#!/usr/bin/env bash
# Runs one simulation as K shards with GNU parallel, each shard a separate simulate process
# (on this machine here; with parallel's --sshlogin the same command spreads them over
# machines), then merges the K state files into one report:
#   examples/parallel-shards.sh BUILD_BIN_DIR [K] [STATE_DIR]
# The report goes to ./reports; the states stay in STATE_DIR (default ./states) so that a shard
# that failed can be run again alone before the merge. For a given seed and K the report is the
# one of simulate --jobs N --shards K.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_BIN_DIR [K] [STATE_DIR]" >&2
  exit 2
fi
bin=$1
shards=${2:-4}
states=${3:-states}
here=$(cd "$(dirname "$0")" && pwd)
settings=${SHARD_SETTINGS:-$here/six-deck-s17-das.settings}
mkdir -p "$states"

# One job per core; a shard that fails stops the others at once (--halt now,fail=1).
parallel --will-cite --halt now,fail=1 --jobs 0 \
  "$bin/simulate" --build simstd --ini "$here/basic-s17-das.ini" \
  --shard "{}/$shards" --state "$states/shard-{}.state" \
  "$settings" "$here/multideck.tbl" "$here/COUNTS.DAT" '</dev/null' '>' "$states/shard-{}.log" \
  ::: $(seq 0 $((shards - 1)))

"$bin/simulate" merge --reports reports "$states"/shard-*.state
