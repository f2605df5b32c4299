#!/bin/bash
# The kifu analysis in the program's window on a virtual screen. The program starts with a record of five
# moves and a resignation (the third move gives the bishop away), the evaluation graph shown beside the
# main window and the analysis level 1 in the settings. The "研究" menu opens the dialog ("棋譜解析",
# second from the menu's end), the start button (the dialog's first control, focused) starts the analysis,
# and its end is announced by a message box. Then the record list's lines carry the values and marks
# after the move columns, where there was nothing before, and the graph shows the points of the five
# moves. The screenshot with the analysed record is kept as SHOT. Usage:
#   real_window_kifu_analysis_test.sh TAVRINE CHECKER RECORD SHOT
# The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
record=$3
shot_copy=$4

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool convert

keep_data_files "$tavrine" kifu
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  restore_files "$work" "$ini" "$log"
  rm -rf "$work"
}
trap cleanup EXIT
printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nOUTPUT_LEVEL=5\r\nOUTPUT_FILE=YES\r\nHASH_SIZE=10\r\nTHREAD_NUM=1\r\n' >"$ini"
printf 'EVAL_GRAPH_DISP=YES\r\nEVAL_GRAPH_POS_X=1030\r\nEVAL_GRAPH_POS_Y=20\r\nEVAL_GRAPH_POS_W=360\r\nEVAL_GRAPH_POS_H=220\r\n' >>"$ini"
printf '[KIF_ANALYSIS]\r\nLEVEL=1\r\n' >>"$ini"
rm -f "$log"

unset QT_QPA_PLATFORM
"$tavrine" "$record" >"$work/program.txt" 2>&1 &
pid=$!

# dark_pixels X Y W H: the pixels of that screen rectangle in the last screenshot darker than mid grey.
dark_pixels() {
  convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage -colorspace Gray -threshold 50% \
    -negate -format '%[fx:round(mean*w*h)]' info:
}
# coloured_pixels X Y W H: the pixels of that rectangle whose red, green and blue differ by more than 60.
coloured_pixels() {
  convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage \
    -fx 'max(max(abs(r-g),abs(g-b)),abs(r-b)) > 0.235 ? 1 : 0' -colorspace Gray -format '%[fx:round(mean*w*h)]' info:
}

wait_for 60 view_found || fail "the board view did not show"
read -r ox oy < <(view_origin "$work/check.txt")
echo "view at ($ox, $oy)"
graph_window() { xdotool search --onlyvisible --name '評価値グラフ' | head -n 1; }
wait_for 30 eval '[ -n "$(graph_window)" ]' || fail "the evaluation graph is not shown"
eval "$(xdotool getwindowgeometry --shell "$(graph_window)" | sed 's/^/graph_/')"
echo "graph at ($graph_X, $graph_Y) size ${graph_WIDTH}x${graph_HEIGHT}"

# The record list's lines 1 to 5 right of the move columns (28 half-width columns of 6 pixels from the
# list's left at 746 + 4): empty before the analysis.
list_x=$((ox + 746 + 4 + 28 * 6 + 6))
list_y=$((oy + 114 + 16))
list_w=80
list_h=80
before_list=$(dark_pixels "$list_x" "$list_y" "$list_w" "$list_h")
before_graph=$(coloured_pixels "$graph_X" "$graph_Y" "$graph_WIDTH" "$graph_HEIGHT")
echo "before: $before_list dark pixels after the move columns, $before_graph coloured pixels in the graph"

# The first menu of the menu bar is opened by a click; "研究" is five menus to its right, opened with its
# first command marked; Up wraps to its last ("ベンチマーク") and Up again marks "棋譜解析" before it.
window=$(xdotool search --sync --onlyvisible --name 'Tavrine' | head -n 1)
open_menu $((ox + 20)) 10 || fail "the first menu did not open"
xdotool key Right Right Right Right Right Up Up Return
dialog() { xdotool search --onlyvisible --name '^棋譜解析$' | head -n 1; }
wait_for 30 eval '[ -n "$(dialog)" ]' || fail "the study menu did not open the kifu analysis dialog"
xdotool windowactivate --sync "$(dialog)" 2>/dev/null
xdotool windowfocus --sync "$(dialog)" 2>/dev/null
xdotool key space
wait_for 120 grep -a -q '棋譜解析終了' "$log" || fail "the analysis did not end"
other_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v -x "$window" | grep -v -x "$(dialog)" | grep -v -x "$(graph_window)"; }
wait_for 30 eval '[ -n "$(other_windows)" ]' || fail "no message box announced the end"
import -window root "$work/done.png" 2>/dev/null && cp "$work/done.png" "${shot_copy%.png}_done.png"
xdotool windowfocus --sync "$(other_windows | head -n 1)" 2>/dev/null
xdotool key Return
wait_for 30 eval '[ -z "$(other_windows)" ]' || fail "the message box did not close"
[ "$before_list" -le 5 ] || fail "the record list had text after the move columns before the analysis"
# The list and the graph are drawn anew after the box has gone: a screenshot once both show the analysis.
analysis_drawn() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  after_list=$(dark_pixels "$list_x" "$list_y" "$list_w" "$list_h")
  after_graph=$(coloured_pixels "$graph_X" "$graph_Y" "$graph_WIDTH" "$graph_HEIGHT")
  [ "$after_list" -ge 150 ] && [ "$after_graph" -ge $((before_graph + 20)) ]
}
wait_for 30 analysis_drawn
cp "$work/shot.png" "$shot_copy" && echo "screenshot of the analysed record: $shot_copy"
echo "after: $after_list dark pixels after the move columns, $after_graph coloured pixels in the graph"
[ "$after_list" -ge 150 ] || fail "the record list shows no values or marks after the analysis"
[ "$after_graph" -ge $((before_graph + 20)) ] || fail "the graph shows no points of the analysis"
echo "the analysed record's list shows values and marks; the graph shows its points"
exit 0
