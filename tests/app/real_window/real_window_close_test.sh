#!/bin/bash
# Closing the main window ends the program, under a window manager (openbox), with the evaluation graph
# and the output window shown beside it, on a record of 80 moves, in two runs:
#   1. after a kifu analysis at level 1 has ended and the record has been opened again (Ctrl+O, "破棄" at
#      the question, the file dialog), Alt+F4 on the main window;
#   2. while a kifu analysis at level 40 runs (about a second a position), Alt+F4 on the main window and
#      "破棄" at the question.
# Each time the process must end and take all its windows with it. The screenshot of a process that
# stayed is kept as SHOT. Usage:
#   real_window_close_test.sh TAVRINE CHECKER SHOT
# The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
shot_copy=$3

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool openbox xprop

keep_data_files "$tavrine" close
pid=
wm_pid=
trap stop_and_restore EXIT
start_window_manager
unset QT_QPA_PLATFORM

# The record: the two rooks go to and fro along their ranks, the first player's over ten moves, the
# second's over eight, so that no position comes back before the 80th move.
record="$work/rooks.csa"
first=(28 38 48 58 68 78 68 58 48 38)
second=(82 72 62 52 42 52 62 72)
{
  printf 'V2.2\r\nN+先手\r\nN-後手\r\nPI\r\n+\r\n'
  for ((i = 0; i < 40; i++)); do
    printf '+%s%sHI\r\n' "${first[i % 10]}" "${first[(i + 1) % 10]}"
    printf -- '-%s%sHI\r\n' "${second[i % 8]}" "${second[(i + 1) % 8]}"
  done
  printf '%%TORYO\r\n'
} >"$record"

# start LEVEL: the program with the record, the graph shown, the output window shown from the "表示" menu
# and the analysis level in the settings; returns once all three windows are framed.
start() {
  printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nOUTPUT_LEVEL=5\r\nOUTPUT_FILE=YES\r\nHASH_SIZE=10\r\nTHREAD_NUM=1\r\n' >"$ini"
  printf 'EVAL_GRAPH_DISP=YES\r\nEVAL_GRAPH_POS_X=1030\r\nEVAL_GRAPH_POS_Y=20\r\nEVAL_GRAPH_POS_W=360\r\nEVAL_GRAPH_POS_H=220\r\n' >>"$ini"
  printf '[KIF_ANALYSIS]\r\nLEVEL=%s\r\n' "$1" >>"$ini"
  rm -f "$log"
  "$tavrine" "$record" >"$work/program.txt" 2>&1 &
  pid=$!
  wait_for 60 view_found || fail "the board view did not show"
  wait_for 60 framed 'Tavrine Ver' '評価値グラフ' || fail "the main window and the graph were not framed"
  read -r ox oy < <(view_origin "$work/check.txt")
  # "表示" is four menus right of the first; its first command shows the output window.
  open_menu $((ox + 20)) $((oy - 40)) || fail "the first menu did not open"
  xdotool key Right Right Right Right Return
  wait_for 60 framed 'アウトプット' || fail "the output window did not show"
  main=$(xdotool search --sync --onlyvisible --name 'Tavrine Ver' | head -n 1)
}

# analyse: "研究" is five menus right of the first; "棋譜解析" is second from its end; the dialog's start
# button has the focus.
analyse() {
  open_menu $((ox + 20)) $((oy - 40)) || fail "the first menu did not open"
  xdotool key Right Right Right Right Right Up Up Return
  wait_for 30 framed '^棋譜解析$' || fail "the study menu did not open the kifu analysis dialog"
  local dialog
  dialog=$(xdotool search --onlyvisible --name '^棋譜解析$' | head -n 1)
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  # Like the tool windows, the dialog has no minimize button of its own.
  minimizable '^棋譜解析$' && fail "the kifu analysis dialog can be minimized by itself"
  xdotool key space
  wait_for 30 grep -a -q '棋譜解析開始' "$log" || fail "the analysis did not start"
}

# A window of the program other than the main window, the graph, the output window and the dialog:
# the message box or the file dialog on top.
known_windows() {
  for name in 'Tavrine Ver' '評価値グラフ' 'アウトプット' '^棋譜解析$'; do
    xdotool search --onlyvisible --name "$name" 2>/dev/null
  done
}
top_window() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v -x -F "$(known_windows)" | tail -n 1; }
has_top_window() { [ -n "$(top_window)" ]; }
# press_in_top KEY...: the keys to the window on top once it has the focus.
press_in_top() {
  wait_for 30 has_top_window || fail "no box or dialog came up"
  local top
  top=$(top_window)
  xdotool windowactivate --sync "$top" 2>/dev/null || xdotool windowfocus --sync "$top"
  xdotool key "$@"
}

# closes_all WHEN [discard]: Alt+F4 on the main window, with discard "破棄" at the question when one
# comes, ends the process within the bound, every window with it.
ended() { ! kill -0 "$pid" 2>/dev/null; }
closes_all() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  xdotool key alt+F4
  local start=$SECONDS answered=
  until ended; do
    if [ -n "${2:-}" ] && [ -z "$answered" ] && has_top_window; then
      press_in_top Tab space
      answered=" (\"破棄\" $((SECONDS - start)) s after the close)"
    fi
    if [ $((SECONDS - start)) -ge 60 ]; then
      import -window root "$shot_copy" 2>/dev/null
      echo "--- windows shown:"
      xdotool search --onlyvisible --pid "$pid" getwindowname %@ 2>/dev/null
      fail "$1: the process did not end after its main window closed"
    fi
    sleep 0.5
  done
  wait "$pid" 2>/dev/null
  echo "$1: ended $((SECONDS - start)) s after the close$answered"
  pid=
}

# 1. The analysis at level 1 to its end, its box answered, the record opened again, then the close.
start 1
analyse
wait_for 120 grep -a -q '棋譜解析終了' "$log" || fail "the analysis did not end"
press_in_top Return
# The analysis changed the record: Ctrl+O asks first; Tab goes from "保存" to "破棄". The file dialog
# takes the record's path and opens it.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
xdotool key ctrl+o
press_in_top Tab space
wait_for 30 has_top_window || fail "the file dialog did not come up"
press_in_top ctrl+a
xdotool type --delay 20 "$record"
xdotool key Return
wait_for 30 eval '! has_top_window' || fail "the file dialog did not close"
wait_for 30 view_found || fail "the board view did not show the record again"
closes_all "after the analysis and the record opened again"

# 2. The analysis at level 40, closed while it runs once it has changed the record: "破棄" at the question.
start 40
analyse
wait_for 60 grep -a -q '評価値' "$log" || fail "the analysis did not reach its first position's value"
grep -a -q '棋譜解析終了' "$log" && fail "the analysis had ended before the close: nothing was closed during it"
closes_all "during the analysis" discard
exit 0
