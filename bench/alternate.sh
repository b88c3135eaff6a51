#!/usr/bin/env bash
# Compares benchmark programs on a machine whose speed drifts or that others share: runs them in
# turn, ROUNDS times, each with REPETITIONS repetitions of the benchmarks matching FILTER, so that
# every program meets the same load, and prints per program and benchmark the least and the median
# of all its repetitions, wall-clock and processor time in ms. The least time is the one least
# disturbed by other work; the median follows the machine's drift.
#
#   bench/alternate.sh [--repetitions N] FILTER THREADS ROUNDS PROGRAM...
#     --repetitions N  repetitions per program and round (default 5)
#     THREADS          given to the programs as FLUID_THREADS (1: the whole step on one thread)
#
# With two threads the processor time is the calling thread's only. To pin one-thread runs to a
# core, start the script under taskset (taskset -c 0 bench/alternate.sh ...).
set -euo pipefail
repetitions=5
if [ "${1:-}" = "--repetitions" ]; then
  repetitions="$2"
  shift 2
fi
if [ $# -lt 4 ]; then
  sed -n '8,10p' "$0" >&2
  exit 2
fi
filter="$1"; threads="$2"; rounds="$3"; shift 3

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for _ in $(seq "$rounds"); do
  i=0
  for program in "$@"; do
    # Rows like "step/9261",50,1.25,1.24,ms,... : name, iterations, wall, processor; the
    # aggregate rows (_mean, _median, ...) are left out.
    FLUID_THREADS=$threads "$program" --benchmark_filter="$filter" \
      --benchmark_repetitions="$repetitions" --benchmark_format=csv 2>/dev/null |
      grep '^"' | grep -v '_mean"\|_median"\|_stddev"\|_cv"' |
      while IFS=, read -r name _ wall cpu _; do
        echo "$i ${name//\"/} $wall $cpu"
      done >> "$tmp/times"
    i=$((i + 1))
  done
done

# Per program and benchmark: least and median of each column.
i=0
for program in "$@"; do
  for name in $(awk -v i="$i" '$1 == i { print $2 }' "$tmp/times" | sort -u); do
    awk -v i="$i" -v n="$name" '$1 == i && $2 == n { print $3, $4 }' "$tmp/times" > "$tmp/one"
    wall="$(cut -d' ' -f1 "$tmp/one" | sort -g)"
    cpu="$(cut -d' ' -f2 "$tmp/one" | sort -g)"
    paste <(echo "$wall") <(echo "$cpu") |
      awk -v p="$program" -v n="$name" '{ w[NR] = $1; c[NR] = $2 }
        END { m = int((NR + 1) / 2)
              printf "%-50s %-20s wall least %.3f median %.3f  cpu least %.3f median %.3f  (n=%d)\n",
                     p, n, w[1], w[m], c[1], c[m], NR }'
  done
  i=$((i + 1))
done
