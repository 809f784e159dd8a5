#!/usr/bin/env bash
# What one second of the shown main window costs, against a plain static
# text: builds the benchmark and runs it on a virtual display of its own.
#   bash bench/tick_bench.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
"$root/scripts/setup"
. "$root/scripts/env.sh"
build_for_bench tick_bench

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
"$root/scripts/wine-run" "$build/bench/tick_bench.exe" | grep -v '^wine:\|fixme:'
