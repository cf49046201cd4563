#!/usr/bin/env bash
# The script console from outside, on a display of its own under openbox
# with a throw-away home: KVN loads a show whose first cue holds a
# JavaScript cell that prints two lines through print_console, names
# preload 1 "Intro" (kvn.preload(1).set_name) and prints the name back, and,
# while its cue is the current one, steps the playlist once
# (kvn.playlist.go_next). liblo's oscsend plays it (/kvn/playlist/Play);
# "/kvn/playlist/container/active" "info" then answers the stepped cue.
# Ctrl+Shift+J over the main window shows the "Javascript Console"; its
# text, copied out with Ctrl+A and Ctrl+C and read with xclip, holds the
# printed lines after the engine's re-init line. "Close" hides the window,
# and Ctrl+Shift+J shows it again with its text.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_script_console_outside_test.sh <KVN executable>}
test_name="script console"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; [ -n "$listener" ] && kill "$listener" 2>/dev/null; rm -rf "$home"' EXIT

start_display_with_window_manager 1280 800
pick_free_ports in_port reply_port

work=$home/show
mkdir -p "$work"
write_empty_set "$work"
common() { printf 'PreviousPosCol="0" PreviousPosCue="%s" Type="%s" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"' "$1" "$2"; }
cell_script="print_console(&apos;first printed line&apos;); print_console(&apos;sum &apos; + (40 + 2)); var place = kvn.preload(1); place.set_name(&apos;Intro&apos;); print_console(&apos;preload 1: &apos; + place.get_name());"
# While its cue is the current one, the cell steps the playlist once.
during_script="if (typeof stepped === &apos;undefined&apos;) { stepped = true; kvn.playlist.go_next(); }"
{
  printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
  printf '<KovantaPlaylistContainerVersion2><PlaylistContainerCol>'
  printf '<PlaylistItemJavaScript JavaScriptSource="%s" JavaScriptSourceDuringAction="%s" %s />' \
    "$cell_script" "$during_script" "$(common 0 22)"
  printf '</PlaylistContainerCol>'
  for text in 1 2 3; do printf '<PlaylistContainerRowComment RowComment="%s" RowColor="0.5 0.5 0.5 1" />' "$text"; done
  printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
} >"$work/kvn_saved.kvnplaylist"
(cd "$work" && zip -q -X "$home/console.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" /></osc>
<stability open_error_message_boxes=\"0\" />
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1200\" lastsizeY=\"760\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"1\" cues=\"3\" /></misc></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 120 &
listener=$!

start_kvn "$home/console.kvn"
wait_for_osc "$in_port"
# active_info: the words of the newest reply to the active grid's "info"
# (pointer, columns, cues), asking anew.
active_info() {
  local before line
  before=$(grep -c "^/kvn/reply /kvn/playlist/container/active " "$replies")
  send /kvn/playlist/container/active s info
  for _ in $(seq 1 50); do
    line=$(grep "^/kvn/reply /kvn/playlist/container/active " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then
      read -r -a words <<<"$line"
      echo "${words[*]:3}"
      return 0
    fi
    sleep 0.1
  done
}
loaded() { [ "$(active_info)" = "0.0 1.0 3.0" ]; }
wait_until 30 loaded || fail "the show's playlist did not load: $(tail -3 "$replies")"

send /kvn/playlist/Play f 0
stepped() { [ "$(active_info)" = "2.0 1.0 3.0" ]; }
wait_until 20 stepped || fail "the playlist did not step to cue 2: $(active_info)"

frame=$(find_window " - 64 Bit" 60)
[ -n "$frame" ] || fail "no main window"
console_shown() { xdotool search --all --onlyvisible --pid "$pid" --name "^Javascript Console$" 2>/dev/null | head -1; }
[ -z "$(console_shown)" ] || fail "the console is shown before Ctrl+Shift+J"

console=$(open_console "$frame")
[ -n "$console" ] || fail "Ctrl+Shift+J showed no \"Javascript Console\""
text=$(console_text "$console")
reinit="Javascript engine re-init triggered, kvn object re-created"
printed=$(printf '%s\n' "$text" | grep -x -F -e "$reinit" -e "first printed line" -e "sum 42" -e "preload 1: Intro" | tail -4)
expected=$(printf '%s\n' "$reinit" "first printed line" "sum 42" "preload 1: Intro")
[ "$printed" = "$expected" ] || fail "the console does not hold the printed lines after the re-init line: '$text'"
echo "$test_name: Ctrl+Shift+J showed the console with the cell's lines after the re-init line"

# "Close", the next control after the text (where console_text left the
# focus), hides the window; its text stays.
xdotool key --clearmodifiers Tab Return
wait_until 10 bash -c "[ -z \"\$(xdotool search --all --onlyvisible --pid $pid --name '^Javascript Console\$' 2>/dev/null)\" ]" ||
  fail "\"Close\" left the console shown"
again=$(open_console "$frame")
[ -n "$again" ] || fail "Ctrl+Shift+J did not show the console again"
[ "$(console_text "$again")" = "$text" ] || fail "the console came back with another text: '$(console_text "$again")'"
echo "$test_name: \"Close\" hid it, Ctrl+Shift+J showed it again with its text"

terminate_and_check 30
echo "$test_name: the cell printed into the console, the playlist stepped, the console kept its text"
