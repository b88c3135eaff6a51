#!/usr/bin/env bash
# Compares benchmark programs on a busy machine: runs them in turn, ROUNDS times, each with ten
# repetitions of the benchmarks matching FILTER, and prints per program and benchmark the least
# wall-clock and the least CPU time seen. Taking turns puts every program under the same load;
# the least time is the one least disturbed by other work.
#   bench/alternate-min.sh FILTER THREADS ROUNDS PROGRAM...
# THREADS is given to the programs as FLUID_THREADS (1: force passes on one thread).
set -euo pipefail
filter="$1"; threads="$2"; rounds="$3"; shift 3
declare -A real cpu
for _ in $(seq "$rounds"); do
  for program in "$@"; do
    while IFS=, read -r name _ rt ct _; do
      key="$program $name"
      if [[ -z "${real[$key]:-}" ]] || (( $(echo "$rt < ${real[$key]}" | bc) )); then real[$key]=$rt; fi
      if [[ -z "${cpu[$key]:-}" ]] || (( $(echo "$ct < ${cpu[$key]}" | bc) )); then cpu[$key]=$ct; fi
    done < <(FLUID_THREADS=$threads "$program" --benchmark_filter="$filter" \
               --benchmark_repetitions=10 --benchmark_format=csv 2>/dev/null |
             grep '^"' | grep -v '_mean"\|_median"\|_stddev"\|_cv"')
  done
done
for key in "${!real[@]}"; do
  printf '%-60s least wall %8.3f ms  least CPU %8.3f ms\n' "$key" "${real[$key]}" "${cpu[$key]}"
done | sort
