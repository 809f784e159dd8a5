#!/usr/bin/env bash
# Soak of the real program: builds Vantorel and the soak driver, then works a
# copy of the program from outside for a number of minutes (2 unless given) on
# a virtual display and wineserver of its own, and prints the samples and the
# goals. Exit status 1 when a goal is missed.
#   bash bench/soak.sh [minutes]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
minutes="${1:-2}"
"$root/scripts/setup"
. "$root/scripts/env.sh"
build_for_bench soak

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
# Output through a file, followed as it grows: a helper Wine leaves behind
# must not hold our pipe open.
log=$(mktemp)
wine "$build/bench/soak.exe" "$minutes" </dev/null >"$log" 2>&1 &
soak=$!
tail -n +1 -f --pid="$soak" "$log" | sed -u 's/\r//g' &
follower=$!
status=0
wait "$soak" || status=$?
wait "$follower" || true
rm -f "$log"
exit $status
