#!/usr/bin/env bash
# Mean absolute pixel difference between what two builds draw for the same key script: records
# the script headlessly with each build's fluid_record_<build> (PNG output) and compares the
# pictures of equal frame number channel by channel (RGB, 0 to 255).
#
#   bench/window/picture_difference.sh BUILD_BEFORE BUILD_AFTER [simd|scalar] [FRAMES] [EVERY] [KEYS]
#     defaults: simd, 900 frames, every 10th kept, bench/window/pictures.keys
#
# Prints, per compared frame, the mean difference and the share of pixels that differ at all,
# then the mean over all frames. Needs ImageMagick's compare (scripts/install-deps).
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '5,10p' "$0" >&2
  exit 2
fi
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
before="$(cd "$1" && pwd)"
after="$(cd "$2" && pwd)"
kind="${3:-simd}"
frames="${4:-900}"
every="${5:-10}"
keys="$(cd "$(dirname "${6:-$here/pictures.keys}")" && pwd)/$(basename "${6:-$here/pictures.keys}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for side in before after; do
  build="$before"
  [ "$side" = after ] && build="$after"
  mkdir -p "$work/$side"
  env -u DISPLAY "$build/tools/fluid_record_$kind" --frames "$frames" --every "$every" \
    --keys "$keys" --out "$work/$side/" >"$work/$side.log" 2>&1 ||
    { cat "$work/$side.log" >&2; exit 1; }
done
total=0
count=0
for picture in "$work"/before/*.png; do
  name="$(basename "$picture")"
  # compare prints its figure on standard error and exits 1 when the pictures differ.
  mae=$(compare -metric MAE "$picture" "$work/after/$name" null: 2>&1 >/dev/null || true)
  changed=$(compare -metric AE "$picture" "$work/after/$name" null: 2>&1 >/dev/null || true)
  # MAE comes as "Q16 (normalised)"; 255 times the normalised value is the 0-255 figure.
  mean=$(awk -v m="$mae" 'BEGIN { split(m, f, "[()]"); printf "%.4f", f[2] * 255 }')
  echo "$name: mean $mean, pixels changed $changed"
  total=$(awk -v t="$total" -v m="$mean" 'BEGIN { print t + m }')
  count=$((count + 1))
done
awk -v t="$total" -v c="$count" \
  'BEGIN { printf "%d frames: mean absolute difference %.4f (0-255 per channel)\n", c, t / c }'
