#!/usr/bin/env bash
# Runs a program under the openbox window manager on the display in DISPLAY (run it through
# run_under_xvfb.sh). A window manager takes the windows' moves as requests and confirms them
# later, as desktops do. A missing tool is a failure, not a reason to skip: without the window
# manager the program would check nothing it is meant to.
set -u
[ $# -ge 1 ] || { echo "usage: $0 program [args...]" >&2; exit 2; }
for tool in openbox xprop xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed (scripts/deps installs it)" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "$0: no DISPLAY" >&2; exit 1; }
config=$(mktemp -d)
# openbox names itself on the root window early in its start, before it handles the windows that
# are mapped: a window shown then may never be managed. The command it runs once it has started
# marks the moment it is ready.
openbox --sm-disable --startup "touch $config/running" >"$config/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -rf "$config"' EXIT
# A loaded machine may give the window manager little time: wait up to a minute.
for _ in $(seq 1 600); do
  if [ -e "$config/running" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    "$@"
    exit $?
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.1
done
echo "$0: openbox did not start" >&2
cat "$config/openbox.log" >&2
exit 1
