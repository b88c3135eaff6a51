#!/usr/bin/env bash
# Draws the documentation's figures as SVG: the plots of docs/benchmarks.md from the measured
# figures in bench/results/ (gnuplot) and the drawing of docs/design.md from docs/design.dot
# (graphviz). The SVGs in docs/images/ are committed; run this after adding figures or changing
# the drawing.
#
#   docs/make-figures.sh [OUT_DIR]     (default docs/images)
#
# Fails when a figure a plot needs is missing from the data or gnuplot warns about its input, so
# that no plot is drawn empty. Needs gnuplot-nox, graphviz and python3 (scripts/install-deps).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/docs/images}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
results="$root/bench/results"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Tables for gnuplot, picked from the CSV files (python3's csv reader copes with quoted commands).
python3 - "$results" "$work" <<'EOF'
import csv
import os
import sys

results, work = sys.argv[1], sys.argv[2]


def rows(name):
    with open(os.path.join(results, name), newline="") as f:
        return list(csv.DictReader(f))


def fail(message):
    sys.exit("make-figures.sh: " + message)


def one(candidates, what):
    if len(candidates) != 1:
        fail(f"{len(candidates)} rows for {what}, expected one")
    return candidates[0]["value"]


# Step time per particle count: the latest sitting of bench/step-figures.sh (its rows share the
# minute the sitting began), median and standard deviation of the wall-clock time.
step = [r for r in rows("epyc2-step.csv")
        if "--benchmark_filter='step/'" in r["command"] and r["quantity"] == "wall time"]
if not step:
    fail("no rows of bench/step-figures.sh in epyc2-step.csv")
sitting = max(r["date"] for r in step)
step = [r for r in step if r["date"] == sitting]
with open(os.path.join(work, "step-title.txt"), "w") as f:
    f.write(f"commit {step[0]['commit']}, {sitting}")
for build in ("simd", "scalar"):
    for threads in ("1", "2"):
        with open(os.path.join(work, f"step-{build}-{threads}.dat"), "w") as f:
            for n in (1331, 2744, 4096, 6859, 9261):
                pick = [r for r in step if r["build"] == build and r["threads"] == threads
                        and r["benchmark"] == f"step/{n}"]
                median = one([r for r in pick if r["statistic"].startswith("median")],
                             f"{build} {threads} step/{n} median")
                spread = one([r for r in pick if r["statistic"].startswith("stddev")],
                             f"{build} {threads} step/{n} stddev")
                f.write(f"{n} {median} {spread}\n")

# A frame split into its parts: medians of the frame benchmark in the quiet sitting that timed
# the tree before the drawing changes (c56bf19) and after them (af9be5f) in turns.
frame = [r for r in rows("epyc2-frame.csv")
         if r["date"] == "2026-12-12" and r["statistic"] == "median of 150 frames"
         and r["note"].startswith("machine otherwise idle")]
parts = ("simulation", "draw submission", "finish")
for case in ("2744", "9261", "2744-near"):
    with open(os.path.join(work, f"frame-{case}.dat"), "w") as f:
        for build in ("simd", "scalar"):
            for commit, label in (("c56bf19", "before"), ("af9be5f", "after")):
                values = [one([r for r in frame if r["commit"] == commit and r["build"] == build
                               and r["benchmark"] == f"frame/{case}" and r["quantity"] == part],
                              f"{commit} {build} frame/{case} {part}")
                          for part in parts]
                f.write(f'"{build}\\n{label}" ' + " ".join(values) + "\n")

# The WebAssembly step against the native scalar step, both on one thread.
web = rows("epyc2-web.csv")
with open(os.path.join(work, "web.dat"), "w") as f:
    for n in (2744, 9261):
        values = []
        for quantity in ("processor time", "wall time"):
            for build in ("scalar", "scalar-wasm"):
                values.append(one([r for r in web if r["build"] == build
                                   and r["benchmark"] == f"step/{n}"
                                   and r["quantity"] == quantity],
                                  f"{build} step/{n} {quantity}"))
        f.write(f"{n} " + " ".join(values) + "\n")
EOF

cd "$work"
step_title="$(cat step-title.txt)"
gnuplot 2> gnuplot.log <<EOF
set terminal svg size 720,440 font 'DejaVu Sans,12' background rgb 'white'
set grid ytics lc rgb '#dddddd'
set border 3
set tics nomirror

set output '$out/step-time.svg'
set title "Time of one step (median of 3 runs, wall clock; $step_title)"
set xlabel 'particles'
set ylabel 'ms per step'
set xtics (1331, 2744, 4096, 6859, 9261)
set xrange [1000:9600]
set yrange [0:*]
set key top left
plot 'step-simd-1.dat' using 1:2:3 with yerrorlines lw 2 pt 7 lc rgb '#1f77b4' title 'vector build, one thread', \
     'step-simd-2.dat' using 1:2:3 with yerrorlines lw 2 pt 7 dt 2 lc rgb '#1f77b4' title 'vector build, two threads', \
     'step-scalar-1.dat' using 1:2:3 with yerrorlines lw 2 pt 5 lc rgb '#d62728' title 'scalar build, one thread', \
     'step-scalar-2.dat' using 1:2:3 with yerrorlines lw 2 pt 5 dt 2 lc rgb '#d62728' title 'scalar build, two threads'

reset
set terminal svg size 860,460 font 'DejaVu Sans,12' background rgb 'white'
set output '$out/frame-split.svg'
set title "A frame without a display, by part (medians, llvmpipe; before and after the drawing changes)"
set grid ytics lc rgb '#dddddd'
set border 3
set tics nomirror
set ylabel 'ms per frame'
set yrange [0:*]
set style data histograms
set style histogram rowstacked title offset 0,-1.2
set style fill solid 0.85 border rgb '#333333'
set boxwidth 0.7
set bmargin 5
set key top left
set xtics font ',10'
plot newhistogram '2744 particles' lt 1, \
       'frame-2744.dat' using 2:xtic(1) lc rgb '#1f77b4' title 'simulation step', \
       '' using 3 lc rgb '#ff7f0e' title 'draw submission', \
       '' using 4 lc rgb '#7f7f7f' title 'finish (rasteriser)', \
     newhistogram '9261 particles' lt 1, \
       'frame-9261.dat' using 2:xtic(1) lc rgb '#1f77b4' notitle, \
       '' using 3 lc rgb '#ff7f0e' notitle, \
       '' using 4 lc rgb '#7f7f7f' notitle, \
     newhistogram '2744, eye nearest and lowest' lt 1, \
       'frame-2744-near.dat' using 2:xtic(1) lc rgb '#1f77b4' notitle, \
       '' using 3 lc rgb '#ff7f0e' notitle, \
       '' using 4 lc rgb '#7f7f7f' notitle

reset
set terminal svg size 720,440 font 'DejaVu Sans,12' background rgb 'white'
set output '$out/web-step.svg'
set title "Step of the scalar build: WebAssembly in node against native, one thread (medians)"
set grid ytics lc rgb '#dddddd'
set border 3
set tics nomirror
set ylabel 'ms per step'
set xlabel 'particles'
set yrange [0:*]
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border rgb '#333333'
set key top left
plot 'web.dat' using 2:xtic(1) lc rgb '#d62728' title 'native, processor time', \
     '' using 3 lc rgb '#9467bd' title 'WebAssembly, processor time', \
     '' using 4 lc rgb '#f4a3a3' title 'native, wall clock', \
     '' using 5 lc rgb '#c9b3de' title 'WebAssembly, wall clock'
EOF
if [ -s gnuplot.log ]; then
  cat gnuplot.log >&2
  echo "make-figures.sh: gnuplot warned, see above" >&2
  exit 1
fi

dot -Tsvg "$root/docs/design.dot" -o "$out/design.svg"
echo "make-figures.sh: step-time.svg frame-split.svg web-step.svg design.svg in $out" >&2
