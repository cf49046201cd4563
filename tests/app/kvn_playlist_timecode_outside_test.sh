#!/usr/bin/env bash
# Time code fires playlist cues, from outside. KVN starts on a show whose
# playlist has two grids: the first holds the cues "Intro", "00:00:10:00",
# "Talk" and "00:00:20:00", the second plain cues. KVN receives on
# 127.0.0.1 and sends its state feedback to one listener bound to
# 127.0.0.1; time code goes as "/kvn/midi" (four words at 25 fps) with
# liblo's oscsend, and the feedback keys tell where each grid's cue pointer
# stands:
#   the feedback holds the four keys of a two-grid playlist, the cue
#   pointer of each grid among them;
#   00:00:05:00 passes no timecode cue: nothing moves;
#   00:00:12:00 passes 00:00:10:00: that cue runs once (active cue 2);
#   after GoToCue 0, the later 00:00:13:00 does not run it again;
#   GoToStart forgets the fired codes: the running 00:00:13:00 runs it again;
#   00:00:21:00 runs the cue at 00:00:20:00 (active cue 4).
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_timecode_outside_test.sh <KVN executable>}
test_name="playlist time code"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

# The show: an empty set and the two-grid playlist.
work=$home/show
mkdir -p "$work"
write_empty_set "$work"
none_cell() { printf '<PlaylistItemNone PreviousPosCol="0" PreviousPosCue="%s" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />' "$1"; }
comment() { printf '<PlaylistContainerRowComment RowComment="%s" RowColor="0.5 0.5 0.5 1" />' "$1"; }
{
  printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
  printf '<KovantaPlaylistContainerVersion2><PlaylistContainerCol>'
  for cue in 0 1 2 3; do none_cell $cue; done
  printf '</PlaylistContainerCol>'
  for text in Intro 00:00:10:00 Talk 00:00:20:00; do comment "$text"; done
  printf '</KovantaPlaylistContainerVersion2>'
  printf '<KovantaPlaylistContainerVersion2><PlaylistContainerCol>'
  for cue in 0 1 2; do none_cell $cue; done
  printf '</PlaylistContainerCol>'
  for text in A B C; do comment "$text"; done
  printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
} >"$work/kvn_saved.kvnplaylist"
(cd "$work" && zip -q -X "$home/timecode.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

# Two free UDP ports on 127.0.0.1: commands in, feedback out.
pick_free_ports in_port out_port

write_config "<osc receive=\"1\" send=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sending address=\"127.0.0.1\" port=\"$out_port\" /><sendingreply address=\"127.0.0.1\" port=\"$out_port\" sendlivesign=\"0\" /></osc>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"1\" cues=\"4\" /></misc></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$out_port" "$home" 120 &
listener=$!

start_kvn "$home/timecode.kvn"
wait_for_osc "$in_port"

# feedback <key>: the last value sent for /kvn//playlist/<key>.
feedback() { grep "^/kvn//playlist/$1 " "$replies" | tail -1 | awk '{ print $2 }'; }
# wait_feedback <key> <value> <what>: waits (10 s) until the key's last value is value.
wait_feedback() {
  for _ in $(seq 1 100); do
    [ "$(feedback "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$3: /kvn//playlist/$1 is '$(feedback "$1")', not $2"
}
# stays <key> <value> <what>: the key keeps its value for half a second.
stays() {
  sleep 0.5
  [ "$(feedback "$1")" = "$2" ] || fail "$3: /kvn//playlist/$1 is '$(feedback "$1")', not $2"
}
# timecode <hours> <minutes> <seconds> <frames>: one running time code at
# 25 fps, each field's low four bits in bits 8 to 11 of its word and the
# rest in bits 24 and up, the rate in bits 25 and 26 of the hours' word.
timecode() {
  local word=() value
  for value in "$4" "$3" "$2" "$1"; do word+=($(((value & 15) << 8 | (value >> 4) << 24))); done
  send /kvn/midi iiii "${word[0]}" "${word[1]}" "${word[2]}" $((word[3] | 1 << 25))
}

cue0=playlistcontainer0/active_cue
wait_feedback playlistcontainer1/active_cue 0.0 "the second grid at start"
wait_feedback "$cue0" 0.0 "the first grid at start"
keys=$(grep -o "^/kvn//playlist/[^ ]*" "$replies" | sort -u | tr '\n' ' ')
[ "$keys" = "/kvn//playlist/pause_state /kvn//playlist/play_state /kvn//playlist/playlistcontainer0/active_cue /kvn//playlist/playlistcontainer1/active_cue " ] ||
  fail "not the four keys of a two-grid playlist: $keys"

timecode 0 0 5 0
stays "$cue0" 0.0 "00:00:05:00 passes no timecode cue"
timecode 0 0 12 0
wait_feedback "$cue0" 2.0 "00:00:12:00 did not run the cue at 00:00:10:00"

send /kvn/playlist/GoToCue f 0
wait_feedback "$cue0" 0.0 "GoToCue 0 did not rewind"
timecode 0 0 13 0
stays "$cue0" 0.0 "a later code ran the fired cue again"

send /kvn/playlist/GoToStart f 0
wait_feedback "$cue0" 2.0 "after Go to Start the running code did not run the cue again"

timecode 0 0 21 0
wait_feedback "$cue0" 4.0 "00:00:21:00 did not run the cue at 00:00:20:00"
stays playlistcontainer1/active_cue 0.0 "the second grid, without timecode cues, moved"

terminate_and_check 30
echo "$test_name: the four feedback keys of two grids, timecode cues fired once, again after Go to Start"
