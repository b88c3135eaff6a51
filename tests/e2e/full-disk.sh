#!/usr/bin/env bash
# A full disk, on small tmpfs file systems in a private mount namespace:
#  - F12 in a program whose working directory (where screenshots go) is full: one line naming
#    the file and the reason, no file left, the program goes on; once space is free again F12
#    saves a whole PNG; a close request still ends it with exit code 0;
#  - the recorder filling its disk mid-run, as PNG frames and as an MP4: exit code 2, one line
#    with the reason, nothing left behind.
# Usage: full-disk.sh PROGRAM RECORDER CLOSE_WINDOW_HELPER
# Runs as root or with unprivileged user namespaces (unshare); fails when neither is there.
set -euo pipefail
if [ -z "${FLUID_PRIVATE_MOUNTS:-}" ]; then
  export FLUID_PRIVATE_MOUNTS=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --mount --propagation private "$0" "$@"
  fi
  exec unshare --map-root-user --mount --propagation private "$0" "$@"
fi
program="$(realpath "$1")" recorder="$(realpath "$2")" close_window="$(realpath "$3")"
scratch="$(mktemp -d)"
fail() { echo "FAIL: $*" >&2; exit 1; }

xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  umount "$scratch"/disk* 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# A tmpfs of the size at $scratch/NAME.
small_disk() {
  mkdir -p "$scratch/$1"
  mount -t tmpfs -o "size=$2" tmpfs "$scratch/$1"
}
# Fills the file system of the folder to its last byte.
fill() {
  dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null || true
  sync
}

echo "== F12 on a full disk"
small_disk disk-shots 4m
cp "$(dirname "$program")"/{graph.bmp,torvanine.dds,shader.bin,water.bin} "$scratch/disk-shots/"
fill "$scratch/disk-shots"
[ "$(df --output=avail -B1 "$scratch/disk-shots" | tail -1)" -lt 4096 ] || fail "the disk is not full"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb could not be started"
export DISPLAY=":$(head -1 "$scratch/display")"
(cd "$scratch/disk-shots" && exec "$program" 2>"$scratch/stderr.txt") &
program_pid=$!
window="$(timeout 60 xdotool search --sync --onlyvisible --class sampleClass | head -1)" ||
  fail "no window: $(cat "$scratch/stderr.txt")"
eval "$(xdotool getwindowgeometry --shell "$window")"
# No window manager: the keyboard goes to the window under the pointer.
xdotool mousemove $((X + 100)) $((Y + 100))
sleep 2

# Presses F12 (again, up to three times, should a press be lost on a loaded machine) until the
# stderr line that starts with $1 is there.
press_f12_until() {
  for _ in 1 2 3; do
    xdotool key F12
    for _ in $(seq 50); do
      grep -q "^$1" "$scratch/stderr.txt" && return 0
      sleep 0.1
    done
  done
  return 1
}
press_f12_until "screenshot not saved" || fail "no message after F12: $(cat "$scratch/stderr.txt")"
line="$(grep "^screenshot not saved" "$scratch/stderr.txt" | head -1)"
echo "$line"
[[ "$line" =~ ^screenshot\ not\ saved:\ fluid-.*\.png:\ No\ space\ left\ on\ device$ ]] ||
  fail "the message does not name the file and the reason: $line"
[ "$(ls "$scratch/disk-shots" | grep -c '^fluid-')" -eq 0 ] || fail "a partial file was left"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"

rm "$scratch/disk-shots/filler"
saved() {
  local shot
  shot="$(ls "$scratch/disk-shots" | grep '^fluid-.*\.png$' | head -1)"
  [ -n "$shot" ] && identify "$scratch/disk-shots/$shot" >/dev/null 2>&1
}
for _ in 1 2 3; do
  xdotool key F12
  for _ in $(seq 50); do saved && break 2; sleep 0.1; done
done
saved || fail "no whole screenshot once the disk had room: $(cat "$scratch/stderr.txt")"
"$close_window" "$window"
for _ in $(seq 300); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
set +e
wait "$program_pid"
status=$?
set -e
program_pid=""
[ "$status" -eq 0 ] || fail "exit code $status"
echo "F12: message, no file left, then saved once there was room; exit code 0"

echo "== The recorder filling its disk mid-run"
for out in frames/ clip.mp4; do
  small_disk "disk-$out" 1m
  set +e
  DISPLAY= "$recorder" --frames 2000 --out "$scratch/disk-$out/$out" 2>"$scratch/record.txt"
  status=$?
  set -e
  cat "$scratch/record.txt"
  [ "$status" -eq 2 ] || fail "$out: exit code $status, not 2"
  [ "$(wc -l <"$scratch/record.txt")" -eq 1 ] || fail "$out: more than one line"
  grep -q "No space left on device" "$scratch/record.txt" || fail "$out: the reason is not given"
  [ -z "$(ls -A "$scratch/disk-$out")" ] || fail "$out: left $(ls -A "$scratch/disk-$out")"
done
echo "passed"
