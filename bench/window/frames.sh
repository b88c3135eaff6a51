#!/usr/bin/env bash
# Frame rate, frame times and CPU use of a windowed program under a private Xvfb display, as a
# user would watch it: starts Xvfb, starts the program with the swap-timestamp shim preloaded,
# holds keys with xdotool, waits for the pool to settle and measures a stretch of frames.
#
#   bench/window/frames.sh BUILD_DIR PROGRAM CASE [MEASURE_SECONDS] [SETTLE_SECONDS]
#     BUILD_DIR   a build with the program and the shim (target fluid_swap_timestamps)
#     PROGRAM     fluid_simd or fluid_scalar
#     CASE        2744       the first block, camera untouched
#                 9261       5 pressed briefly (the largest block)
#                 2744-near  Page Up and Down arrow held through the settling: nearest distance,
#                            lowest tilt
#                 9261-near  both
#     defaults: 12 s measured after 10 s of settling (14 s for the near cases)
#   WATER=1 in the environment: W pressed after the start, the water view measured.
#
# Prints one line: frames per second, median, 99th percentile and largest frame time (from
# one swap's return to the next) in ms, the program's CPU use (user + system, % of one core;
# and per frame in ms, which compares builds better on a loaded machine) and Xvfb's. The environment passes through, so e.g. LP_NUM_THREADS=1 can be tried.
# Needs Xvfb, xdotool and python3 (scripts/install-deps).
set -euo pipefail
if [ $# -lt 3 ]; then
  sed -n '5,17p' "$0" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
program="$2"
case_name="$3"
measure="${4:-12}"
case "$case_name" in
  2744 | 9261) settle="${5:-10}" ;;
  2744-near | 9261-near) settle="${5:-14}" ;;
  *)
    echo "frames.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
start_session "$build" "$program"

case "$case_name" in
  9261*)
    xdotool keydown 5
    sleep 0.3
    xdotool keyup 5
    ;;
esac
if [ "${WATER:-}" = 1 ]; then
  xdotool keydown w
  sleep 0.3
  xdotool keyup w
fi
case "$case_name" in
  *-near) xdotool keydown Prior keydown Down ;;
esac
sleep "$settle"
case "$case_name" in
  *-near) xdotool keyup Prior keyup Down ;;
esac
sleep 0.5

start_lines=$(wc -l <"$log")
start_program=$(ticks "$program_pid")
start_xvfb=$(ticks "$xvfb_pid")
start_time=$(date +%s.%N)
sleep "$measure"
end_lines=$(wc -l <"$log")
end_program=$(ticks "$program_pid")
end_xvfb=$(ticks "$xvfb_pid")
end_time=$(date +%s.%N)
kill -0 "$program_pid" 2>/dev/null || { echo "frames.sh: the program ended early" >&2; exit 1; }

python3 - "$log" "$start_lines" "$end_lines" "$start_time" "$end_time" \
  "$start_program" "$end_program" "$start_xvfb" "$end_xvfb" "$(getconf CLK_TCK)" \
  "$program" "$case_name" <<'PY'
import os
import sys
(log, first, last, t0, t1, p0, p1, x0, x1, hz, program, case) = sys.argv[1:]
stamps = [int(l) for l in open(log).read().split()[int(first):int(last)]]
gaps = sorted((b - a) / 1e6 for a, b in zip(stamps, stamps[1:]))
def rank(q):  # nearest rank, as in fluid_frame_bench
    i = max(1, min(len(gaps), int(q * len(gaps) + 0.999999)))
    return gaps[i - 1]
seconds = float(t1) - float(t0)
fps = (len(stamps) - 1) / ((stamps[-1] - stamps[0]) / 1e9)
cpu = (int(p1) - int(p0)) / int(hz) / seconds * 100
xcpu = (int(x1) - int(x0)) / int(hz) / seconds * 100
per_frame = (int(p1) - int(p0)) / int(hz) * 1000 / (fps * seconds)
water = " water" if os.environ.get("WATER") == "1" else ""
print(f"{program} {case}{water}: {fps:.1f} fps, frame median {rank(0.5):.2f} ms, p99 {rank(0.99):.2f} ms, "
      f"max {gaps[-1]:.2f} ms, CPU {cpu:.0f}% = {per_frame:.1f} ms a frame (Xvfb {xcpu:.0f}%) "
      f"over {seconds:.1f} s")
PY
