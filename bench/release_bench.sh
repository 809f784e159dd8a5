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
build="${BUILD_DIR:-$root/build}"
if wine32_runs; then
  build="$build-i686"
  toolchain=mingw-i686
else
  echo "NOTE: this machine cannot execute 32-bit programs; the benchmark runs the 64-bit build."
  toolchain=mingw-x86_64
fi
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
      -DVANTOREL_TESTS=ON >/dev/null
cmake --build "$build" --target release_bench -j"$(nproc)" >/dev/null

lock_wine_prefix
cleanup() { stop_wine; stop_virtual_display; }
trap cleanup EXIT
start_virtual_display
start_wine
"$root/scripts/wine-run" "$build/bench/release_bench.exe" | grep -v '^wine:\|fixme:'
