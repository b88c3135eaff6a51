#!/usr/bin/env bash
# Runs one command line through the native program and through its WebAssembly build under node,
# and fails unless both print the same bytes on stdout and end with the same status.
#   compare-with-native.sh NATIVE_PROGRAM WEB_PROGRAM.js [ARGUMENTS...]
set -uo pipefail
native="$1"; web="$2"; shift 2
if [ ! -x "$native" ]; then
  echo "native program $native is missing: build the native configuration first" \
    "(cmake --build build --target $(basename "$native")) or point FLUID_NATIVE_BUILD_DIR at it" >&2
  exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$native" "$@" > "$out/native" 2> "$out/native.err"; native_status=$?
node "$web" "$@" > "$out/web" 2> "$out/web.err"; web_status=$?
if [ "$native_status" -ne "$web_status" ]; then
  echo "exit status differs: native $native_status, web $web_status" >&2
  cat "$out/web.err" >&2
  exit 1
fi
if ! cmp "$out/native" "$out/web"; then
  echo "stdout differs ($(wc -c < "$out/native") native bytes, $(wc -c < "$out/web") web bytes)" >&2
  diff "$out/native" "$out/web" | head -n 6 >&2
  exit 1
fi
echo "same $(wc -c < "$out/native") bytes, status $native_status"
