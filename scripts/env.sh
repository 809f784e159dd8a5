# Shared environment for the scripts; sourced, not run.
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-vantorel}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
# Code page 936 (GBK) as on the target systems; the locale may not exist yet
# on a machine that is not set up.
if locale -a 2>/dev/null | grep -qi '^zh_CN\.utf8$'; then
  export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
else
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
fi
