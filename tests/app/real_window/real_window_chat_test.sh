#!/bin/bash
# The game server's chat in the program's window on a virtual screen. A scripted server on loopback
# (chat_server.py) answers the extended login, chat, WHO and LOGOUT. The "対局" menu's "TCP通信 LOGINのみ"
# opens the login dialog, which is filled by keys (address, port, user, password) and confirmed; the
# server must receive the extended login and the chat window come up. A chat text of ASCII and Japanese
# words put into its input line and Enter must reach the server as "%%CHAT " + the text in UTF-8, the
# server's echo must show on the window's grey in the own line's purple, the "WHO" button must send
# "%%WHO" and show the answer in its blue-green, and "TCP通信 LOGOUT" must send "LOGOUT". The password goes
# to the server only: the log file (which shows the login line masked), the program's output and the
# settings file never hold it. The screenshot with the echoed chat line is kept as SHOT_COPY. Usage:
#   real_window_chat_test.sh TAVRINE CHECKER PYTHON SHOT_COPY
# The settings and the log file of the program's data folder are put back afterwards.
set -u
tavrine=$1
checker=$2
python=$3
shot_copy=$4

source "$(dirname "$0")/real_window_common.sh"
in_xvfb "$0" "$@"
need_tools xdotool xclip

keep_data_files "$tavrine" chat
pid=
server_pid=
clip_pid=
cleanup() {
  [ -n "$clip_pid" ] && kill "$clip_pid" 2>/dev/null
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  restore_files "$work" "$ini" "$log"
  rm -rf "$work"
}
trap cleanup EXIT
printf '[SETTING]\r\nPOS_X=0\r\nPOS_Y=0\r\nEVAL_GRAPH_DISP=NO\r\nOUTPUT_LEVEL=5\r\nOUTPUT_FILE=YES\r\n' >"$ini"
rm -f "$log"

user=tavrine_tester
password='Pw-7q3Zx9'
chat_typed='Hello '
chat_pasted='こんにちは、よろしくお願いします'
chat_text="$chat_typed$chat_pasted"
received="$work/received.txt"
: >"$received"

"$python" "$(dirname "$0")/chat_server.py" "$work/port" "$received" >"$work/server.txt" 2>&1 &
server_pid=$!

unset QT_QPA_PLATFORM
"$tavrine" >"$work/program.txt" 2>&1 &
pid=$!

fail() {
  echo "$1"
  import -window root "$work/shot.png" 2>/dev/null && cp "$work/shot.png" "$shot_copy" && echo "screenshot: $shot_copy"
  echo "--- windows shown:"
  local w
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "$(xdotool getwindowname "$w"): $(xdotool getwindowgeometry "$w" | tr -s '\n ' ' ')"
  done
  echo "--- lines the server received:"
  cat "$received"
  echo "--- server output:"
  cat "$work/server.txt"
  echo "--- log tail:"
  tail -n 30 "$log" 2>/dev/null | tr -d '\r'
  exit 1
}
alive() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/program.txt")"
  kill -0 "$server_pid" 2>/dev/null || fail "the server ended early"
}
received_line() { grep -q -x -F -- "$1" "$received"; }
view_found() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  "$checker" "$work/shot.png" >"$work/check.txt"
  grep -q '^view: board grid found' "$work/check.txt"
}
# shown_window NAME: the program's visible window of that caption (xdotool's conditions must all hold).
shown_window() { xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1; }
window_shown() { [ -n "$(shown_window "$1")" ]; }
# put_on_clipboard TEXT: xclip holds the text until another program takes the clipboard.
put_on_clipboard() {
  printf '%s' "$1" >"$work/clip.txt"
  xclip -selection clipboard -i -t UTF8_STRING -quiet <"$work/clip.txt" >/dev/null 2>&1 &
  clip_pid=$!
  wait_for 20 eval '[ "$(xclip -selection clipboard -o -t UTF8_STRING 2>/dev/null)" = "$(cat "$work/clip.txt")" ]' ||
    fail "xclip could not put a text on the clipboard"
}

wait_for 30 test -s "$work/port" || fail "the server did not start"
port=$(cat "$work/port")
echo "server on 127.0.0.1:$port"
wait_for 60 view_found || fail "the board view did not show"
# A search of the windows can miss one that is there (a window going meanwhile ends it early): asked again.
wait_for 30 window_shown '^Tavrine' || fail "the main window is not found"
main=$(shown_window '^Tavrine')
eval "$(xdotool getwindowgeometry --shell "$main")"
mx=$X my=$Y

# "対局" is two menus to the right of the first menu, which a click at the window's top left opens; the
# keys move from its first command, and disabled commands are passed over. With no game and no
# connection the enabled commands are "新規対局開始" and "TCP通信 LOGINのみ"; once logged in, "TCP通信 LOGOUT"
# follows them.
open_game_menu() {
  open_menu $((mx + 20)) $((my + 10)) || fail "the first menu did not open"
  xdotool key Right Right
}

