# Shared by the real-window tests (sourced): the run moves onto a virtual screen, and the files of the
# program's data folder that a run changes are put back after it.

# in_xvfb SCRIPT ARGS...: runs the script again inside xvfb-run, unless it runs there already; the
# screen is 1400 x 900 unless the script sets xvfb_screen (WIDTHxHEIGHTxDEPTH) before.
in_xvfb() {
  if [ -z "${TAVRINE_IN_XVFB:-}" ]; then
    export TAVRINE_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 ${xvfb_screen:-1400x900x24}" "$@"
  fi
}

# start_window_manager: openbox on the virtual screen, as a desktop frames windows (title bars, borders,
# its own placement); returns once it runs. Its id is in $wm_pid for the script's cleanup.
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  local start=$SECONDS
  until xdotool search --class Openbox >/dev/null 2>&1; do
    kill -0 "$wm_pid" 2>/dev/null || { echo "openbox did not start"; exit 1; }
    [ $((SECONDS - start)) -lt 60 ] || { echo "openbox did not come up"; exit 1; }
    sleep 0.2
  done
}

# framed NAME...: a shown window of each title (a pattern) has been taken in by the window manager, which
# set its frame's extents on it: from then on its title bar is there and the manager moves it no more.
# Before that a window may show unframed at the place the program asked for.
framed() {
  local name id
  for name in "$@"; do
    id=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1)
    [ -n "$id" ] && xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = ' || return 1
  done
}

# minimizable NAME: the shown window of that title may be minimized by itself: its Motif hints (functions
# and decorations, the second and third numbers) hold the minimize bit or "all", or are missing.
minimizable() {
  local hints functions decorations
  hints=$(xprop -id "$(xdotool search --onlyvisible --name "$1" | head -n 1)" _MOTIF_WM_HINTS)
  read -r functions decorations < <(echo "$hints" | sed -n 's/.* = 0x[0-9a-f]*, \(0x[0-9a-f]*\), \(0x[0-9a-f]*\),.*/\1 \2/p')
  [ -z "$functions" ] || [ $((functions & 0x9)) -ne 0 ] || [ $((decorations & 0x21)) -ne 0 ]
}

# menu_shown: a menu of the program ($pid) is open on the screen: the program shows more windows than the
# $windows_before it showed before the click (a menu is a window of its own).
menu_shown() { [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -gt "$windows_before" ]; }
# open_menu X Y: clicks the menu bar at (X, Y) and returns once its menu is open, so that the keys that
# follow go to it; 1 when no menu opened.
open_menu() {
  windows_before=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)
  xdotool mousemove "$1" "$2" click 1
  wait_for 20 menu_shown
}

# need_tools TOOL...: ends the test when one of the tools is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 1; }
  done
}

# keep_data_files TAVRINE NAME: makes the work folder $work (/tmp/tavrine_real_NAME_XXXXXX) and keeps
# there the program's settings $ini and log file $log, which restore_files puts back.
keep_data_files() {
  work=$(mktemp -d "/tmp/tavrine_real_$2_XXXXXX")
  ini="$(dirname "$1")/Data/Tavrine.ini"
  log="$(dirname "$1")/Data/Tavrine.log"
  keep_files "$work" "$ini" "$log"
}

# keep_files WORK FILE...: copies the existing files into the folder WORK.
keep_files() {
  local work=$1; shift
  local f
  for f in "$@"; do
    [ -f "$f" ] && cp -p "$f" "$work/saved.$(basename "$f")"
  done
  return 0
}

# restore_files WORK FILE...: puts the kept files back and removes those that did not exist before.
restore_files() {
  local work=$1; shift
  local f
  for f in "$@"; do
    if [ -f "$work/saved.$(basename "$f")" ]; then cp -p "$work/saved.$(basename "$f")" "$f"; else rm -f "$f"; fi
  done
}

# stop_and_restore: a script's cleanup at its exit: the program ($pid) and the window manager ($wm_pid)
# end, when they run; the kept data files come back and the work folder goes.
stop_and_restore() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  restore_files "$work" "$ini" "$log"
  rm -rf "$work"
}

# wait_for SECONDS COMMAND...: polls the command twice a second until it succeeds (0) or the time is up
# (1); between polls it calls the script's own `alive`, which ends the test when the program has ended.
wait_for() {
  local limit=$1; shift
  local start=$SECONDS
  until "$@"; do
    alive
    [ $((SECONDS - start)) -lt "$limit" ] || return 1
    sleep 0.5
  done
}

# view_origin CHECK_REPORT: the view's top-left corner on the screen ("X Y") as the checker found it.
view_origin() {
  sed -n 's/^view: board grid found, view at (\(-*[0-9]*\), \(-*[0-9]*\)).*/\1 \2/p' "$1"
}

# The usual checks of a test script over its globals $work, $pid, $log, $checker and $shot_copy; a script
# defines its own after sourcing this file where it needs more.
# fail MESSAGE: ends the test with the message, the checker's last report, a screenshot kept as
# $shot_copy, the program's windows and the tail of its log.
fail() {
  echo "$1"
  cat "$work/check.txt" 2>/dev/null
  import -window root "$work/shot.png" 2>/dev/null && cp "$work/shot.png" "$shot_copy" && echo "screenshot: $shot_copy"
  echo "--- windows shown:"
  xdotool search --onlyvisible --pid "$pid" getwindowname %@ 2>/dev/null
  echo "--- log tail:"
  tail -n 30 "$log" 2>/dev/null | tr -d '\r'
  exit 1
}
# alive: ends the test when the program has ended.
alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.txt")"; }
# view_found: a new screenshot in which the checker finds the board view by its grid and background.
view_found() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  "$checker" "$work/shot.png" >"$work/check.txt"
  grep -q '^view: board grid found' "$work/check.txt" && grep -q '^background: 6 of 6' "$work/check.txt"
}
