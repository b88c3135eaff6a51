#!/usr/bin/env bash
# The release artifacts are reproducible: scripts/package run again on the same commit, in build
# folders of its own made from nothing, writes the same bytes as the artifacts already in dist/
# (every time stamp is SOURCE_DATE_EPOCH, the commit's). On a difference it says which files
# inside the artifact differ.
# Usage: reproducible-test.sh SOURCE_DIR   (after scripts/package; builds everything once more)
set -euo pipefail
root="$(cd "$1" && pwd)"
version="$("$root/scripts/version" "$root")"
deb_version="$("$root/scripts/version" --debian "$root")"
artifacts=("fluid-sph_${deb_version}_amd64.deb" "fluid-sph-$version-windows-x86_64.zip"
  "fluid-sph-$version-web.zip")
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for artifact in "${artifacts[@]}"; do
  [ -f "$root/dist/$artifact" ] || fail "no $artifact in dist/ (scripts/package makes it)"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "== scripts/package again, in fresh build folders under $work"
FLUID_BUILD_DIR="$work/again" FLUID_DIST_DIR="$work/dist" "$root/scripts/package" >"$work/log" 2>&1 ||
  { tail -n 30 "$work/log"; fail "the second run of scripts/package failed"; }

differ=0
for artifact in "${artifacts[@]}"; do
  first="$root/dist/$artifact" second="$work/dist/$artifact"
  if cmp -s "$first" "$second"; then
    echo "same bytes: $artifact ($(stat -c %s "$first") bytes)"
    continue
  fi
  differ=1
  echo "DIFFERENT: $artifact" >&2
  mkdir -p "$work/a" "$work/b"
  case "$artifact" in
    *.deb)
      dpkg-deb -R "$first" "$work/a/$artifact"
      dpkg-deb -R "$second" "$work/b/$artifact"
      ;;
    *.zip)
      python3 -m zipfile -e "$first" "$work/a/$artifact"
      python3 -m zipfile -e "$second" "$work/b/$artifact"
      ;;
  esac
  diff -r --brief "$work/a/$artifact" "$work/b/$artifact" >&2 ||
    true  # the files that differ; none listed: only the archive's own metadata
done
[ "$differ" -eq 0 ] || fail "two runs of scripts/package on one commit wrote different bytes"
echo "two runs of scripts/package wrote the same bytes"
