#!/usr/bin/env bash
# scripts/version on small git trees made here: it reads the number from the tree's own
# project(VERSION ...), prints cmake/FluidVersion.cmake's description of it, and with --debian
# the same with "~dev" for "-dev" (a release stays as it is); a tree without the number, an
# unknown option or a second tree is refused with no version printed.
# Usage: version-script-test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
script="$(cd "$1" && pwd)/scripts/version"
work="$2"
rm -rf "$work"
mkdir -p "$work/repo"
repo="$(cd "$work/repo" && pwd)"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
git_() { git -C "$repo" -c user.name=test -c user.email=test@test "$@" >/dev/null; }
# expect WHAT EXPECTED ARGS...: the script's output for ARGS is exactly EXPECTED.
expect() {
  local what="$1" expected="$2" got
  shift 2
  if ! got="$("$script" "$@" 2>"$work/stderr")"; then
    fail "$what: failed: $(cat "$work/stderr")"
  elif [ "$got" != "$expected" ]; then
    fail "$what: expected '$expected', got '$got'"
  else
    echo "ok: $what: $got"
  fi
}
# refused WHAT ARGS...: the script fails, prints nothing on stdout and says why on stderr.
refused() {
  local what="$1" got status=0
  shift
  got="$("$script" "$@" 2>"$work/stderr")" || status=$?
  if [ "$status" = 0 ] || [ -n "$got" ] || [ ! -s "$work/stderr" ]; then
    fail "$what: status $status, stdout '$got', stderr '$(cat "$work/stderr")'"
  else
    echo "ok: $what: refused ($(head -n1 "$work/stderr"))"
  fi
}

refused "a tree without CMakeLists.txt" "$repo"
echo 'project(other VERSION 2.0.0 LANGUAGES C)' >"$repo/CMakeLists.txt"
refused "a CMakeLists.txt without the project's number" "$repo"

# The number comes from the tree asked about, not from the script's own tree.
echo 'project(sph_fluid VERSION 3.4.5 LANGUAGES C CXX)' >"$repo/CMakeLists.txt"
expect "a tree without git" "3.4.5-dev" "$repo"
expect "a tree without git, for Debian" "3.4.5~dev" --debian "$repo"

git_ init -q
git_ add CMakeLists.txt
git_ commit -q -m one
hash="$(git -C "$repo" rev-parse --short=12 HEAD)"
expect "a commit" "3.4.5-dev.g$hash" "$repo"
expect "a commit, for Debian (option after the tree)" "3.4.5~dev.g$hash" "$repo" --debian

git_ tag -a v3.4.5 -m release
expect "the release" "3.4.5" "$repo"
expect "the release, for Debian" "3.4.5" --debian "$repo"

echo '# changed' >>"$repo/CMakeLists.txt"
expect "the release changed" "3.4.5-dev.0.g$hash.dirty" "$repo"
expect "the release changed, for Debian" "3.4.5~dev.0.g$hash.dirty" --debian "$repo"

refused "an unknown option" --deb "$repo"
refused "two trees" "$repo" "$repo"

# Without a tree it tells its own, as scripts/package asks for it.
own="$("$script")"
[ "$own" = "$("$script" "$1")" ] || fail "its own tree: '$own' is not the version of $1"
case "$own" in
  [0-9]*.[0-9]*.[0-9]*) echo "ok: its own tree: $own" ;;
  *) fail "its own tree: '$own' is not a version" ;;
esac

[ "$failures" = 0 ] || {
  echo "$failures failed" >&2
  exit 1
}
