#!/usr/bin/env bash
# Times the step of both arithmetic builds at every block size, on one thread and on two, and
# appends the figures to a CSV file of bench/results (the columns of bench/results/README.md):
# for each `step/<n>` benchmark the mean, median and standard deviation of all its runs, wall
# clock and processor time (the calling thread's only: with two threads it leaves out the
# worker's share).
#
#   bench/step-figures.sh BUILD_DIR [CSV_FILE] [NOTE]
#     BUILD_DIR   a Release build holding bench/fluid_bench_simd and bench/fluid_bench_scalar
#     CSV_FILE    where the rows go (default bench/results/epyc2-step.csv); the header is
#                 written first when the file is new
#     NOTE        said in every row, e.g. what else the machine was doing
#   REPETITIONS=3 in the environment sets the runs of each configuration a round, ROUNDS=1 the
#   rounds (each round runs the four configurations in turn).
#
# The commit is that of the build's source tree (with "-dirty" when it has uncommitted changes);
# the note also gets the rounds and the load average before and after the sitting, so that
# figures taken on a busy machine say so.
set -euo pipefail
if [ $# -lt 1 ]; then
  sed -n '7,14p' "$0" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/results/epyc2-step.csv}"
note="${3:-}"
repetitions="${REPETITIONS:-3}"
rounds="${ROUNDS:-1}"

for kind in simd scalar; do
  [ -x "$build/bench/fluid_bench_$kind" ] || { echo "step-figures.sh: no $build/bench/fluid_bench_$kind" >&2; exit 1; }
done
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
commit="$(git -C "$source_dir" rev-parse --short=7 HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  commit="$commit-dirty"
fi

load() {
  cut -d' ' -f1 /proc/loadavg
}

# Every row of one sitting carries the minute it began, which tells the sittings apart.
date="$(date -u +%Y-%m-%dT%H:%MZ)"
if [ ! -s "$out" ]; then
  echo 'date,commit,build,threads,benchmark,quantity,statistic,value,unit,command,note' > "$out"
fi

# Rounds: every round runs the four configurations (both builds, one and two threads) once each,
# in turn, so that a machine whose speed drifts or whose load comes and goes meets all four alike;
# the figures of a configuration are taken over all its runs of all rounds.
raw="$(mktemp)"
trap 'rm -f "$raw"' EXIT
load_before="$(load)"
for round in $(seq "$rounds"); do
  for kind in simd scalar; do
    for threads in 1 2; do
      # Two threads is the default; FLUID_THREADS=1 keeps the whole step on the calling thread.
      env_threads=()
      [ "$threads" = 1 ] && env_threads=(FLUID_THREADS=1)
      # Each repetition's own line, like "step/9261",3,1.25,1.24,ms,...: name, iterations, wall,
      # processor; the aggregate lines (name_mean, ...) are left out.
      env -u FLUID_THREADS "${env_threads[@]}" "$build/bench/fluid_bench_$kind" \
        --benchmark_filter='step/' --benchmark_repetitions="$repetitions" \
        --benchmark_format=csv 2>/dev/null |
        grep '^"step/[0-9]*",' | sed "s/^/$kind,$threads,/" >>"$raw"
      echo "step-figures.sh: round $round of $rounds, $kind, $threads thread(s) (load $(load))" >&2
    done
  done
done
load_after="$(load)"
row_note="$rounds rounds of the four configurations in turn, $repetitions runs each a round;"
row_note="$row_note load average $load_before before and $load_after after the sitting"
[ -n "$note" ] && row_note="$note; $row_note"
runs=$((rounds * repetitions))
args="--benchmark_filter='step/' --benchmark_repetitions=$repetitions"
# Mean, median and standard deviation of every configuration's runs, as rows of the CSV file.
python3 - "$raw" "$date" "$commit" "$runs" "$args" "$row_note" >>"$out" <<'PY'
import csv, statistics, sys
raw, date, commit, runs, args, note = sys.argv[1:]
values = {}
for kind, threads, name, _iterations, wall, cpu, unit, *_ in csv.reader(open(raw)):
    key = (kind, threads, name, unit)
    values.setdefault(key, {"wall time": [], "processor time": []})
    values[key]["wall time"].append(float(wall))
    values[key]["processor time"].append(float(cpu))
out = csv.writer(sys.stdout, lineterminator="\n")
for (kind, threads, name, unit), quantities in sorted(values.items()):
    command = f"BUILD/bench/fluid_bench_{kind} {args}"
    if threads == "1":
        command = "FLUID_THREADS=1 " + command
    for quantity, xs in quantities.items():
        for statistic, value in (("mean", statistics.mean(xs)), ("median", statistics.median(xs)),
                                 ("stddev", statistics.stdev(xs) if len(xs) > 1 else 0.0)):
            out.writerow([date, commit, kind, threads, name, quantity,
                          f"{statistic} of {len(xs)}", f"{value:.4g}", unit, command, note])
PY
