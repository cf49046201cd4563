#!/usr/bin/env bash
# Playlist cells that move the show on by themselves, from outside. KVN runs
# on a display of its own managed by openbox, on a show whose playlist has
# one column of five cues: cue 0 an Auto Step that jumps forward by 2 after
# 1.5 s, cues 1 and 2 empty, cue 3 a Go to Start with "Issue Play Command",
# cue 4 empty. KVN receives on 127.0.0.1 and replies to a listener on
# 127.0.0.1; commands go with liblo's oscsend, and "info" to
# /kvn/playlist/container/active answers the active grid's cue pointer,
# columns and cues:
#   at start the pointer stands at cue 0;
#   Play plays cue 0 (pointer 1); about 1.5 s later, with no other input,
#   the Auto Step plays cue 2 (pointer 3), skipping cue 1;
#   the next Play plays cue 3: the Go to Start sends the show back and plays
#   its first cue (pointer 1), whose Auto Step jumps again (pointer 3).
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_jumps_outside_test.sh <KVN executable>}
test_name="playlist jumps"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

start_display_with_window_manager 1600 1000

# The show: an empty set and the playlist.
work=$home/show
mkdir -p "$work"
write_empty_set "$work"
common() { printf 'PreviousPosCol="0" PreviousPosCue="%s" Type="%s" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"' "$1" "$2"; }
{
  printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
  printf '<KovantaPlaylistContainerVersion2><PlaylistContainerCol>'
  printf '<PlaylistItemAdvance FadeTargetTime="1500" CondJumpAmount="2" CondJumpName="" CondJumpAmountString="" CondBackforthToken="Go forward" CondJumpSideAction="Clear None" %s />' "$(common 0 3)"
  printf '<PlaylistItemNone %s />' "$(common 1 0)"
  printf '<PlaylistItemNone %s />' "$(common 2 0)"
  printf '<PlaylistItemGotoStart IssuePlayCommand="1" %s />' "$(common 3 20)"
  printf '<PlaylistItemNone %s />' "$(common 4 0)"
  printf '</PlaylistContainerCol>'
  for text in 1 2 3 4 5; do printf '<PlaylistContainerRowComment RowComment="%s" RowColor="0.5 0.5 0.5 1" />' "$text"; done
  printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
} >"$work/kvn_saved.kvnplaylist"
(cd "$work" && zip -q -X "$home/jumps.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

# Two free UDP ports on 127.0.0.1: commands in, replies out.
pick_free_ports in_port out_port
write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$out_port\" sendlivesign=\"0\" /></osc>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"1\" cues=\"5\" /></misc></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$out_port" "$home" 120 &
listener=$!

start_kvn "$home/jumps.kvn"
wait_for_osc "$in_port"

active=/kvn/playlist/container/active
# pointer: the cue pointer of the active grid's next "info" reply (5 s).
pointer() {
  local before line
  before=$(grep -c "^/kvn/reply $active " "$replies")
  send "$active" s info
  for _ in $(seq 1 50); do
    line=$(grep "^/kvn/reply $active " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then
      read -r -a words <<<"$line"
      [ "${words[*]:4:2}" = "1.0 5.0" ] || fail "the active grid is not 1 x 5: $line"
      echo "${words[3]}"
      return 0
    fi
    sleep 0.1
  done
  fail "no reply to $active info"
}
# wait_pointer <value> <seconds> <what>: asks until the pointer is value;
# the seconds it took in $took.
wait_pointer() {
  local start=$SECONDS now
  seen=
  while [ $((SECONDS - start)) -lt "$2" ]; do
    now=$(pointer)
    [ "$now" = "$1" ] && { took=$((SECONDS - start)); return 0; }
    seen="$seen $now"
    sleep 0.1
  done
  fail "$3: the pointer stood at$seen, not $1"
}

# The show's playlist arrives with the show: wait until its grid answers.
wait_pointer 0.0 30 "the show's playlist at start"

send /kvn/playlist/Play f 0
wait_pointer 1.0 5 "Play did not play cue 0"
played_at=$(date +%s%N)
wait_pointer 3.0 15 "the Auto Step did not jump past cue 1"
waited_ms=$((($(date +%s%N) - played_at) / 1000000))
[ "$waited_ms" -ge 1000 ] || fail "the Auto Step jumped after $waited_ms ms, before its 1.5 s"

send /kvn/playlist/Play f 0
wait_pointer 1.0 10 "the Go to Start cell did not play the first cue again"
wait_pointer 3.0 15 "the Auto Step did not jump again after the Go to Start"

terminate_and_check 30
echo "$test_name: the Auto Step jumped past cue 1 after $waited_ms ms; the Go to Start played the first cue again"
