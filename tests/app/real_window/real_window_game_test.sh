#!/bin/bash
# A person's game against the engine at level 1 in the program's window on a virtual screen. With no
# game yet, Ctrl+R opens the new-game dialog and Enter starts the game the settings name (the person
# first, the engine second); the person's moves are clicks at board squares found in a screenshot, each
# engine reply is awaited in the log file, then the person resigns from the "対局" menu. The log must
# show every move and the resignation, and the screenshot after the game the board view with its record
# list; the screenshot of the game in progress is kept as SHOT_COPY. Usage:
#   real_window_game_test.sh TAVRINE CHECKER SHOT_COPY
# The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
shot_copy=$3

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool

keep_data_files "$tavrine" game
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  restore_files "$work" "$ini" "$log"
  rm -rf "$work"
}
trap cleanup EXIT
printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nEVAL_GRAPH_DISP=NO\r\nOUTPUT_LEVEL=5\r\nOUTPUT_FILE=YES\r\nHASH_SIZE=10\r\nTHREAD_NUM=1\r\n' >"$ini"
printf '[GAME]\r\nSENTE_PLAYER=0\r\nGOTE_PLAYER=1\r\nSENTE_LEVEL=1\r\nGOTE_LEVEL=1\r\nSENTE_NAME=Person\r\n' >>"$ini"
rm -f "$log"

unset QT_QPA_PLATFORM
"$tavrine" >"$work/program.txt" 2>&1 &
pid=$!

# The kings may have left their squares in the game, so after it only the record list's check counts
# besides the view's.
list_filled() {
  view_found || return 1
  local white dark
  read -r white dark < <(sed -n 's/^record list: \([0-9]*\)% white, \([0-9]*\) dark text pixels.*/\1 \2/p' "$work/check.txt")
  [ "${white:-0}" -ge 70 ] && [ "${dark:-0}" -ge 20 ]
}
moves_logged() { [ "$(grep -c '指手:' "$log" 2>/dev/null)" -ge "$1" ]; }

wait_for 60 view_found || fail "the board view did not show"
read -r ox oy < <(view_origin "$work/check.txt")
echo "view at ($ox, $oy)"
# The centre of a square (file, rank) on the screen: the board starts 92 x 20 into the view, squares
# are 60 x 64, file 9 on the left.
click_square() {
  xdotool mousemove $((ox + 92 + (9 - $1) * 60 + 30)) $((oy + 20 + ($2 - 1) * 64 + 32)) click 1
  sleep 0.3
}

# The keys go to the window under the pointer.
xdotool mousemove $((ox + 400)) $((oy + 300))
window=$(xdotool search --sync --onlyvisible --name 'Tavrine' | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+r
dialog_shown() { xdotool search --onlyvisible --name '新規対局' >/dev/null; }
wait_for 30 dialog_shown || fail "Ctrl+R did not open the new-game dialog"
# Enter goes to the dialog once it has the focus.
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '新規対局' | head -n 1)" 2>/dev/null
xdotool key Return
wait_for 30 grep -q '対局開始処理' "$log" || fail "the new game did not start"

n=0
for move in "7 7 7 6" "2 7 2 6" "6 7 6 6"; do
  set -- $move
  click_square "$1" "$2"
  click_square "$3" "$4"
  n=$((n + 2))
  wait_for 60 moves_logged "$n" || fail "move $((n - 1)) or the engine's reply is missing"
done
import -window root "$work/shot.png" && cp "$work/shot.png" "$work/game.png"

# The first menu of the menu bar at the window's top left is opened by a click; "対局" is two menus to its
# right, where the keys move with its first command marked; "投了" is its second command.
open_menu $((ox + 20)) 10 || fail "the first menu did not open"
xdotool key Right Right Down Return
# The record the game's end writes to the log closes with the person's resignation as its seventh entry.
resigned() { grep -a -q '対局終了　■' "$log" && grep -a -q -E '^ *7 投了' "$log"; }
wait_for 30 resigned || fail "the game did not end with the resignation"

wait_for 30 list_filled || fail "the board view with its record list is not as it should be after the game"
cat "$work/check.txt"
cp "$work/game.png" "$shot_copy" && echo "screenshot of the game: $shot_copy"
grep -a -e "指手:" -e "投了" "$log" | tr -d '\r'
exit 0
