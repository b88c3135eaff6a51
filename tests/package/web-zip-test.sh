#!/usr/bin/env bash
# The web zip as a static host gets it: unpacked into an empty folder, it holds the page, its
# scripts and style, the manifest with its icons, the service worker, the program's script and
# wasm, the assets and the licence files, the page
# names the version, and the page tests (tests/web/browser/page-test.mjs, chromium) pass against
# that unpacked copy, served as it is.
# Usage: web-zip-test.sh SOURCE_DIR BROWSER_TEST_DIR CASE...
#   (tests dist/fluid-sph-<the tree's version>-web.zip)
set -euo pipefail
root="$(cd "$1" && pwd)"
browser="$(cd "$2" && pwd)"
shift 2
version="$("$root/scripts/version" "$root")"
name="fluid-sph-$version-web"
zip="$root/dist/$name.zip"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no archive $zip (scripts/package makes it)"
[ $# -gt 0 ] || fail "no page test cases named"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 -m zipfile -e "$zip" "$work"
[ "$(ls "$work")" = "$name" ] || fail "the archive does not hold one folder $name: $(ls "$work")"
site="$work/$name"
expected="LICENSE.txt THIRD-PARTY-NOTICES.txt fluid_scalar.js fluid_scalar.wasm graph.bmp icon-192.png icon-512.png index.html manifest.json page.css page.js shader.bin sw.js torvanine.dds touch.js water.bin"
[ "$(cd "$site" && LC_ALL=C ls | tr '\n' ' ' | sed 's/ $//')" = "$expected" ] ||
  fail "the site holds: $(ls "$site" | tr '\n' ' ')"
grep -qF "<span id=\"version\">$version</span>" "$site/index.html" ||
  fail "the page does not name version $version"

for case in "$@"; do
  echo "== page test $case against the unpacked site"
  node "$browser/page-test.mjs" "$site" "$case"
done
