#!/usr/bin/env bash
# The real program measured from outside against a bare Win32 program of the
# same shape (bench/bare_window.cpp), both started by one driver on one
# virtual display and wineserver: start to painted, the settings, advanced
# settings and history windows to painted, private bytes at 60 s, idle CPU
# over 90 s shown and 90 s in the tray, and the history chart's second
# against one BitBlt; each goal with both figures, the ratio, met or not.
# Takes about 7 minutes with 3 starts.
#   bash bench/outside_bench.sh [starts] [--quick | --idle]
# --quick: the start, window and chart figures only (about 3 minutes).
# --idle: the memory and idle CPU figures only (about 4 minutes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
"$root/scripts/setup"
. "$root/scripts/env.sh"
build_for_bench outside_bench

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
"$root/scripts/wine-run" "$build/bench/outside_bench.exe" "$@" | grep -v '^wine:\|fixme:'
