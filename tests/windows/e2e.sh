#!/usr/bin/env bash
# End-to-end test of a Windows program under wine, on a private Xvfb display with Mesa:
#   e2e.sh PROGRAM.exe PROBE.exe run              the centred window found by its class, the
#                                                 particles and the grid drawn, C and Space
#                                                 change the picture, a larger window shows the
#                                                 picture on all of it, a close request ends the
#                                                 program with exit code 0
#   e2e.sh PROGRAM.exe PROBE.exe viewer           a drag stops the automatic turn, P pauses (the
#                                                 picture stands still), the wheel zooms, N and
#                                                 P again, and a close request ends it with 0
#   e2e.sh PROGRAM.exe PROBE.exe taps             instant taps (press and release at once):
#                                                 H toggles the overlay 8 times out of 8, S
#                                                 starts and stops the shaking, Space brings
#                                                 the sphere
#   e2e.sh PROGRAM.exe PROBE.exe minimised        a minute minimised: little processor time
#                                                 (no frames drawn), then restored: drawing
#                                                 again, and a close request ends it with 0
#   e2e.sh PROGRAM.exe PROBE.exe missing-texture  started where the textures are not: their
#                                                 message box (caption and text read back), the
#                                                 window never shown, exit code 0
# The wine prefix is private to the test (made anew, removed at the end).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "$1")" probe="$(realpath "$2")" case="$3"
wine_run="$here/../../cmake/wine-run.sh"
scratch="$(mktemp -d)"
export FLUID_WINEPREFIX="$scratch/prefix"

fail() { echo "FAIL: $*" >&2; exit 1; }

display=""
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  WINEPREFIX="$FLUID_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number (-displayfd). Trying numbers in turn
# raced with the tests started beside this one: two servers started on one number, each test
# saw the socket and took the display as its own, and the programs of both tests then shared it
# (keys and clicks went to the wrong window; the first test to end took the display away).
# -noreset: the server does not start over when its last client goes (the command that makes the
# prefix, a probe between two steps), so that a program connecting then finds it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] && kill -0 "$xvfb_pid" 2>/dev/null || fail "no Xvfb display could be started"
display=":$(head -1 "$scratch/display")"
export DISPLAY="$display"
# The prefix is made before the program starts, so that the program's time limits below do not
# include it.
"$wine_run" cmd /c exit >/dev/null 2>&1 || true

probe() { "$wine_run" "$probe" "$@" | tr -d '\r'; }
value() { sed -n "s/^$1 //p" <<<"$2"; }

# Counts of the scene's colours in a capture of the client area (x y w h), as "name count" lines.
capture_counts() {
  import -window root -crop "$3x$4+$1+$2" +repage -depth 8 ppm:"$scratch/shot.ppm"
  # FLUID_E2E_SHOTS=DIR keeps every capture there, for a look after a failure.
  if [ -n "${FLUID_E2E_SHOTS:-}" ]; then
    mkdir -p "$FLUID_E2E_SHOTS"
    cp "$scratch/shot.ppm" "$FLUID_E2E_SHOTS/shot-$(date +%s%N).ppm"
  fi
  python3 - "$scratch/shot.ppm" <<'PY'
import sys
import re
data = open(sys.argv[1], 'rb').read()
header = re.match(rb'P6\s+(\d+)\s+(\d+)\s+255\s', data)  # binary RGB, one byte a colour
width, height, pixels = int(header.group(1)), int(header.group(2)), data[header.end():]
blue = orange = white = overlay = 0
box = [width, height, -1, -1]
for i in range(0, width * height * 3, 3):
    r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
    if b >= 150 and r <= 110 and b >= g + 40 and g >= r + 25:
        blue += 1  # the particles' shades of blue
    if r >= 150 and r >= g + 60 and b <= 100 and g >= 40:
        orange += 1  # the floor grid
    if r >= 100 and g + 5 >= r and b >= g and b - r <= 60 and g + 40 >= b:
        white += 1  # the obstacle's white sphere
    x, y = (i // 3) % width, (i // 3) // width
    if x < 300 and y < 280 and r >= 235 and g >= 235 and b >= 235:
        overlay += 1  # the overlay's white text in its corner
    if 100 <= r <= 170 and 160 <= g <= 220 and b >= 230:
        box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]  # the box's outline
print("blue", blue)
print("orange", orange)
print("white", white)
print("overlay", overlay)
print("box", *box)
PY
}

wait_exit() {  # pid seconds -> sets exit_code
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ $SECONDS -ge $end ] && fail "the program did not end within $2 s"
    sleep 0.2
  done
  set +e
  wait "$1"
  exit_code=$?
  set -e
  program_pid=""
}

