#!/bin/sh
# Fails when a program names any part of the start-up fault injection: a wrapper (__wrap_,
# __real_), the injection's namespace or its variables.
status=0
for program in "$@"; do
  if [ ! -f "$program" ]; then
    echo "$program: no such program"
    status=1
    continue
  fi
  found=$(nm -C "$program" | grep -E '__wrap_|__real_|startup_faults|FLUID_FAULT')
  if [ -n "$found" ]; then
    echo "$program carries the start-up fault injection:"
    echo "$found"
    status=1
  fi
  strings "$program" | grep -q -E 'FLUID_FAULT|startup-faults' && {
    echo "$program names the start-up fault injection"
    status=1
  }
done
[ $status -eq 0 ] && echo "no hook in: $*"
exit $status