open_game_menu
xdotool key Down Return
wait_for 30 window_shown 'ログイン' || fail "the menu did not open the login dialog"
sleep 0.5
# The address line holds the focus; Tab goes on to the port, the user name and the password, and Enter
# presses the default button "ログイン".
login=$(shown_window 'ログイン')
eval "$(xdotool getwindowgeometry --shell "$login")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 5))
fill_field() {
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
}
for value in 127.0.0.1 "$port" "$user"; do
  fill_field "$value"
  xdotool key Tab
done
fill_field "$password"
xdotool key Return
wait_for 30 received_line "LOGIN $user $password x1" || fail "the server did not receive the extended login"
wait_for 30 window_shown 'チャットウィンドウ' || fail "the chat window did not come up after the login"
chat=$(shown_window 'チャットウィンドウ')
eval "$(xdotool getwindowgeometry --shell "$chat")"
cx=$X cy=$Y cw=$WIDTH ch=$HEIGHT
echo "chat window at ($cx, $cy), $cw x $ch"

# The input line is at the window's top left, the "WHO" button right of "送信" and kept with it to the
# window's right edge (its middle 82 pixels left of it); the keys go to the window under the pointer.
xdotool mousemove $((cx + 100)) $((cy + 20)) click 1
sleep 0.3
# The ASCII words are typed; the Japanese ones are pasted, as xdotool types characters that the keyboard
# map lacks by remapping a spare key, which the program may read after the key and then drops it.
xdotool type --delay 30 "$chat_typed"
put_on_clipboard "$chat_pasted"
xdotool key ctrl+v Return
wait_for 30 received_line "%%CHAT $chat_text" || fail "the server did not receive the chat text in UTF-8"

# colour_pixels FILE R G B: how many pixels of the cut-out FILE hold that colour, give or take 24.
colour_pixels() {
  convert "$1" -depth 8 -format %c histogram:info:- 2>/dev/null |
    sed -n 's/^ *\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\)[,)].*/\1 \2 \3 \4/p' |
    awk -v r="$2" -v g="$3" -v b="$4" '
      { d = ($2 - r) ^ 2 + ($3 - g) ^ 2 + ($4 - b) ^ 2; if (d <= 24 * 24) n += $1 }
      END { print n + 0 }'
}
# The text area below the input row: 12,36 in the window, 28 narrower and 52 lower than it; a margin of
# 4 pixels keeps its frame out.
text_area() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop $((cw - 36))x$((ch - 60))+$((cx + 16))+$((cy + 40)) +repage "$work/area.png"
  area_pixels=$(((cw - 36) * (ch - 60)))
  grey=$(colour_pixels "$work/area.png" 220 220 220)
}
# shows_line R G B: the text area is mostly its grey and holds text in that colour.
shows_line() {
  text_area || return 1
  local inked
  inked=$(colour_pixels "$work/area.png" "$@")
  [ $((grey * 100)) -ge $((area_pixels * 70)) ] && [ "$inked" -ge 30 ]
}
# The echo of an own line in purple (0x800080), the WHO answer in blue-green (0x808000: blue and green).
wait_for 30 shows_line 128 0 128 || fail "the echoed chat line is not shown in purple on grey (grey $grey of $area_pixels)"
echo "text area: $grey of $area_pixels pixels grey, $(colour_pixels "$work/area.png" 128 0 128) purple"
cp "$work/shot.png" "$shot_copy" && echo "screenshot of the chat window: $shot_copy"

xdotool mousemove $((cx + cw - 82)) $((cy + 21)) click 1
wait_for 30 received_line "%%WHO" || fail "the WHO button did not send %%WHO"
wait_for 30 shows_line 0 128 128 || fail "the WHO answer is not shown in blue-green"
grep -a -q -F 'hanako x1 game_waiting' "$log" || fail "the log does not hold the WHO answer"

xdotool mousemove $((mx + 400)) $((my + 300))
open_game_menu
xdotool key Down Down Return
wait_for 30 received_line "LOGOUT" || fail "TCP通信 LOGOUT did not send LOGOUT"
wait_for 30 grep -a -q -F '[TCP] 接続中のためLOGOUT送信して切断' "$log" || fail "the log does not tell the logout"

echo "--- lines the server received:"
cat "$received"
grep -a -q -F "TCP送信:[LOGIN $user " "$log" || fail "the log does not show the login line"
for file in "$log" "$work/program.txt" "$ini"; do
  grep -a -q -F -- "$password" "$file" && fail "the password is written in $(basename "$file")"
done
echo "the chat went to the server and back; the password is in no log line and not in the settings"
exit 0
