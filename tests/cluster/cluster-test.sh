#!/usr/bin/env bash
# The cluster test: simulate-mpi across four test hosts on this one machine.
#
# Each host is a network namespace whose one interface (besides lo) is the end of a veth pair on a
# private subnet; the other ends are joined by a Linux bridge. mpirun runs on the first host and
# starts the ranks through netns-agent.sh (its ssh), one rank a host. MPI goes over TCP alone: the
# ob1 messaging layer with the tcp and self transports (no shared memory), the out-of-band channel
# on TCP, both on the bridge's subnet only. It checks that
#   1. the report of simulate-mpi over the four hosts, with its JSON and CSV twins, equals that of
#      simulate --jobs with the same shards and seed, byte for byte apart from the start and
#      finish times;
#   2. a rank killed outright in the middle of the run ends it with a non-zero status and no
#      report, and leaves no engine and no rank in any namespace and no working directory; and
#      the same when the engine of a rank is killed instead;
#   3. the shards missing from the run's --state-dir, rerun alone with --shard I/K --state and
#      merged with the states kept there, give the report and twins of 1.
#
#   tests/cluster/cluster-test.sh [BINDIR]        BINDIR: the built programs (default build/bin)
#
# Run it as root: network namespaces need root, and OpenMPI refuses to run as root unless told to
# (mpirun's --allow-run-as-root, and the OMPI_ALLOW_RUN_AS_ROOT variables below for the daemons on
# the other hosts). Where it cannot run (not root, no network namespaces, MPI not installed) it
# says "skipped: ..." and exits 0. The namespaces, the bridge and the temporary directory are named
# anew for each run and removed on every way out, failures and interruptions included. A failure
# exits 1 with a message that names the check.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
agent=$here/netns-agent.sh
bin=${1:-$here/../../build/bin}
shards=16
started=$(date +%s)

