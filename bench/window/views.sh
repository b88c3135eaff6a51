#!/usr/bin/env bash
# The particle view against the water view in one window, on the same kind of scene: the
# program under a private Xvfb display (bench/window/session.sh), its two views measured in
# turns so that both see the same load and the same stage of the scene.
#
#   bench/window/views.sh BUILD_DIR PROGRAM SCENE [ROUNDS] [SECONDS]
#     PROGRAM  fluid_simd or fluid_scalar
#     SCENE    shaken   9261 particles (5), shaken strongly (S twice) with the sphere in
#                       (Space), 8 s to get going; then each round measures the particle view,
#                       presses W, measures the water view, presses W again
#              splash   each round restarts with 9261 particles (5) and measures the first
#                       seconds of the fall and splash in the particle view, then restarts again
#                       with W pressed and measures the same seconds in the water view
#     defaults: shaken 16 rounds of 1 s per view: the shaken scene changes from second to second
#     (one round's ratio ranges from about 0.6 to 1.6), so many short turns let both views see
#     the same mix of it; splash 6 rounds of 3 s, each from a restart
#
# Prints per view the frames per second, the median frame time (ms) and the program's
# processor time per frame (ms, all threads), then water against particles: each round's, and
# over all rounds together (with the median of the rounds' beside it).
# Needs Xvfb, xdotool and python3 (scripts/install-deps).
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '6,16p' "$0" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
program="$2"
scene="$3"
case "$scene" in
  shaken) rounds="${4:-16}" seconds="${5:-1}" ;;
  splash) rounds="${4:-6}" seconds="${5:-3}" ;;
  *) echo "views.sh: unknown scene $scene" >&2; exit 2 ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
start_session "$build" "$program"

tap() {
  xdotool keydown "$1"
  sleep 0.2
  xdotool keyup "$1"
  sleep 0.2
}
# One measured stretch of one view: "view first_line last_line first_ticks last_ticks".
intervals="$work/intervals"
measure() {
  local l0 t0
  l0=$(wc -l <"$log")
  t0=$(ticks "$program_pid")
  sleep "$seconds"
  echo "$1 $l0 $(wc -l <"$log") $t0 $(ticks "$program_pid")" >>"$intervals"
}

if [ "$scene" = shaken ]; then
  tap 5
  tap s
  tap s
  tap space
  sleep 8
fi
# A turn of the water view before the rounds: the renderer compiles the water's shaders when
# they first draw, which would otherwise fall into the first measured turn.
tap w
sleep 1
tap w
sleep 0.5
for _ in $(seq "$rounds"); do
  if [ "$scene" = shaken ]; then
    measure particles
    tap w
    sleep 0.5
    measure water
    tap w
    sleep 0.5
  else
    tap 5
    sleep 0.2
    measure particles
    tap w
    tap 5
    sleep 0.2
    measure water
    tap w
  fi
done
kill -0 "$program_pid" 2>/dev/null || { echo "views.sh: the program ended early" >&2; exit 1; }

python3 - "$log" "$intervals" "$(getconf CLK_TCK)" "$program" "$scene" <<'PY'
import statistics
import sys
log, intervals, hz, program, scene = sys.argv[1:]
stamps = [int(l) for l in open(log).read().split()]
views = {}
rounds = {"particles": [], "water": []}
for line in open(intervals):
    view, l0, l1, t0, t1 = line.split()
    part = stamps[int(l0):int(l1)]
    if len(part) < 2:
        continue
    rounds[view].append((len(part) - 1) / ((part[-1] - part[0]) / 1e9))
    v = views.setdefault(view, {"frames": 0, "ns": 0, "ticks": 0, "gaps": []})
    v["frames"] += len(part) - 1
    v["ns"] += part[-1] - part[0]
    v["ticks"] += int(t1) - int(t0)
    v["gaps"] += [(b - a) / 1e6 for a, b in zip(part, part[1:])]
result = {}
for view in ("particles", "water"):
    v = views[view]
    fps = v["frames"] / (v["ns"] / 1e9)
    cpu = v["ticks"] / int(hz) * 1000 / v["frames"]
    result[view] = fps
    print(f"{program} {scene} {view:9s}: {fps:5.1f} fps, median {statistics.median(v['gaps']):.1f} ms, "
          f"CPU {cpu:.1f} ms a frame")
pairs = [w / p for p, w in zip(rounds["particles"], rounds["water"])]
print(f"{program} {scene} rounds, water / particles: " + " ".join(f"{r:.2f}" for r in pairs))
print(f"{program} {scene} water / particles: {result['water'] / result['particles']:.2f} "
      f"(median of the rounds {statistics.median(pairs):.2f})")
PY