# Starts the program under wine in the background, from the folder given (else its own, which
# holds the assets).
start_program() {
  (cd "${1:-$(dirname "$program")}" && exec "$wine_run" "$program") &
  program_pid=$!
}

# Waits for the program's visible window: the probe's report in info, the client area in cx, cy,
# cw and ch.
wait_window() {
  info="$(probe window sampleClass 60)" || fail "no visible window of class sampleClass"
  read -r cx cy cw ch <<<"$(value client "$info")"
}

# Sends the window the close request a window manager sends; the program must end with exit
# code 0 within 30 s.
close_expect_exit_zero() {
  probe close sampleClass >/dev/null || fail "no window to close"
  wait_exit "$program_pid" 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after a close request"
}

# Runs COMMAND until it succeeds, every 0.2 s; 1 when SECONDS pass first. The tests wait for a
# state this way, never for a fixed time: on a busy machine frames come slowly.
until_true() {  # SECONDS COMMAND...
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}

# One capture of the client area (cx, cy, cw, ch) into last; true when its count QUANTITY
# compares to VALUE as OPERATOR (-gt, -lt) says. A failed capture is never true.
counts_hold() {  # QUANTITY OPERATOR VALUE
  last="$(capture_counts "$cx" "$cy" "$cw" "$ch")"
  local v
  v="$(value "$1" "$last")"
  [ -n "$v" ] && [ "$v" "$2" "$3" ]
}

case "$case" in
run)
  # Started from its own folder, which holds the assets.
  start_program
  wait_window
  echo "$info"
  [ "$cw $ch" = "640 480" ] || fail "client area $cw x $ch, not 640 x 480"
  [ "$(value frame "$info")" = "$(value expected-frame "$info")" ] ||
    fail "the window is not centred: frame $(value frame "$info")"
  [ "$(value title "$info")" = "SPH法による流体シミュレーション" ] ||
    fail "title '$(value title "$info")'"

  # The block falls into the box.
  until_true 30 counts_hold blue -gt 5000 || fail "particles not seen: $last"
  before="$last"
  echo "$before"
  [ "$(value orange "$before")" -gt 2000 ] || fail "the floor grid is not drawn"

  # No window manager: the keyboard goes to the window under the pointer. C is held until a
  # frame has drawn the velocity colours.
  xdotool mousemove $((cx + 20)) $((cy + 20))
  xdotool keydown c
  coloured=0
  until_true 30 counts_hold blue -lt $(($(value blue "$before") / 3)) && coloured=1
  xdotool keyup c
  echo "with C: $last"
  [ "$coloured" = 1 ] || fail "C held did not change the particles' colours"

  # A tap of Space is kept until a frame has seen it. The sphere rises and sinks in the water,
  # so any one look that sees it counts.
  xdotool key space
  until_true 30 counts_hold white -gt $(($(value white "$before") + 1000)) ||
    fail "Space did not bring the obstacle"
  echo "after Space: $last"

  # A larger window: the 640 x 480 picture fills the whole client area.
  resized="$(probe resize sampleClass 960 720)" || fail "no window to resize"
  read -r cx cy cw ch <<<"$(value client "$resized")"
  [ "$cw $ch" = "960 720" ] || fail "client area $cw x $ch after resizing to 960 x 720"
  until_true 30 counts_hold orange -gt $(($(value orange "$before") * 3 / 2)) ||
    fail "the picture does not fill the larger window: $last"
  echo "at 960 x 720: $last"

  close_expect_exit_zero
  ;;
viewer)
  # The viewer's controls through wine's mouse and keyboard messages.
  start_program
  wait_window
  sleep 3
  shot() { import -window root -crop "${cw}x${ch}+${cx}+${cy}" +repage -depth 8 ppm:"$scratch/$1.ppm"; }
  same() { cmp -s "$scratch/$1.ppm" "$scratch/$2.ppm"; }
  press() { xdotool keydown "$1"; sleep 0.5; xdotool keyup "$1"; sleep 0.3; }
  xdotool mousemove $((cx + cw / 2)) $((cy + ch / 2))
  sleep 0.5
  # A drag with the left button (the window captures the mouse) turns the scene and stops the
  # automatic turn, so that once paused the picture stands still.
  xdotool mousedown 1
  for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 20 5; sleep 0.05; done
  xdotool mouseup 1
  press p
  # Paused once two looks agree; then the picture stands still for good.
  stopped() { shot paused && sleep 0.3 && shot paused-again && same paused paused-again; }
  until_true 30 stopped || fail "the scene did not stop after P"
  sleep 1
  shot still-paused
  same paused still-paused || fail "the scene moved while paused after a drag"
  # The wheel (WM_MOUSEWHEEL) zooms while paused.
  xdotool click 4 click 4 click 4
  zoomed() { shot zoomed && ! same still-paused zoomed; }
  until_true 30 zoomed || fail "the wheel did not zoom"
  press n
  press p
  moving() { shot running && sleep 0.5 && shot still-running && ! same running still-running; }
  until_true 30 moving || fail "the simulation did not resume"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
  close_expect_exit_zero
  ;;
