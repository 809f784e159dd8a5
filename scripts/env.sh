# Shared environment for the scripts; sourced, not run.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-vantorel}"
export WINEARCH=win64
_vantorel_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export PATH="$_vantorel_scripts/winebin:$PATH"
export WINELOADER=/usr/lib/wine/wine64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936 (GBK) as on the target systems; the locale may not exist yet
# on a machine that is not set up.
if locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
else
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
fi

# The project's virtual display for tests and headless runs.
VANTOREL_DISPLAY="${VANTOREL_DISPLAY:-:99}"
ensure_virtual_display() {
  local n=${VANTOREL_DISPLAY#:}
  if ! [ -e "/tmp/.X11-unix/X$n" ] || ! pgrep -f "Xvfb $VANTOREL_DISPLAY" >/dev/null 2>&1; then
    rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
    (setsid Xvfb "$VANTOREL_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &)
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  fi
  export DISPLAY="$VANTOREL_DISPLAY"
}

# One persistent wineserver with Wine's own services already running. They
# are started here with no descriptors of ours: a service started by a test
# would inherit ctest's output pipe and keep it open after the test ended.
ensure_wine_running() {
  if ! pgrep -u "$(id -u)" -x 'wineserver(64)?' >/dev/null 2>&1; then
    (setsid wineserver -p </dev/null >/dev/null 2>&1 &)
  fi
  wineboot </dev/null >/dev/null 2>&1 || true
}
