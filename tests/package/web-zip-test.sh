#!/usr/bin/env bash
# The web zip as a static host gets it: unpacked into an empty folder, it holds the page, its
# scripts and style, the manifest with its icons, the service worker, the program's script and
# wasm, the assets and the licence files, the page names the version, every file of the site has
# the bytes of the built site (BUILT_SITE, which every page case of the web tests ran on), and the
# page cases named pass against that unpacked copy, served as it is: those that show the copy is
# whole (the page starts and draws from it, lays out on a phone, works offline from its files).
# The other page cases would run on the same bytes again, so they are not repeated here.
# Usage: web-zip-test.sh SOURCE_DIR BROWSER_TEST_DIR BUILT_SITE CASE...
#   (tests dist/fluid-sph-<the tree's version>-web.zip)
set -euo pipefail
root="$(cd "$1" && pwd)"
browser="$(cd "$2" && pwd)"
built="$(cd "$3" && pwd)"
shift 3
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

for file in "$site"/*; do
  case "$(basename "$file")" in
    LICENSE.txt) cmp -s "$file" "$root/LICENSE" || fail "LICENSE.txt is not the tree's LICENSE" ;;
    THIRD-PARTY-NOTICES.txt)
      cmp -s "$file" "$root/THIRD-PARTY-NOTICES.txt" || fail "THIRD-PARTY-NOTICES.txt differs from the tree's"
      ;;
    *) cmp -s "$file" "$built/$(basename "$file")" || fail "$(basename "$file") differs from $built's" ;;
  esac
done
echo "every file of the site has the bytes of $built's"

for case in "$@"; do
  echo "== page test $case against the unpacked site"
  node "$browser/page-test.mjs" "$site" "$case"
done
