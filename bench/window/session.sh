# Sourced by the window benchmarks: a private Xvfb display and the program in a window on it,
# with the swap-timestamp shim preloaded, and both stopped when the script ends.
#   start_session BUILD_DIR PROGRAM   sets DISPLAY, work (a scratch folder), log (one swap time
#                                     per line, ns), program_pid, xvfb_pid; focuses the window
#   ticks PID                         processor time of a process so far, in clock ticks
work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
stop_session() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_session EXIT

start_session() {
  local build="$1" program="$2" name="${0##*/}"
  local shim="$build/bench/libfluid_swap_timestamps.so"
  [ -x "$build/app/$program" ] || { echo "$name: no $build/app/$program" >&2; exit 1; }
  [ -f "$shim" ] || { echo "$name: no $shim (build target fluid_swap_timestamps)" >&2; exit 1; }
  # A display number nobody uses: Xvfb fails at once on a taken one, so try a few.
  local display
  for display in $(seq $((100 + RANDOM % 400)) 1 599); do
    [ -e "/tmp/.X11-unix/X$display" ] && continue
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$display" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    [ -e "/tmp/.X11-unix/X$display" ] && kill -0 "$xvfb_pid" 2>/dev/null && break
    xvfb_pid=""
  done
  [ -n "$xvfb_pid" ] || { echo "$name: could not start Xvfb" >&2; exit 1; }
  export DISPLAY=":$display"

  log="$work/swaps.log"
  (cd "$build/app" && exec env FLUID_SWAP_LOG="$log" LD_PRELOAD="$shim" "./$program") \
    >"$work/program.log" 2>&1 &
  program_pid=$!
  local window
  window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$program_pid" | head -1)
  [ -n "$window" ] || { echo "$name: the program's window did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$window"
  sleep 1
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
