#!/usr/bin/env bash
# The layer check on a small tree of its own: a clean tree passes; an include upwards, a folder
# built once that reaches the build switches or takes a per-program source, a folder missing from
# layers.txt and an included .cpp each fail with the file and line named.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.py
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "check-layers test: $1" >&2; echo "$2" >&2; exit 1; }

mkdir -p "$tree"/src/{low,core,high} "$tree"/tools "$tree"/tests
cat >"$tree/layers.txt" <<'LAYERS'
# bottom up
src/core   variant  the switches
src/low    once     a folder built once
src/high   variant  the top
LAYERS
printf '#pragma once\n' >"$tree/src/core/build.h"
printf '#pragma once\n#include "core/build.h"\n' >"$tree/src/core/state.h"
printf '#include "core/state.h"\n' >"$tree/src/core/state.cpp"
printf '#pragma once\nusing Byte = unsigned char;\n' >"$tree/src/core/types.h"
printf '#pragma once\n#include "core/types.h"\n' >"$tree/src/low/low.h"
printf '#pragma once\n#include "low/low.h"\n#include "core/state.h"\n' >"$tree/src/high/high.h"

out=$(python3 "$check" "$tree" 2>&1) || fail "a clean tree was refused" "$out"

expect_fault() {  # FILE LINE-TEXT WHAT
  local out status=0
  out=$(python3 "$check" "$tree" 2>&1) || status=$?
  [ "$status" -eq 1 ] || fail "$3: exit status $status, not 1" "$out"
  grep -qF "$1" <<<"$out" || fail "$3: the fault does not name $1" "$out"
}

printf '#pragma once\n#include "high/high.h"\n' >"$tree/src/core/up.h"
expect_fault "src/core/up.h:2: includes \"high/high.h\" of src/high, which lies above src/core" "" "an include upwards"
rm "$tree/src/core/up.h"

printf '#pragma once\n#include "core/types.h"\n#include "core/state.h"\n' >"$tree/src/low/low.h"
expect_fault "src/low/low.h:3: src/low is built once but includes \"core/state.h\"" "" "a per-program source in a once folder"
expect_fault "src/low/low.h -> src/core/state.h -> src/core/build.h" "" "the build switches reached from a once folder"
printf '#pragma once\n#include "core/types.h"\n' >"$tree/src/low/low.h"

mkdir -p "$tree/src/stray" && printf '\n' >"$tree/src/stray/x.h"
expect_fault "src/stray/x.h:1: folder src/stray is not listed in layers.txt" "" "an unlisted folder"
rm -r "$tree/src/stray"

printf '#include "core/state.cpp"\n' >"$tree/tests/t.cpp"
expect_fault "tests/t.cpp:1: includes the source file \"core/state.cpp\"" "" "an included source file"
rm "$tree/tests/t.cpp"

out=$(python3 "$check" "$tree" 2>&1) || fail "the mended tree was refused" "$out"
echo "check-layers test: every fault named"