say() { echo "cluster test: $*"; }
skip() {
  echo "skipped: $*"
  exit 0
}
fail() {
  echo "cluster test FAILED: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the cluster test needs root (network namespaces, bridge)"
command -v ip >/dev/null 2>&1 || skip "ip is not installed (iproute2)"
command -v unshare >/dev/null 2>&1 || skip "unshare is not installed (util-linux)"
command -v mpirun >/dev/null 2>&1 || skip "MPI is not installed (openmpi-bin)"
bin=$(cd "$bin" 2>/dev/null && pwd) || fail "the directory of the programs ${1:-build/bin} does not exist"
[ -x "$bin/simulate-mpi" ] || skip "simulate-mpi was not built in $bin (CMake found no MPI)"
for program in simulate mksettings simstd; do
  [ -x "$bin/$program" ] || fail "$bin/$program is missing: build the programs first"
done

# Names of this run alone, short enough for interface names (15 characters at most).
id=sc$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
hosts=("$id-h0" "$id-h1" "$id-h2" "$id-h3")
bridge=${id}br
# The hosts' addresses exist only inside their namespaces: no other network sees this subnet.
subnet=10.77.0
work=$(mktemp -d "${TMPDIR:-/tmp}/cluster-test.XXXXXX") || fail "cannot make a temporary directory"

# Every process still in a namespace of this run is one of its own: killed with the script's
# background runs, then the namespaces, the bridge (the veth pairs go with their namespaces) and
# the directory removed.
teardown() {
  local host pids
  pids=$(jobs -p)  # the script's own background runs: mpirun's timeout, reruns of shards
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
  for host in "${hosts[@]}"; do
    pids=$(ip netns pids "$host" 2>/dev/null)
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
    ip netns del "$host" 2>/dev/null
  done
  ip link del "$bridge" 2>/dev/null
  rm -rf "$work"
}
trap teardown EXIT
trap 'exit 1' INT TERM HUP

make_hosts() {
  local i host error
  error=$(ip netns add "${hosts[0]}" 2>&1) || skip "this machine does not allow network namespaces: $error"
  error=$(ip link add "$bridge" type bridge 2>&1) || skip "this machine does not allow a bridge: $error"
  ip link set "$bridge" up || fail "the bridge $bridge cannot be brought up"
  for i in 0 1 2 3; do
    host=${hosts[$i]}
    [ "$i" -eq 0 ] || ip netns add "$host" || fail "the namespace $host cannot be made"
    error=$(ip link add "${id}v$i" type veth peer name eth0 netns "$host" 2>&1) ||
      skip "this machine does not allow veth pairs: $error"
    ip link set "${id}v$i" master "$bridge" up &&
      ip -n "$host" addr add "$subnet.$((11 + i))/24" dev eth0 &&
      ip -n "$host" link set eth0 up &&
      ip -n "$host" link set lo up || fail "the interface of $host cannot be set up"
  done
  for host in "${hosts[@]}"; do echo "$host slots=1"; done >"$work/hosts"
  # ip netns exec remounts /sys and unshare makes a UTS namespace: a container may refuse either.
  error=$("$agent" "${hosts[1]}" true 2>&1) || skip "this machine does not allow entering a network namespace: $error"
}

# mpirun on the first host, four ranks, one a host, every one started through the agent's
# namespace; MPI and its out-of-band channel on TCP over the bridge's subnet alone.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
mpi=(mpirun --allow-run-as-root --hostfile "$work/hosts" --map-by node -np 4
  --mca plm rsh --mca plm_rsh_agent "$agent" --mca plm_rsh_no_tree_spawn 1
  --mca pml ob1 --mca btl tcp,self --mca btl_tcp_if_include "$subnet.0/24"
  --mca oob tcp --mca oob_tcp_if_include "$subnet.0/24" -x TMPDIR)

# on_first_host SECONDS COMMAND...: the command on the first host, ended after SECONDS.
on_first_host() {
  local limit=$1
  shift
  (cd "$work" && timeout -s KILL "$limit" "$agent" "${hosts[0]}" "$(printf '%q ' "$@")")
}

# The processes of a host whose names match the pattern whole, as "pid name" lines.
processes_on() {
  local pid name
  for pid in $(ip netns pids "$1" 2>/dev/null); do
    name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
    [[ "$name" =~ ^($2)$ ]] && echo "$pid $name"
  done
}

# The working directories of simulate and simulate-mpi (OpenMPI keeps its own files there too).
work_dirs() { ls "$TMPDIR" | grep '^simulate\.' | tr '\n' ' '; }

# A report without the lines of its start and finish times, and its JSON twin without the keys of
# those times.
without_times() { grep -v -E '^Simulation (started|finished) ' "$1"; }
twin_without_times() { grep -v -E '^  "(started|finished)": ' "$1.json"; }

# The report of a run in DIR: its one report file (RUN.nnn, not the twins).
report_in() {
  local reports
  reports=$(cd "$1" 2>/dev/null && ls | grep -E '^RUN\.[0-9]{3}$')
  [ "$(echo "$reports" | wc -w)" -eq 1 ] || return 1
  echo "$1/$reports"
}

# The same report and twins: the report and the JSON twin but for their times, the counts CSV byte
# for byte.
same_report() {
  cmp -s <(without_times "$1") <(without_times "$2") && cmp -s <(twin_without_times "$1") <(twin_without_times "$2") &&
    cmp -s "$1.counts.csv" "$2.counts.csv"
}
# What differs, for the message.
report_diff() {
  diff <(without_times "$1") <(without_times "$2") | head -20
  diff <(twin_without_times "$1") <(twin_without_times "$2") | head -10
  cmp "$1.counts.csv" "$2.counts.csv"
}

make_hosts
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
# A six-deck game of flat bets, about a second of play a shard; shards of a run share its seed.
cat >"$work/game.txt" <<'EOF'
decks = 6
shufflePoint = 234
ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame
tableName = BASIC
systemName = BASIC
maxSessions = 0
maxShoes = 2000000
startBank = 10000
aimBank = 20000
randomSeed = 4711
reportName = RUN
EOF
cp "$here/../fixtures/tables/basic_multideck.tbl" "$work/game.tbl"
cp "$here/../../examples/COUNTS.DAT" "$work/COUNTS.DAT"
inputs=("$work/game.txt" "$work/game.tbl" "$work/COUNTS.DAT")

# 0. The launcher puts one rank on each host, under the host's name.
names=$(on_first_host 30 "${mpi[@]}" hostname 2>"$work/hostname.log" | sort | tr '\n' ' ')
wanted=$(printf '%s\n' "${hosts[@]}" | sort | tr '\n' ' ')
[ "$names" = "$wanted" ] ||
  fail "mpirun did not start one rank on each test host within 30 s (got: '$names'; wanted: '$wanted'; is traffic
over the bridge filtered, as by net.bridge.bridge-nf-call-iptables and a firewall?): $(cat "$work/hostname.log")"
say "mpirun starts one rank on each of ${hosts[*]}"

# 1. The same report over the four hosts as from simulate --jobs.
"$bin/simulate" --jobs 4 --shards "$shards" --reports "$work/jobs" "${inputs[@]}" >"$work/jobs.log" 2>&1 ||
  fail "simulate --jobs 4 --shards $shards ended with status $?: $(cat "$work/jobs.log")"
jobs_report=$(report_in "$work/jobs") || fail "simulate --jobs wrote no single report in $work/jobs"
on_first_host 120 "${mpi[@]}" "$bin/simulate-mpi" --shards "$shards" --reports "$work/mpi" "${inputs[@]}" \
  >"$work/mpi.log" 2>&1 || fail "1: simulate-mpi over the four hosts ended with status $?: $(cat "$work/mpi.log")"
mpi_report=$(report_in "$work/mpi") || fail "1: simulate-mpi wrote no single report in $work/mpi"
same_report "$jobs_report" "$mpi_report" ||
  fail "1: the report of simulate-mpi differs from that of simulate --jobs:
$(report_diff "$jobs_report" "$mpi_report")"
say "1. the report and twins over the four hosts are those of simulate --jobs --shards $shards"

