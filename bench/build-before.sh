#!/usr/bin/env bash
# Builds the programs of an earlier commit in a temporary directory, for the bench's before-and-after
# figures measured side by side: prints the directory of its programs (DIR/build/bin).
#   bench/build-before.sh REF DIR
# REF is any commit git names (bench/before.ref holds the bench's default); the build uses ccache
# when it is installed and at most BUILD_JOBS (default 4) compilations at a time.
set -euo pipefail
ref=$1
dir=$2
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${BUILD_JOBS:-4}
mkdir -p "$dir/src"
git -C "$root" archive "$ref" | tar -x -C "$dir/src"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$dir}
fi
cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DSIM_BUILD_TESTS=OFF "${launcher[@]}" >"$dir/build.log" 2>&1
cmake --build "$dir/build" -j "$jobs" --target sim_bench simulate mksettings simstd simstdr simcov simcovr \
  >>"$dir/build.log" 2>&1
echo "$dir/build/bin"
