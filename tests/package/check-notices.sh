#!/usr/bin/env bash
# Every library a shipped program links must be named in the third-party notice: the shared
# libraries of a Linux program (its ELF NEEDED entries) and the DLLs a Windows program imports.
# A new dependency that nobody added to THIRD-PARTY-NOTICES.txt fails here, with its name.
# Usage: [OBJDUMP=objdump] check-notices.sh NOTICES PROGRAM...
set -euo pipefail
notices="$1"
shift
[ -s "$notices" ] || { echo "no notice file: $notices" >&2; exit 1; }
[ $# -gt 0 ] || { echo "no programs to check" >&2; exit 1; }
missing=0
for program in "$@"; do
  [ -f "$program" ] || { echo "missing program: $program" >&2; exit 1; }
  dump="$("${OBJDUMP:-objdump}" -p "$program")"
  # ELF: "  NEEDED  libSDL2-2.0.so.0"; PE: "	DLL Name: KERNEL32.dll" (named without .dll).
  libraries="$( { grep -E '^ +NEEDED ' <<<"$dump" | awk '{print $2}';
                  grep -E 'DLL Name: ' <<<"$dump" | sed 's/.*DLL Name: //; s/\.[dD][lL][lL]$//'; } || true)"
  if [ -z "$libraries" ]; then
    echo "$program: objdump found no linked library (not a dynamically linked program?)" >&2
    exit 1
  fi
  for library in $libraries; do
    if ! grep -qiF -- "$library" "$notices"; then
      echo "$(basename "$program") links $library, which $(basename "$notices") does not name" >&2
      missing=1
    fi
  done
  echo "$(basename "$program"): $(echo $libraries)"
done
exit $missing
