# Shared environment and helpers of the scripts; sourced, not run.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-vantorel}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
_vantorel_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Code page 936 (GBK) as on the target systems; the locale may not exist yet
# on a machine that is not set up.
# VANTOREL_LOCALE picks another (C.UTF-8: code page 1252, as on a Western
# Windows) for one program and what it starts.
if [ -n "${VANTOREL_LOCALE:-}" ]; then
  export LC_ALL="$VANTOREL_LOCALE" LANG="$VANTOREL_LOCALE"
elif locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
else
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
fi

# The shipped program is 32-bit, and 32-bit Wine a 32-bit Linux program, which
# the kernel may refuse ("Exec format error"). scripts/in-i386-namespace then
# runs it under the qemu-i386 that scripts/setup fetches.
vantorel_qemu_i386="${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/qemu-i386"
# True where 32-bit Wine runs in this shell: natively, or inside the wrapper.
wine32_runs() { /usr/lib/wine/wine --version >/dev/null 2>&1; }
# How 32-bit Wine runs here: "native", "namespace" (only through
# scripts/in-i386-namespace; also said inside it) or "none".
wine32_mode() {
  if [ -n "${VANTOREL_I386_NAMESPACE:-}" ] && wine32_runs; then
    echo namespace
  elif wine32_runs; then
    echo native
  elif "$_vantorel_scripts/in-i386-namespace" /usr/lib/wine/wine --version >/dev/null 2>&1; then
    echo namespace
  else
    echo none
  fi
}
# Why 32-bit Wine runs neither way, in English whatever the locale.
wine32_why_not() {
  local native
  native=$(LC_ALL=C bash -c '/usr/lib/wine/wine --version' 2>&1 | tail -1 | sed 's/^.*: //')
  echo "the kernel does not execute 32-bit programs ($native)," \
       "and the qemu-user way failed: $(LC_ALL=C "$_vantorel_scripts/in-i386-namespace" \
       /usr/lib/wine/wine --version 2>&1 >/dev/null | tail -1)"
}
# Where 32-bit Wine cannot run, Debian's wine wrapper would still pick it:
# force the 64-bit loader, which runs the 64-bit builds. Where it runs (inside
# the namespace too, whose caller had forced it), 32-bit programs need the
# wrapper's own choice. $1: yes where it runs.
vantorel_wine_loader() {
  local p=":$PATH:"
  p=${p//:$_vantorel_scripts\/winebin:/:}
  p=${p#:}
  p=${p%:}
  if [ "$1" = yes ]; then
    export PATH=$p
    unset WINELOADER
  else
    export PATH="$_vantorel_scripts/winebin:$p"
    export WINELOADER=/usr/lib/wine/wine64
  fi
}
if wine32_runs; then vantorel_wine_loader yes; else vantorel_wine_loader no; fi

# Runs of the scripts on one Wine prefix take turns: each ends the prefix's
# wineserver when it finishes, which would pull the rug from under another.
lock_wine_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  if ! flock -n 9; then
    echo "waiting for another run on the Wine prefix $WINEPREFIX to finish..."
    flock 9
  fi
}

# A virtual X display of our own on a free number, never a server someone
# else started (its access control would refuse our windows).
start_virtual_display() {
  local n
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &
    VANTOREL_XVFB_PID=$!
    local i
    for i in $(seq 300); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      kill -0 "$VANTOREL_XVFB_PID" 2>/dev/null || break  # lost the race for this number
      sleep 0.1
    done
    kill "$VANTOREL_XVFB_PID" 2>/dev/null || true
    VANTOREL_XVFB_PID=
  done
  echo "error: could not start a virtual X display (Xvfb)" >&2
  return 1
}
stop_virtual_display() {
  if [ -n "${VANTOREL_XVFB_PID:-}" ]; then
    kill "$VANTOREL_XVFB_PID" 2>/dev/null || true
    wait "$VANTOREL_XVFB_PID" 2>/dev/null || true
    VANTOREL_XVFB_PID=
  fi
}

# A fresh wineserver for this run, on this run's display, with Wine's own
# services already running. They are started with no descriptors of ours: a
# service started by a test would inherit ctest's output pipe and keep it open
# after the test ended. The desktop process starts on $DISPLAY, so the display
# comes first.
start_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  (setsid wineserver -p </dev/null >/dev/null 2>&1 &)
  wineboot </dev/null >/dev/null 2>&1 || true
}
stop_wine() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

# The build a benchmark runs on: the shipped 32-bit one where 32-bit Wine runs
# natively, else the 64-bit one. Under qemu-user the figures would be wrong:
# its sysinfo() reports the total RAM modulo 4 GiB. Sets `build` and builds
# the targets named.
build_for_bench() {
  local root toolchain=mingw-x86_64
  root=$(dirname "$_vantorel_scripts")
  build="${BUILD_DIR:-$root/build}"
  case $(wine32_mode) in
    native)
      build="$build-i686"
      toolchain=mingw-i686 ;;
    namespace)
      echo "NOTE: this machine runs 32-bit programs only under qemu-user, whose memory figures are wrong; the benchmark runs the 64-bit build." ;;
    *)
      echo "NOTE: this machine cannot execute 32-bit programs; the benchmark runs the 64-bit build." ;;
  esac
  cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain.cmake" \
        -DVANTOREL_TESTS=ON >/dev/null
  cmake --build "$build" --target "$@" -j"$(nproc)" >/dev/null
}
