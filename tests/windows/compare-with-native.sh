#!/usr/bin/env bash
# Runs a Windows program (under wine) and the native Linux build of the same program with the
# same arguments and fails unless they print the same bytes:
#   compare-with-native.sh WINDOWS_PROGRAM.exe NATIVE_PROGRAM [ARGS...]
# An argument @FILE names a file of the source tree; the Windows program gets it as Z:FILE.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
windows="$1" native="$2"
shift 2
native_args=() windows_args=()
for a in "$@"; do
  if [ "${a#@}" != "$a" ]; then
    native_args+=("${a#@}") windows_args+=("Z:${a#@}")
  else
    native_args+=("$a") windows_args+=("$a")
  fi
done
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"$native" "${native_args[@]}" > "$out/native"
"$here/../../cmake/wine-run.sh" "$windows" "${windows_args[@]}" > "$out/windows"
if cmp "$out/native" "$out/windows"; then
  echo "same $(wc -c < "$out/native") bytes"
else
  exit 1
fi
