#!/usr/bin/env bash
# Times the step of both arithmetic builds at every block size, on one thread and on two, and
# appends the figures to a CSV file of bench/results (the columns of bench/results/README.md):
# for each `step/<n>` benchmark the mean, median and standard deviation of REPETITIONS runs, wall
# clock and processor time (the calling thread's only: with two threads it leaves out the
# worker's share).
#
#   bench/step-figures.sh BUILD_DIR [CSV_FILE] [NOTE]
#     BUILD_DIR   a Release build holding bench/fluid_bench_simd and bench/fluid_bench_scalar
#     CSV_FILE    where the rows go (default bench/results/epyc2-step.csv); the header is
#                 written first when the file is new
#     NOTE        said in every row, e.g. what else the machine was doing
#   REPETITIONS=3 in the environment sets the repetitions.
#
# The commit is that of the build's source tree (with "-dirty" when it has uncommitted changes);
# the note also gets the load average before and after each run, so that figures taken on a
# busy machine say so.
set -euo pipefail
if [ $# -lt 1 ]; then
  sed -n '7,13p' "$0" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/results/epyc2-step.csv}"
note="${3:-}"
repetitions="${REPETITIONS:-3}"

for kind in simd scalar; do
  [ -x "$build/bench/fluid_bench_$kind" ] || { echo "step-figures.sh: no $build/bench/fluid_bench_$kind" >&2; exit 1; }
done
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
commit="$(git -C "$source_dir" rev-parse --short=7 HEAD)"
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  commit="$commit-dirty"
fi

# One CSV field, quoted (inner quotes doubled) when it holds a comma or a quote.
quote() {
  case "$1" in
    *[,\"]*) printf '"%s"' "${1//\"/\"\"}" ;;
    *) printf '%s' "$1" ;;
  esac
}
load() {
  cut -d' ' -f1 /proc/loadavg
}

# Every row of one sitting carries the minute it began, which tells the sittings apart.
date="$(date -u +%Y-%m-%dT%H:%MZ)"
if [ ! -s "$out" ]; then
  echo 'date,commit,build,threads,benchmark,quantity,statistic,value,unit,command,note' > "$out"
fi

for kind in simd scalar; do
  for threads in 1 2; do
    args="--benchmark_filter='step/' --benchmark_repetitions=$repetitions --benchmark_report_aggregates_only=true"
    command="BUILD/bench/fluid_bench_$kind $args"
    # Two threads is the default; FLUID_THREADS=1 keeps the whole step on the calling thread.
    env_threads=()
    if [ "$threads" = 1 ]; then
      command="FLUID_THREADS=1 $command"
      env_threads=(FLUID_THREADS=1)
    fi
    before="$(load)"
    results="$(env -u FLUID_THREADS "${env_threads[@]}" "$build/bench/fluid_bench_$kind" \
      --benchmark_filter='step/' --benchmark_repetitions="$repetitions" \
      --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)"
    after="$(load)"
    row_note="load average $before before and $after after the run"
    [ -n "$note" ] && row_note="$note; $row_note"
    # Lines like "step/9261_median",3,1.25,1.24,ms,,... : name, iterations, wall, processor.
    grep '^"step/' <<<"$results" | while IFS=, read -r name _ wall cpu unit _; do
      name="${name//\"/}"
      benchmark="${name%_*}"
      statistic="${name##*_}"
      case "$statistic" in
        mean | median | stddev) ;;
        *) continue ;;
      esac
      for quantity in wall cpu; do
        if [ "$quantity" = wall ]; then value="$wall"; label="wall time"; else value="$cpu"; label="processor time"; fi
        printf '%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n' "$date" "$commit" "$kind" "$threads" \
          "$benchmark" "$label" "$statistic of $repetitions" "$value" "$unit" \
          "$(quote "$command")" "$(quote "$row_note")"
      done
    done >> "$out"
    echo "step-figures.sh: $kind, $threads thread(s): done (load $before -> $after)" >&2
  done
done
