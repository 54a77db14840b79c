#!/usr/bin/env bash
# Runs a program on a fresh virtual X display through the real X11 platform. Several test runs may
# start displays at the same moment; a display number that another one took first is tried again
# with the next number.
set -u
[ $# -ge 1 ] || { echo "usage: $0 program [args...]" >&2; exit 2; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
base=$(( 100 + ($$ % 800) ))
for attempt in 0 1 2 3 4; do
  server=$(( base + attempt * 7 ))
  xvfb-run -n "$server" -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$@" 2> >(tee "$log" >&2)
  rc=$?
  wait
  if [ $rc -ne 0 ] && grep -q "Xvfb failed to start" "$log"; then
    continue
  fi
  exit $rc
done
echo "$0: no virtual display could be started" >&2
exit 1
