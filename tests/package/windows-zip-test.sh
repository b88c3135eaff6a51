#!/usr/bin/env bash
# The Windows zip as a user gets it: unpacked into an empty folder, it holds both programs, the
# assets, README.txt and the licence files, and each program, started from that folder under
# wine as a double-click would start it, opens its window, draws the water, answers its keys and
# ends with exit code 0 when closed (the "run" case of tests/windows/e2e.sh).
# Usage: windows-zip-test.sh SOURCE_DIR PROBE.exe
#   (tests dist/fluid-sph-<the tree's version>-windows-x86_64.zip)
set -euo pipefail
root="$(cd "$1" && pwd)"
probe="$(realpath "$2")"
version="$("$root/scripts/version" "$root")"
name="fluid-sph-$version-windows-x86_64"
zip="$root/dist/$name.zip"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no archive $zip (scripts/package makes it)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 -m zipfile -e "$zip" "$work"
[ "$(ls "$work")" = "$name" ] || fail "the archive does not hold one folder $name: $(ls "$work")"
folder="$work/$name"
expected="LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt fluid_scalar.exe fluid_simd.exe graph.bmp shader.bin torvanine.dds water.bin"
[ "$(cd "$folder" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')" = "$expected" ] ||
  fail "the folder holds: $(ls "$folder" | tr '\n' ' ')"
grep -q "SPH fluid $version" "$folder/README.txt" || fail "README.txt does not name version $version"
grep -q "Windows 8 or later" "$folder/README.txt" || fail "README.txt does not say what it needs"
grep -q "winpthreads" "$folder/THIRD-PARTY-NOTICES.txt" || fail "the notices leave out winpthreads"

for program in fluid_simd fluid_scalar; do
  echo "== $program.exe from the unpacked folder"
  "$root/tests/windows/e2e.sh" "$folder/$program.exe" "$probe" run
done
echo "both programs run from the unpacked archive"
