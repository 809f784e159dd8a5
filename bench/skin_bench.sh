#!/usr/bin/env bash
# Painting costs of the skin, as ratios measured in one run: builds the
# benchmark and runs it on a virtual display and wineserver of its own.
#   bash bench/skin_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
"$root/scripts/setup"
. "$root/scripts/env.sh"
build_for_bench skin_bench

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
"$root/scripts/wine-run" "$build/bench/skin_bench.exe" | grep -v '^wine:\|fixme:'
