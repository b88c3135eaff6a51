#!/usr/bin/env bash
# Runs docs/make-figures.sh on the committed data into a temporary folder and checks that it
# draws exactly the SVGs committed in docs/images/ and that each is well-formed XML with an <svg>
# root. Usage: tests/docs/check-figures.sh SOURCE_DIR
set -euo pipefail
root="$(cd "${1:?usage: check-figures.sh SOURCE_DIR}" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$root/docs/make-figures.sh" "$out"

status=0
committed="$(cd "$root/docs/images" && ls -1 -- *.svg | sort)"
drawn="$(cd "$out" && ls -1 -- *.svg 2>/dev/null | sort)"
if [ "$committed" != "$drawn" ]; then
  echo "the SVGs drawn differ from those committed in docs/images/:" >&2
  diff <(echo "$committed") <(echo "$drawn") >&2 || true
  status=1
fi
for svg in $drawn; do
  if ! xmllint --noout "$out/$svg"; then
    echo "$svg: not well-formed XML" >&2
    status=1
  elif [ "$(xmllint --xpath 'local-name(/*)' "$out/$svg")" != svg ]; then
    echo "$svg: the root element is not <svg>" >&2
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "drawn and well-formed: ${drawn//$'\n'/ }"
exit "$status"
