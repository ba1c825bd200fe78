#!/usr/bin/env bash
# Makes sure the Debian packages a make target needs are installed: as root it installs the
# missing ones itself, otherwise it stops at once with the exact apt-get line to run.
#   scripts/ensure-packages.sh demo|test|fuzz
set -euo pipefail

demo=(g++ cmake make nlohmann-json3-dev libcli11-dev librandom123-dev libssl-dev gnuplot-nox)
test=("${demo[@]}" libgtest-dev libopenmpi-dev openmpi-bin parallel python3-jsonschema iproute2)
fuzz=(clang libfuzzer-14-dev)

case "${1:-}" in
  demo) wanted=("${demo[@]}") ;;
  test) wanted=("${test[@]}") ;;
  fuzz) wanted=("${fuzz[@]}") ;;
  *) echo "usage: $0 demo|test|fuzz" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "note: not a Debian-like system; make sure these are installed: ${wanted[*]}" >&2
  exit 0
fi

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2
else
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