# 2. A run in which one rank (or its engine) is killed outright as it begins its second shard,
# its first having finished: rank r plays shards r, r + 4, r + 8 and r + 12, one at a time, so
# that the other ranks are still playing when mpirun ends them after the killed rank.
engines='simstd|simstdr|simcov|simcovr'
killed_run() {
  local what=$1 states=$2 reports=$3 runner waited=0 engine rank victim status left host label=rank
  [ "$what" = engine ] && label="rank's engine"
  on_first_host 120 "${mpi[@]}" "$bin/simulate-mpi" --shards "$shards" --state-dir "$states" --reports "$reports" \
    "${inputs[@]}" >"$reports.log" 2>&1 &
  runner=$!
  while [ ! -e "$states/shard-002.state" ] || [ -z "$(processes_on "${hosts[2]}" "$engines")" ]; do
    kill -0 "$runner" 2>/dev/null || fail "2: the run ended before rank 2 began its second shard: $(cat "$reports.log")"
    [ "$waited" -lt 600 ] || fail "2: rank 2 did not begin its second shard within 60 s"
    sleep 0.1
    waited=$((waited + 1))
  done
  engine=$(processes_on "${hosts[2]}" "$engines" | head -n 1 | cut -d' ' -f1)
  rank=$(awk '/^PPid:/ {print $2}' "/proc/$engine/status")
  [ "$(cat "/proc/$rank/comm" 2>/dev/null)" = simulate-mpi ] || fail "2: the engine $engine on ${hosts[2]} is not a rank's"
  victim=$rank
  [ "$what" = engine ] && victim=$engine
  kill -KILL "$victim"
  wait "$runner"
  status=$?
  [ "$status" -ne 0 ] || fail "2: the run whose $label was killed ended with status 0: $(cat "$reports.log")"
  [ -z "$(ls "$reports" 2>/dev/null | grep -E '^RUN\.')" ] || fail "2: the run whose $label was killed left a report in $reports"
  ! grep -q 'report written' "$reports.log" || fail "2: the run whose $label was killed claims a report: $(cat "$reports.log")"
  # Engines end at their next shoe once their rank is gone, and the working directories go with
  # them: within 10 s.
  for waited in $(seq 100); do
    left=""
    for host in "${hosts[@]}"; do left+=$(processes_on "$host" "$engines|simulate-mpi" | sed "s/\$/ on $host; /"); done
    [ -z "$left" ] && [ -z "$(work_dirs)" ] && break
    sleep 0.1
  done
  [ -z "$left" ] || fail "2: after the run whose $label was killed, still running: $left"
  [ -z "$(work_dirs)" ] || fail "2: after the run whose $label was killed, working directories are left: $(work_dirs)"
  [ ! -e "$states/shard-006.state" ] || fail "2: the state of the killed shard 6 is in the state directory"
  # Rank 0 outlives a killed engine, and says how to complete the run.
  if [ "$what" = engine ]; then
    grep -q -F -- "rerun shard 6 with: simulate " "$reports.log" &&
      grep -q -F -- "--shard 6/$shards --state $states/shard-006.state" "$reports.log" ||
      fail "2: the run whose engine was killed does not say how to rerun shard 6: $(cat "$reports.log")"
  fi
  say "2. killing rank 2's ${what/rank/process} ends the run with status $status, no report, no engine, rank or working directory left"
}

# 3. The missing shards rerun alone, side by side, and merged with the kept states: the report of 1.
complete_run() {
  local states=$1 reports=$2 i state missing="" reruns=()
  for ((i = 0; i < shards; i++)); do
    state=$(printf '%s/shard-%03d.state' "$states" "$i")
    [ -e "$state" ] && continue
    missing+=" $i"
    "$bin/simulate" --shard "$i/$shards" --state "$state" --reports "$reports.rerun" "${inputs[@]}" \
      >"$reports.rerun-$i.log" 2>&1 &
    reruns[$i]=$!
  done
  for i in "${!reruns[@]}"; do
    wait "${reruns[$i]}" || fail "3: the rerun of shard $i ended with status $?: $(cat "$reports.rerun-$i.log")"
  done
  "$bin/simulate" merge --reports "$reports.merged" "$states"/shard-*.state >"$reports.merge.log" 2>&1 ||
    fail "3: the merge of the states ended with status $?: $(cat "$reports.merge.log")"
  local merged
  merged=$(report_in "$reports.merged") || fail "3: the merge wrote no single report"
  same_report "$jobs_report" "$merged" ||
    fail "3: the run completed by rerunning shards$missing differs from that of simulate --jobs:
$(report_diff "$jobs_report" "$merged")"
  say "3. the missing shards ($missing ) rerun alone and merged with the kept states give the report and twins of 1"
}

killed_run rank "$work/states-rank" "$work/killed-rank"
complete_run "$work/states-rank" "$work/killed-rank"
killed_run engine "$work/states-engine" "$work/killed-engine"
complete_run "$work/states-engine" "$work/killed-engine"

say "passed in $(($(date +%s) - started)) s"