taps)
  # Press and release at once, as a fast typist or a remote desktop sends them: both usually
  # arrive between two frames, and each tap must still count.
  start_program
  wait_window
  sleep 3
  xdotool mousemove $((cx + 20)) $((cy + 20))
  # An arrow key stops the automatic turn, so that the box stands still unless it is shaken.
  xdotool keydown Left
  sleep 0.3
  xdotool keyup Left
  sleep 0.5
  toggles=0
  shown=0
  for tap in 1 2 3 4 5 6 7 8; do
    xdotool key h
    for _ in $(seq 150); do  # up to 30 s for a frame to show it
      text="$(value overlay "$(capture_counts "$cx" "$cy" "$cw" "$ch")")"
      if { [ "$shown" = 0 ] && [ "$text" -gt 1000 ]; } || { [ "$shown" = 1 ] && [ "$text" -lt 50 ]; }; then
        toggles=$((toggles + 1))
        shown=$((1 - shown))
        break
      fi
      sleep 0.2
    done
  done
  echo "taps of H toggled the overlay $toggles times out of 8"
  [ "$toggles" -eq 8 ] || fail "taps of H were lost"
  # The box's outline in four pictures: the same place in all while still.
  box_still() {
    local first next
    first="$(value box "$(capture_counts "$cx" "$cy" "$cw" "$ch")")"
    for _ in 1 2 3; do
      sleep 0.15
      next="$(value box "$(capture_counts "$cx" "$cy" "$cw" "$ch")")"
      [ "$next" = "$first" ] || return 1
    done
  }
  box_still || fail "the box moves before S"
  xdotool key s
  box_moves() { ! box_still; }
  until_true 30 box_moves || fail "a tap of S did not start the shaking"
  xdotool key s
  sleep 0.5
  xdotool key s
  until_true 30 box_still || fail "two more taps of S did not bring the box to rest"
  white_before="$(value white "$(capture_counts "$cx" "$cy" "$cw" "$ch")")"
  xdotool key space
  # The sphere rises and sinks in the water: any one look that sees it counts.
  until_true 30 counts_hold white -gt $((white_before + 1000)) ||
    fail "a tap of Space did not bring the sphere"
  echo "after a tap of Space: $last, white before $white_before"
  close_expect_exit_zero
  ;;
minimised)
  start_program
  wait_window
  sleep 3
  # The subshell execs wine-run.sh, which execs wine, which becomes the program's process.
  exe_pid="$program_pid"
  cpu_seconds() {  # utime + stime of the process, in seconds
    awk -v tick="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); print ($12 + $13) / tick }' \
      "/proc/$exe_pid/stat"
  }
  probe minimise sampleClass || fail "the window did not become iconic"
  sleep 1
  start="$(cpu_seconds)"
  sleep 60
  spent="$(awk -v a="$start" -v b="$(cpu_seconds)" 'BEGIN { printf "%.2f", b - a }')"
  echo "processor time over 60 s minimised: $spent s"
  awk -v s="$spent" 'BEGIN { exit !(s < 3.0) }' || fail "busy while minimised: $spent s in 60 s"
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended while minimised"
  probe restore sampleClass || fail "the window was not restored"
  start="$(cpu_seconds)"
  until_true 30 counts_hold blue -gt 5000 || fail "particles not seen after the restore: $last"
  echo "restored: $last"
  # Drawing again uses the processor as before: half a second of it comes within seconds on an
  # idle machine, later on a busy one; a loop still asleep never gets there.
  drawing() { awk -v a="$start" -v b="$(cpu_seconds)" 'BEGIN { exit !(b - a > 0.5) }'; }
  until_true 60 drawing || fail "no frames drawn after the restore"
  close_expect_exit_zero
  ;;
missing-texture)
  # The effect is beside the program; the textures are looked for in the working directory.
  mkdir "$scratch/empty"
  start_program "$scratch/empty"
  info="$(probe message-box 60)" || fail "no message box"
  echo "$info"
  [ "$(value caption "$info")" = "エラー" ] || fail "caption '$(value caption "$info")'"
  [ "$(value text "$info")" = "テクスチャがロードできませんでした." ] ||
    fail "text '$(value text "$info")'"
  [ "$(value program-window "$info")" != visible ] || fail "the window was shown"
  wait_exit "$program_pid" 30
  [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after the failed start-up"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
echo "passed"
