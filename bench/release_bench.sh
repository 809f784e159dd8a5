#!/usr/bin/env bash
# How long the main window takes to answer during a release of 1,000
# processes at 5 ms a trim: builds the benchmark and runs it on a virtual
# display and wineserver of its own.
#   bash bench/release_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
"$root/scripts/setup"
. "$root/scripts/env.sh"
build_for_bench release_bench

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
"$root/scripts/wine-run" "$build/bench/release_bench.exe" | grep -v '^wine:\|fixme:'
