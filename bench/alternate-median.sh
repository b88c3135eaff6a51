#!/usr/bin/env bash
# Compares benchmark programs on a machine whose speed drifts: runs them in turn, ROUNDS times,
# each with five repetitions of the benchmarks matching FILTER, and prints per program and
# benchmark the least and the median of all repetitions (wall-clock ms).
#   bench/alternate-median.sh FILTER THREADS ROUNDS PROGRAM...
# THREADS is given to the programs as FLUID_THREADS (1: everything on one thread).
filter="$1"; threads="$2"; rounds="$3"; shift 3
tmp=$(mktemp -d)
for r in $(seq "$rounds"); do
  i=0
  for program in "$@"; do
    FLUID_THREADS=$threads "$program" --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null |
      grep '^"' | grep -v '_mean"\|_median"\|_stddev"\|_cv"' | while IFS=, read -r name _ rt _; do echo "$rt" >> "$tmp/$i.${name//[\"\/]/_}"; done
    i=$((i+1))
  done
done
i=0
for program in "$@"; do
  for f in "$tmp/$i."*; do
    n=${f##*/}; sort -g "$f" | awk -v p="$program" -v n="${n#*.}" '{a[NR]=$1} END{printf "%-50s %-14s min %.3f median %.3f (n=%d)\n", p, n, a[1], a[int((NR+1)/2)], NR}'
  done
  i=$((i+1))
done
rm -rf "$tmp"
