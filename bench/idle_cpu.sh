#!/usr/bin/env bash
# Idle CPU of the running program: starts Vantorel on a virtual display, moves
# the mouse away from it, and reports the CPU time its process used over a
# period (60 s unless given) as a share of one core.
#   bash bench/idle_cpu.sh [seconds]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds="${1:-60}"
. "$root/scripts/env.sh"
build="${BUILD_DIR:-$root/build}"
if wine32_runs; then build="$build-i686"; fi
exe="$build/app/Vantorel.exe"
[ -f "$exe" ] || { echo "build the program first (bash scripts/test or scripts/run)" >&2; exit 1; }

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
(setsid wine "$exe" </dev/null >/dev/null 2>&1 &)
pid=""
for _ in $(seq 300); do
  # Only this run's program: other runs may have a Vantorel of their own.
  for p in $(pgrep -f 'Vantorel\.exe' || true); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY"; then
      pid=$p
    fi
  done
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || { echo "Vantorel did not start" >&2; exit 1; }
# The pointer rests in the screen's corner, away from the window.
xdotool mousemove 0 0 2>/dev/null || echo "note: xdotool missing, the pointer stays where it is" >&2
sleep 5  # start-up and the one-shot advice are not idle time
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks)
end=$(date +%s.%N)
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
  cpu = (b - a) / hz; wall = e - s;
  printf "idle CPU over %.0f s: %.2f s of CPU = %.3f %% of one core\n", wall, cpu, 100 * cpu / wall }'
