#!/bin/bash
# A record through the clipboard in the program's window on a virtual screen. The program starts with a
# record of four moves, shown from its start; Shift+Right goes to its last position, which the "棋譜(&E)"
# menu copies as KIF (read back with xclip: UTF-8 text with the record's moves). Ctrl+V pastes the text
# back: the board must show the pasted record from its start, as a loaded record does, with no message
# box, Shift+Right its last position again, and a second copy must give the same text. Then a text that
# is no record is pasted: a box must come up (the log tells the refusal it shows, "盤面の取り込みに失敗
# しました" with the text), and once it is closed the game must be as it was. The screenshot of the pasted record at its
# last position is kept as SHOT_COPY, the one of the refusal beside it. Usage:
#   real_window_paste_test.sh TAVRINE CHECKER RECORD SHOT_COPY
# RECORD is the handicap fixture: the upper side's 34 and 84 pawns, the lower side's 76 and 26 pawns.
# The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
record=$3
shot_copy=$4

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool xclip

keep_data_files "$tavrine" paste
pid=
clip_pid=
cleanup() {
  [ -n "$clip_pid" ] && kill "$clip_pid" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  restore_files "$work" "$ini" "$log"
  rm -rf "$work"
}
trap cleanup EXIT
printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nEVAL_GRAPH_DISP=NO\r\nOUTPUT_LEVEL=5\r\nOUTPUT_FILE=YES\r\n' >"$ini"
rm -f "$log"

unset QT_QPA_PLATFORM
"$tavrine" "$record" >"$work/program.txt" 2>&1 &
pid=$!


# The squares the record's moves leave and reach.
moved_from="33 83 77 27"
moved_to="34 84 76 26"
# board_shows FULL EMPTY: the view is on the screen with its record list, a piece on each square of
# FULL and none on those of EMPTY (a piece's letter covers several per cent of its square; an empty
# square shows wood).
board_shows() {
  local full=$1 empty=$2 square marks
  import -window root "$work/shot.png" 2>/dev/null || return 1
  # shellcheck disable=SC2086
  "$checker" "$work/shot.png" $full $empty >"$work/check.txt" || return 1
  for square in $full $empty; do
    marks=$(sed -n "s/^square $square: \([0-9]*\)% not wood/\1/p" "$work/check.txt")
    [ -n "$marks" ] || return 1
    case " $full " in
      *" $square "*) [ "$marks" -ge 4 ] || return 1 ;;
      *) [ "$marks" -le 1 ] || return 1 ;;
    esac
  done
}
at_last_move() { board_shows "$moved_to" "$moved_from"; }
at_start() { board_shows "$moved_from" "$moved_to"; }

# The program's windows shown besides the main window: an open menu or a message box.
other_windows() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -v -x "$window"; }
no_other_window() { [ -z "$(other_windows)" ]; }
other_window_shown() { [ -n "$(other_windows)" ]; }

clipboard() { xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null; }
# put_on_clipboard FILE: xclip holds the text until another program takes the clipboard.
put_on_clipboard() {
  [ -n "$clip_pid" ] && kill "$clip_pid" 2>/dev/null
  cp "$1" "$work/clip.txt"
  xclip -selection clipboard -i -t UTF8_STRING -quiet <"$work/clip.txt" >/dev/null 2>&1 &
  clip_pid=$!
  wait_for 20 eval '[ "$(clipboard)" = "$(cat "$work/clip.txt")" ]' || fail "xclip could not put a text on the clipboard"
}
# The KIF copy: valid UTF-8 with the handicap and each move with its source square.
clipboard_has_kif() {
  clipboard >"$work/copy.kif" || return 1
  iconv -f UTF-8 -t UTF-8 "$work/copy.kif" >/dev/null 2>&1 || return 1
  local line
  for line in '手合割：角落ち' '３四歩(33)' '７六歩(77)' '８四歩(83)' '２六歩(27)'; do
    grep -q -F "$line" "$work/copy.kif" || return 1
  done
}
# copy_kif FILE: the record copied as KIF through the menu, kept in FILE. Alt+E opens "棋譜(&E)" with its
# first command marked; the KIF copy is its seventh.
copy_kif() {
  printf 'none' >"$work/none.txt"
  put_on_clipboard "$work/none.txt"
  xdotool key alt+e
  wait_for 20 other_window_shown || fail "Alt+E did not open the menu"
  xdotool key Down Down Down Down Down Down Return
  wait_for 30 clipboard_has_kif || { cat "$work/copy.kif"; fail "the KIF copy is not on the clipboard"; }
  wait_for 20 no_other_window || fail "the menu did not close"
  cp "$work/copy.kif" "$1"
}

wait_for 60 at_start || fail "the board view does not show the record from its start"
read -r ox oy < <(view_origin "$work/check.txt")
echo "view at ($ox, $oy)"
# The keys go to the window under the pointer; the board view holds the keyboard focus from the start, so
# Shift+arrows and Ctrl+V reach the record commands, not the comment box.
xdotool mousemove $((ox + 400)) $((oy + 300))
window=$(xdotool search --sync --onlyvisible --name 'Tavrine' | head -n 1)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key shift+Right
wait_for 30 at_last_move || fail "Shift+Right did not go to the record's last position"

copy_kif "$work/first.kif"
echo "--- the KIF copy:"
tr -d '\r' <"$work/first.kif"

# Pasted at the last position: the pasted record shows from its start.
xdotool key ctrl+v
wait_for 30 at_start || fail "the pasted record is not shown from its start"
no_other_window || fail "a message box came up after the paste"
xdotool key shift+Right
wait_for 30 at_last_move || fail "Shift+Right did not go to the pasted record's last position"
cp "$work/shot.png" "$shot_copy" && echo "screenshot of the pasted record at its last position: $shot_copy"
cat "$work/check.txt"
copy_kif "$work/second.kif"
cmp -s "$work/first.kif" "$work/second.kif" || { diff "$work/first.kif" "$work/second.kif"; fail "the pasted record copies otherwise"; }

# A text that is no record: refused, the game untouched.
printf '買い物メモ\r\n牛乳 2本、卵 1パック\r\n' >"$work/garbage.txt"
put_on_clipboard "$work/garbage.txt"
xdotool key ctrl+v
wait_for 30 other_window_shown || fail "no message box refused the text"
box=$(other_windows | head -n 1)
# Qt lets a message box's text be copied only on Windows: the log names the refusal that the box shows,
# and the screenshot shows the box.
refusal_logged() { grep -a -q -F 'クリップボードからのペースト失敗' "$log" && grep -a -q -F '牛乳 2本、卵 1パック' "$log"; }
wait_for 20 refusal_logged || fail "the log does not tell the text was refused"
import -window root "$work/refused.png" 2>/dev/null && cp "$work/refused.png" "${shot_copy%.png}_refused.png" &&
  echo "screenshot of the refusal: ${shot_copy%.png}_refused.png"
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
wait_for 20 no_other_window || fail "the box did not close"
xdotool windowfocus --sync "$window" 2>/dev/null
wait_for 20 at_last_move || fail "the refused paste changed the position"
copy_kif "$work/third.kif"
cmp -s "$work/first.kif" "$work/third.kif" || { diff "$work/first.kif" "$work/third.kif"; fail "the refused paste changed the record"; }
echo "the pasted record shows its last position; the text that is no record was refused"
exit 0
