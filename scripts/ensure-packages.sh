#!/usr/bin/env bash
# Makes sure the Debian packages a make target needs are installed: as root it installs the
# missing ones itself, otherwise it stops at once with the exact apt-get line to run.
#   scripts/ensure-packages.sh demo|test|fuzz|web
# web: the packages of simulate serve and its browser test, then the test's npm packages (pinned by
# tests/web/package-lock.json), installed with npm ci as root, else the line to run.
set -euo pipefail

demo=(g++ cmake make nlohmann-json3-dev libcli11-dev librandom123-dev libssl-dev gnuplot-nox)
test=("${demo[@]}" libgtest-dev libopenmpi-dev openmpi-bin parallel python3-jsonschema iproute2)
fuzz=(clang libfuzzer-14-dev)
web=(libcpp-httplib-dev libjs-chart.js chromium nodejs npm)

case "${1:-}" in
  demo) wanted=("${demo[@]}") ;;
  test) wanted=("${test[@]}") ;;
  fuzz) wanted=("${fuzz[@]}") ;;
  web) wanted=("${web[@]}") ;;
  *) echo "usage: $0 demo|test|fuzz|web" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "note: not a Debian-like system; make sure these are installed: ${wanted[*]}" >&2
  exit 0
fi

# The browser test's npm packages, once the Debian ones are there.
web_npm() {
  [ "$1" = web ] || return 0
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/web"
  [ -f "$dir/node_modules/playwright-core/package.json" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing the browser test's npm packages (npm ci in tests/web)" >&2
    (cd "$dir" && npm ci --no-audit --no-fund >&2)
  else
    echo "the browser test's npm packages are missing; install them with:" >&2
    echo "  (cd tests/web && npm ci)" >&2
    exit 1
  fi
}

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] && continue
  # A Node.js of another packaging (it brings npm, and conflicts with Debian's npm) will do.
  if [[ "$pkg" == nodejs || "$pkg" == npm ]] && command -v "${pkg/nodejs/node}" >/dev/null 2>&1; then continue; fi
  missing+=("$pkg")
done
if [ ${#missing[@]} -eq 0 ]; then
  web_npm "$1"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}" >&2
  apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2
  web_npm "$1"
else
  echo "missing packages; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
