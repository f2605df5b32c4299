#!/bin/bash
# The program as a person meets it on a laptop screen of 1366 x 768 under a window manager (openbox),
# started for the first time (no window place saved) with a record. The evaluation graph shows at once
# and is checked first; then the output window is shown from the "表示" menu (it goes where the graph
# stands at the first start, so the two are checked one after the other). The screenshots must show the
# whole board view (board, hands, record list and comment box) inside the screen, each tool window with
# room for its title bar and its bottom edge inside it, the graph clear of the main window's menus and
# the output window clear of the record list; the screenshots are taken once the window manager has framed
# the windows and nothing moves, however long that takes on a busy machine. The tool windows offer no
# minimize button. Ctrl+T must then turn the board: the bishop's square and
# the empty square point-symmetric to it change places. Started again, the program must show the graph
# at the same place and size. The screenshot with both tool windows is kept as SHOT_COPY. Usage:
#   real_window_screen_test.sh TAVRINE CHECKER RECORD SHOT_COPY
# RECORD is the handicap fixture: the upper side plays without its bishop (2b empty), the lower side's
# bishop stands on 8h. The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
record=$3
shot_copy=$4

xvfb_screen=1366x768x24
source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool openbox xprop

keep_data_files "$tavrine" screen
pid=
wm_pid=
trap stop_and_restore EXIT
# A first start: the graph is shown as by default, no place is saved for it or the main window.
printf '[SETTING]\r\nOUTPUT_LEVEL=0\r\n' >"$ini"

start_window_manager
unset QT_QPA_PLATFORM
"$tavrine" "$record" >"$work/program.txt" 2>&1 &
pid=$!

# The tool windows by their backgrounds: the graph's 0xFFF0F0 and the output window's 0xDCDCDC
# (COLORREF, blue first).
graph_colour=F0F0FF
output_colour=DCDCDC
# shot [SQUARE...]: a new screenshot and the checker's report of it, the two tool windows' areas included.
shot() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  "$checker" "$work/shot.png" "$@" --area "$graph_colour" "$output_colour" >"$work/check.txt"
}
shown() { ! grep -q "^area $1: none" "$work/check.txt"; }
with_graph() { shot && grep -q '^view: board grid found' "$work/check.txt" && shown "$graph_colour"; }
with_both() { shot 22 88 && grep -q "^view: board grid found" "$work/check.txt" && shown "$output_colour"; }
# mark SQUARE: the per cent of the square that is not wood in the last report.
mark() { sed -n "s/^square $1: \([0-9]*\)% not wood/\1/p" "$work/check.txt"; }

# The screen's size and a window's area in the last report; on_screen NAME X Y W H: the window with
# room for its title bar above its inside (about 20 pixels) and its bottom edge below it on the screen.
screen_size() { sed -n 's/^screen: \([0-9]*\) x \([0-9]*\)/\1 \2/p' "$work/check.txt"; }
area_of() { sed -n "s/^area $1: //p" "$work/check.txt"; }
title=16
on_screen() {
  [ "$3" -ge "$title" ] || fail "the $1 window has no room for its title bar on the screen (inside from y $3)"
  [ $(($3 + $5)) -lt "$sh" ] || fail "the $1 window's bottom edge is off the screen"
  [ $(($2 + $4)) -le "$sw" ] || fail "the $1 window reaches past the screen's right edge"
}

# settled CHECK NAME...: the check holds on a screenshot taken once the named windows are framed, and
# its report is the one of the screenshot before: the window manager has placed them, nothing moves.
last_report=
settled() {
  local check=$1; shift
  framed "$@" && "$check" || return 1
  local report
  report=$(cat "$work/check.txt")
  [ "$report" = "$last_report" ] && return 0
  last_report=$report
  return 1
}
wait_for 60 settled with_graph 'Tavrine Ver' '評価値グラフ' ||
  fail "the board view with the evaluation graph did not show in the window manager's frames"
