#!/usr/bin/env bash
# The playlist driven over OSC from outside, as a lighting desk drives it:
# KVN starts with a fresh playlist of 2 columns by 4 cues, receives on
# 127.0.0.1 and sends its replies and its state feedback to one listener
# bound to 127.0.0.1; commands go with liblo's oscsend.
#   "info" answers "stopped"; GoToCueAndPlay 2 plays cue 2 (active_cue 2);
#   Pause: pause_state 1 and "paused"; Play resumes (pause_state 0) without
#   playing; GoToCue 0 rewinds (active_cue 0); GoToCueAndPlay 0 does
#   nothing; "select" with "3" goes to cue 3; the active grid answers its
#   pointer, columns and cues, the comment of cue 2 its text "2"; an
#   address with a column that is no number
#   names nothing; time code sent as "/kvn/midi" reaches the playlist
#   without disturbing it. The feedback keys are exactly the playlist's
#   three. On the display, the comment band of the cue played last (cue 2,
#   0-based, with the pointer at 3) is green; a click on it sets the pointer
#   to that cue, and the green band moves one row up.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_remote_outside_test.sh <KVN executable>}
test_name="playlist remote control"
. "$(dirname "$0")/kvn_outside_run.sh"
# One pixel reader for the whole test: commands in, one answer line out,
# left in $reply.
coproc PIXELS { python3 "$(dirname "$0")/kvn_playlist_pixels.py" serve; }
pixels() {
  echo "$*" >&"${PIXELS[1]}"
  IFS= read -r -t 60 reply <&"${PIXELS[0]}" || fail "the pixel reader did not answer"
}
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

# Two free UDP ports on 127.0.0.1: commands in, replies and feedback out.
pick_free_ports in_port out_port

write_config "<osc receive=\"1\" send=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sending address=\"127.0.0.1\" port=\"$out_port\" /><sendingreply address=\"127.0.0.1\" port=\"$out_port\" sendlivesign=\"0\" /></osc>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"2\" cues=\"4\" /></misc></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$out_port" "$home" 120 &
listener=$!

start_kvn
wait_for_osc "$in_port"

# info_of <address>: the words after the reply's frame clock, waiting for a
# new reply (5 s).
info_of() {
  local before line
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$1" s info
  for _ in $(seq 1 50); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then
      read -r -a words <<<"$line"
      echo "${words[*]:3}"
      return 0
    fi
    sleep 0.1
  done
  fail "no reply to $1 info"
}
# feedback <key>: the last value sent for /kvn//playlist/<key>.
feedback() { grep "^/kvn//playlist/$1 " "$replies" | tail -1 | awk '{ print $2 }'; }
# wait_feedback <key> <value> <what>: waits (5 s) until the key's last value is value.
wait_feedback() {
  for _ in $(seq 1 50); do
    [ "$(feedback "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3: /kvn//playlist/$1 is '$(feedback "$1")', not $2"
}

wait_feedback playlistcontainer0/active_cue 0.0 "the state at start"
wait_feedback pause_state 0.0 "the state at start"
wait_feedback play_state 0.0 "the state at start"
[ "$(info_of /kvn/playlist)" = "stopped" ] || fail "info at start is not 'stopped'"

send /kvn/playlist/GoToCueAndPlay f 2
wait_feedback playlistcontainer0/active_cue 2.0 "GoToCueAndPlay 2 did not play cue 2"

send /kvn/playlist/Pause f 0
wait_feedback pause_state 1.0 "Pause did not pause"
[ "$(info_of /kvn/playlist)" = "paused" ] || fail "info while paused is not 'paused'"
send /kvn/playlist/Play f 0
wait_feedback pause_state 0.0 "Play did not resume"
sleep 0.3
[ "$(feedback playlistcontainer0/active_cue)" = "2.0" ] || fail "Play after Pause played a cue"

send /kvn/playlist/GoToCue f 0
wait_feedback playlistcontainer0/active_cue 0.0 "GoToCue 0 did not rewind"
send /kvn/playlist/GoToCueAndPlay f 0
sleep 0.5
[ "$(feedback playlistcontainer0/active_cue)" = "0.0" ] || fail "GoToCueAndPlay 0 moved the cue pointer"

send /kvn/playlist ss select 3
wait_feedback playlistcontainer0/active_cue 3.0 "select 3 did not go to cue 3"
[ "$(info_of /kvn/playlist/container/active)" = "3.0 2.0 4.0" ] ||
  fail "the active grid's info is not its pointer, columns and cues"
[ "$(info_of /kvn/playlist/container/active/column/0/row/2)" = "2" ] ||
  fail "the comment of cue 2 did not answer its text"

# An unparsable column names nothing: no reply, and the log says so.
send /kvn/playlist/container/active/column/x/row/1 s info
sleep 0.5
grep -q "^/kvn/reply /kvn/playlist/container/active/column/x/row/1 " "$replies" &&
  fail "an address with column x was answered"

# Time code over OSC: 00:00:10:00 at 25 fps (rate code 1); no cue of the
# fresh playlist has a timecode comment, so nothing moves.
send /kvn/midi iiii 0 $((10 << 8)) 0 $((2 << 24))
sleep 0.5
[ "$(feedback playlistcontainer0/active_cue)" = "3.0" ] || fail "time code moved the cue pointer"

keys=$(grep -o "^/kvn//playlist/[^ ]*" "$replies" | sort -u | tr '\n' ' ')
[ "$keys" = "/kvn//playlist/pause_state /kvn//playlist/play_state /kvn//playlist/playlistcontainer0/active_cue " ] ||
  fail "unexpected feedback keys: $keys"

# The comment bands, read from the display: the band of the cue played
# last is (0.1, 0.6, 0.1) green.
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$frame")"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"
# green_band: reads the main window until a green band shows (5 s); its box
# in $band.
green_band() {
  band=
  for _ in $(seq 1 25); do
    import -window root -crop "$main_area" +repage "$home/main.png" 2>/dev/null || fail "import cannot read the display"
    read -r width height <<<"$(identify -format '%w %h' "$home/main.png")"
    convert "$home/main.png" -depth 8 "rgb:$home/main.rgb" || fail "convert cannot read the display"
    pixels patch "$home/main.rgb" "$width" "$height" 25 153 25
    band=$reply
    [ -n "$band" ] && return 0
    sleep 0.2
  done
}
green_band
[ -n "$band" ] || fail "no comment band is green with the pointer at cue 3"
read -r gx1 gy1 gx2 gy2 <<<"$band"
echo "band of the cue played last: $band"
# A click on that comment makes its cue (2) the next to play.
xdotool mousemove $((main_x + (gx1 + gx2) / 2)) $((main_y + (gy1 + gy2) / 2)) click 1
wait_feedback playlistcontainer0/active_cue 2.0 "a click on the comment of cue 2 did not set the pointer"
moved=
for _ in $(seq 1 25); do
  green_band
  read -r nx1 ny1 nx2 ny2 <<<"$band"
  if [ -n "$band" ] && [ "$ny2" -lt "$gy1" ] && [ "$nx1" -eq "$gx1" ]; then moved=$band; break; fi
  sleep 0.2
done
[ -n "$moved" ] || fail "the green band did not move up to cue 1 after the click (last seen: $band)"
echo "band after the click: $moved"

terminate_and_check 30
echo "playlist remote control test: info, GoToCue, GoToCueAndPlay, Pause, Play, select, feedback and the comment bands seen from outside"
