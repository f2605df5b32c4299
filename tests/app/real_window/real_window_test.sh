#!/bin/bash
# Starts the program with a game record on a virtual screen, takes screenshots of the whole screen
# until the checker finds the board view as it should look (or about 20 seconds have passed), then
# ends the program; the last screenshot is kept as SHOT_COPY. Usage:
#   real_window_test.sh TAVRINE CHECKER RECORD SHOT_COPY
# The program reads its settings from its own data folder: for the run they place the main window at
# the screen's corner with no tool window over it, and the settings found there are put back after.
set -u
tavrine=$1
checker=$2
record=$3
shot_copy=$4

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"

work=$(mktemp -d /tmp/tavrine_real_window_XXXXXX)
ini="$(dirname "$tavrine")/Data/Tavrine.ini"
keep_files "$work" "$ini"
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  restore_files "$work" "$ini"
  rm -rf "$work"
}
trap cleanup EXIT
printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nEVAL_GRAPH_DISP=NO\r\n' >"$ini"

unset QT_QPA_PLATFORM
"$tavrine" "$record" >"$work/program.txt" 2>&1 &
pid=$!

status=1
start=$SECONDS
while [ $((SECONDS - start)) -lt 60 ]; do
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended early:"
    cat "$work/program.txt"
    exit 1
  fi
  import -window root "$work/shot.png" 2>/dev/null || continue
  if "$checker" "$work/shot.png" >"$work/check.txt"; then
    status=0
    break
  fi
done
cat "$work/check.txt" 2>/dev/null
cp "$work/shot.png" "$shot_copy" 2>/dev/null && echo "screenshot: $shot_copy"
exit $status