with_graph || fail "the evaluation graph went after it showed"
cp "$work/shot.png" "$work/graph.png"
read -r ox oy < <(view_origin "$work/check.txt")
read -r sw sh < <(screen_size)
read -r gx gy gw gh < <(area_of "$graph_colour")
on_screen graph "$gx" "$gy" "$gw" "$gh"
# The menu bar and the toolbar lie above the view over the main window's width (at least the layout's 986).
if [ "$gx" -lt $((ox + 986)) ] && [ $((gy - title)) -lt "$oy" ]; then
  fail "the evaluation graph covers the main window's menus"
fi

# The first menu of the menu bar (over the toolbar, above the view) is opened by a click; "表示" is four
# menus to its right, where the keys move with its first command, "アウトプットウィンドウ表示", marked.
open_menu $((ox + 20)) $((oy - 40)) || fail "the first menu did not open"
xdotool key Right Right Right Right Return
wait_for 60 settled with_both 'アウトプット' || fail "the output window did not show in the window manager's frame"
with_both || fail "the output window went after it showed"
cp "$work/shot.png" "$shot_copy" && echo "screenshot: $shot_copy (the graph alone: $work/graph.png)"
cat "$work/check.txt"

read -r wx wy ww wh < <(area_of "$output_colour")
on_screen output "$wx" "$wy" "$ww" "$wh"
[ "$wx" -ge $((ox + 870)) ] || fail "the output window covers the record list"
"$checker" "$work/shot.png" >/dev/null || fail "the board view is not whole: board, kings, background or record list"
grep -q '^comment box: \(9[0-9]\|100\)% white' "$work/check.txt" || fail "the comment box below the board is not on the screen"
# The layout at scale 1: the bottom hand area with its shadow ends 739 right of the view's corner, the
# list's sample 870, the comment box's sample 648 below it.
[ $((ox + 739)) -lt "$sw" ] && [ $((oy + 648)) -lt "$sh" ] || fail "the board view reaches past the screen"
echo "board view at ($ox, $oy) inside the ${sw} x ${sh} screen; graph at ($gx, $gy) ${gw} x ${gh}; output at ($wx, $wy) ${ww} x ${wh}"

# Ctrl+T turns the board: the lower side's bishop (8h) shows on 2b, and 8h shows the empty 2b.
before88=$(mark 88)
before22=$(mark 22)
[ "${before88:-0}" -ge 4 ] && [ "${before22:-100}" -lt 4 ] || fail "the handicap start is not shown (88: $before88%, 22: $before22%)"
window=$(xdotool search --sync --onlyvisible --name 'Tavrine Ver' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
xdotool mousemove $((ox + 400)) $((oy + 300))
xdotool key ctrl+t
turned() { shot 22 88 && [ "$(mark 22)" -ge 4 ] && [ "$(mark 88)" -lt 4 ]; }
wait_for 30 turned || fail "Ctrl+T did not turn the board"
echo "Ctrl+T: 88 from $before88% to $(mark 88)% not wood, 22 from $before22% to $(mark 22)%"

# The tool windows' frames offer no minimize button: the window manager's minimize of a window that
# belongs to the main window takes the main window and all the others away with it.
for name in '評価値グラフ' 'アウトプット'; do
  minimizable "$name" && fail "the window $name can be minimized by itself"
done
echo "the tool windows have no minimize button"

# The graph keeps its place and outer size in the settings: started again, the program shows it where
# and as large as it was, not larger by its frame.
kill "$pid" && wait "$pid" 2>/dev/null
"$tavrine" "$record" >"$work/program.txt" 2>&1 &
pid=$!
last_report=
graph_back() { with_graph && [ "$(area_of "$graph_colour")" = "$gx $gy $gw $gh" ]; }
wait_for 60 settled graph_back 'Tavrine Ver' '評価値グラフ' || fail "the graph came back at $(area_of "$graph_colour"), not at $gx $gy $gw $gh"
echo "started again: the graph at ($gx, $gy) ${gw} x ${gh} as before"
exit 0
