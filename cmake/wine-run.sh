#!/usr/bin/env bash
# Runs a Windows program under wine in a private prefix, for CTest and GoogleTest discovery:
#   cmake/wine-run.sh PROGRAM.exe [ARGS...]
# The prefix is FLUID_WINEPREFIX, else wineprefix/ in the current build folder's parent chain
# (the first folder holding CMakeCache.txt), else a folder under /tmp. It is made on first use,
# under a lock, so tests started in parallel share one prefix and one wineserver.
set -euo pipefail
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine)"

prefix="${FLUID_WINEPREFIX:-}"
if [ -z "$prefix" ]; then
  d="$PWD"
  while [ "$d" != / ] && [ ! -f "$d/CMakeCache.txt" ]; do d="$(dirname "$d")"; done
  if [ -f "$d/CMakeCache.txt" ]; then prefix="$d/wineprefix"; else prefix="/tmp/fluid-wineprefix-$(id -u)"; fi
fi
export WINEPREFIX="$prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
# No desktop integration, no Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"

if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$wine" wineboot --init >/dev/null 2>&1 || true
      "$(dirname "$wine")/wineserver" -w 2>/dev/null || true
    fi
  ) 9>"$prefix.lock"
fi
# One wineserver for programs started one after another: it stays 30 s after its last client
# instead of exiting at once, since a program started while it exits fails before it runs
# ("wine client error:0: recvmsg: Connection reset by peer"). Exit status 2: one is running.
"$(dirname "$wine")/wineserver" -p30 </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
