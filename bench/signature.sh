#!/usr/bin/env bash
# The bench signature: a digest of the reports of a fixed set of short seeded runs of each program.
# Any change that alters a simulated figure changes it; the report's two time lines are left out.
# The sharded signature is the same of seeded runs as shards (the Philox generator, --shards 3 on
# two jobs), which a change of the sharded path alone moves without moving the plain one.
#   bench/signature.sh BIN_DIR          prints "signature <digest>"
#   bench/signature.sh BIN_DIR --each   also prints the digest of every run, to find the one that moved
#   bench/signature.sh BIN_DIR --check  fails unless the signature is the one recorded in
#                                       bench/signature.recorded and the sharded one in
#                                       bench/signature-sharded.recorded (a commit that changes
#                                       figures updates that file and says why)
set -euo pipefail
bin=${1:-build/bin}
each=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
sig=$here/signature
examples=$here/../examples
for p in simulate mksettings simstd simstdr simcov simcovr; do
  if [ ! -x "$bin/$p" ]; then
    echo "$p is missing in $bin: build the programs first (make bench)" >&2
    exit 1
  fi
done
bin=$(cd "$bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | settings | playing tables | ini file
scenarios="
basic-headsup|basic-headsup.settings|multideck.tbl|basic-s17-das.ini
hilo-headsup|hilo-headsup.settings|hilo.tbl|hilo-s17-das-ls.ini
hilo-full|hilo-full.settings|hilo.tbl|hilo-s17-das-ls.ini
cover|cover.settings|hilo.tbl|hilo-s17-das-ls.ini
backcount|backcount.settings|hilo.tbl|hilo-s17-das-ls.ini
aceside|aceside.settings|hilo.tbl|hilo-s17-das-ls.ini
aceside-units|aceside-units.settings|hilo.tbl|hilo-s17-das-ls.ini
halfdeck|halfdeck.settings|hilo.tbl|hilo-s17-das-ls.ini
ko-single|ko-single.settings|singledeck.tbl|single-h17.ini
"

# The report without its start and finish times, line ends made plain.
digest_report() {
  tr -d '\r' <"$1" | grep -v '^Simulation started  on \|^Simulation finished on ' | sha256sum | cut -c1-64
}

fail() {
  echo "signature: $1" >&2
  cat "$2" >&2
  exit 1
}

lines=$work/lines
: >"$lines"
for program in simstd simstdr simcov simcovr; do
  for scenario in $scenarios; do
    IFS='|' read -r name settings tables ini <<<"$scenario"
    dir=$work/$program-$name
    mkdir -p "$dir"
    if ! "$bin/simulate" --bin "$bin" --build "$program" --ini "$examples/$ini" --reports "$dir/rep" \
      "$sig/$settings" "$examples/$tables" "$sig/COUNTS.DAT" </dev/null >"$dir/log" 2>&1; then
      fail "$program $name did not end with a report" "$dir/log"
    fi
    report=$(ls "$dir"/rep/* 2>/dev/null | head -n 1)
    [ -n "$report" ] || fail "$program $name wrote no report" "$dir/log"
    echo "$program $name $(digest_report "$report")" >>"$lines"
  done
  # Postponed at the fourth shoe, then resumed: the resumed run must give the same report as one
  # run through (apart from its name), and the resumed report joins the signature.
  dir=$work/$program-resumed
  mkdir -p "$dir"
  # simulate ends a postponed run with status 0 or, where postponements have their own, 3.
  status=0
  printf 'xxxPY7\r' | "$bin/simulate" --bin "$bin" --build "$program" --ini "$examples/hilo-s17-das-ls.ini" \
    --reports "$dir/rep" --postpone "$dir/post" "$sig/hilo-headsup.settings" "$examples/hilo.tbl" \
    "$sig/COUNTS.DAT" >"$dir/log" 2>&1 || status=$?
  if { [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; } || [ ! -f "$dir/post/POSTPONE.007" ]; then
    fail "$program could not postpone (status $status)" "$dir/log"
  fi
  "$bin/simulate" --bin "$bin" --build "$program" --reports "$dir/rep" --postpone "$dir/post" \
    --resume 7 SIGHILO </dev/null >>"$dir/log" 2>&1 || fail "$program could not resume" "$dir/log"
  report=$(ls "$dir"/rep/* 2>/dev/null | head -n 1)
  [ -n "$report" ] || fail "$program resumed run wrote no report" "$dir/log"
  echo "$program hilo-resumed $(digest_report "$report")" >>"$lines"
done

sharded=$work/sharded
: >"$sharded"
for program in simstd simcov; do
  for scenario in $scenarios; do
    IFS='|' read -r name settings tables ini <<<"$scenario"
    case $name in basic-headsup | hilo-full | aceside) ;; *) continue ;; esac
    dir=$work/$program-$name-sharded
    mkdir -p "$dir"
    if ! "$bin/simulate" --bin "$bin" --build "$program" --ini "$examples/$ini" --reports "$dir/rep" --jobs 2 \
      --shards 3 "$sig/$settings" "$examples/$tables" "$sig/COUNTS.DAT" </dev/null >"$dir/log" 2>&1; then
      fail "$program $name as shards did not end with a report" "$dir/log"
    fi
    report=$(ls "$dir"/rep/* 2>/dev/null | grep -v '\.json$\|\.csv$' | head -n 1)
    [ -n "$report" ] || fail "$program $name as shards wrote no report" "$dir/log"
    echo "$program $name-sharded $(digest_report "$report")" >>"$sharded"
  done
done

if [ "$each" = "--each" ]; then
  awk '{ printf "  %-8s %-14s %s\n", $1, $2, substr($3, 1, 16) }' "$lines" "$sharded"
fi
signature=$(sha256sum <"$lines" | cut -c1-16)
shardedSignature=$(sha256sum <"$sharded" | cut -c1-16)
echo "signature $signature"
echo "sharded signature $shardedSignature"
if [ "$each" = "--check" ]; then
  recorded=$(tr -d ' \n' <"$here/signature.recorded")
  if [ "$signature" != "$recorded" ]; then
    echo "signature: $signature differs from the recorded $recorded (bench/signature.recorded):" \
      "a simulated figure changed; run bench/signature.sh BIN_DIR --each to see which run moved" >&2
    exit 1
  fi
  recorded=$(tr -d ' \n' <"$here/signature-sharded.recorded")
  if [ "$shardedSignature" != "$recorded" ]; then
    echo "signature: the sharded $shardedSignature differs from the recorded $recorded" \
      "(bench/signature-sharded.recorded): a figure of the sharded runs changed" >&2
    exit 1
  fi
  echo "signature: the recorded ones"
fi
