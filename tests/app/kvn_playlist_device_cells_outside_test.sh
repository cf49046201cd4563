#!/usr/bin/env bash
# The device-command cells of a show's first cue, from outside, in a network
# namespace of the test's own (loopback only, so the projector port 4352 is
# the test's). KVN runs on a display of its own managed by openbox; the
# show's playlist has five columns of two cues, the first cue holding: an OSC Command to liblo's
# oscdump on 127.0.0.1, a PJLINK Projector Control (dry run off) powering
# on the project's own projector emulator lampcheck (--hide) on 127.0.0.1,
# a MIDI Command (KVN has no MIDI output) and a DMX Command. liblo's oscsend
# plays the cue with /kvn/playlist/Play f 0:
#   oscdump prints the message with its arguments;
#   lampcheck logs the power command it received;
#   KVN logs "Send MIDI: No Midi Out Device", and the other cells still act;
#   the DMX Command raises no error;
#   a Load Keystone cell whose path is relative to the show's folder hands
#   the resolved file to the keystone editor, which reads it (the file nests
#   too deep, so the editor's M016 names the full path it read).
# Arguments: the KVN executable, the lampcheck executable.
set -uo pipefail
if [ -z "${KVN_TEST_OWN_NETWORK:-}" ]; then
  exec unshare -rn env KVN_TEST_OWN_NETWORK=1 bash "$0" "$@"
fi
kvn=${1:?usage: kvn_playlist_device_cells_outside_test.sh <KVN executable> <lampcheck executable>}
lampcheck=${2:?usage: kvn_playlist_device_cells_outside_test.sh <KVN executable> <lampcheck executable>}
test_name="playlist device cells"
. "$(dirname "$0")/kvn_outside_run.sh"
ip link set lo up || fail "cannot bring the namespace's loopback up"
peers=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; for p in $peers; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

start_display_with_window_manager 1600 1000

pick_free_ports in_port osc_port
pick_free_ports reply_port unused_port

# The show: an empty set and the playlist of one cue.
work=$home/show
mkdir -p "$work"
write_empty_set "$work"
common() { printf 'PreviousPosCol="%s" PreviousPosCue="%s" Type="%s" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"' "$1" "$2" "$3"; }
# column <c> <cell element, unclosed> <type>: the column's cell at cue 0,
# an empty cell at cue 1.
column() { printf '<PlaylistContainerCol>%s %s /><PlaylistItemNone %s /></PlaylistContainerCol>' "$2" "$(common "$1" 0 "$3")" "$(common "$1" 1 0)"; }
{
  printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
  printf '<KovantaPlaylistContainerVersion2>'
  column 0 "<PlaylistItemSendOSC UdpHostname=\"127.0.0.1\" UdpPort=\"$osc_port\" UdpAdresspattern=\"/desk/go\" ValueString=\"f,0.5,i,3,s,act2\"" 15
  column 1 '<PlaylistItemPJLINKCommand PJlinkAction="Power on" PJlinkDialog="0" PJlinkPassword="" BeamerList="127.0.0.1"' 17
  column 2 '<PlaylistItemSendMIDI MIDIDevice="0" MIDIChannel="7" MIDIValue="100"' 10
  column 3 '<PlaylistItemSendDmx DMXChannel="12" DMXValue="200"' 9
  column 4 '<PlaylistItemKeystone KeystoneFilename="maps/act2.kvnkeystone2"' 6
  for text in 1 2; do printf '<PlaylistContainerRowComment RowComment="%s" RowColor="0.5 0.5 0.5 1" />' "$text"; done
  printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
} >"$work/kvn_saved.kvnplaylist"
# The second act's mapping beside the show file, nested deeper than the
# keystone reader takes.
mkdir -p "$home/maps"
python3 -c '
import sys
depth = 300
sys.stdout.write("<KovantaKeystone2File Version=\"5014\">" + "<a>" * depth + "</a>" * depth + "</KovantaKeystone2File>")' \
  >"$home/maps/act2.kvnkeystone2"
(cd "$work" && zip -q -X "$home/devices.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" /></osc>
<stability open_error_message_boxes=\"0\" />
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"5\" cues=\"2\" /></misc></windows>"

oscdump -L "$osc_port" >"$home/oscdump.txt" 2>&1 &
peers="$peers $!"
"$lampcheck" --hide </dev/null >"$home/lampcheck.txt" 2>&1 &
peers="$peers $!"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 120 &
peers="$peers $!"

start_kvn "$home/devices.kvn"
wait_for_osc "$in_port"
# The show's grid has loaded once the active grid answers 5 columns by 2 cues.
loaded() {
  send /kvn/playlist/container/active s info
  sleep 0.3
  grep -q "^/kvn/reply /kvn/playlist/container/active .* 5.0 2.0" "$replies"
}
wait_until 30 loaded || fail "the show's playlist did not load: $(tail -3 "$replies")"
# lampcheck listens once its port takes connections.
wait_until 10 bash -c 'exec 3<>/dev/tcp/127.0.0.1/4352' 2>/dev/null || fail "lampcheck does not listen on 4352"

send /kvn/playlist/Play f 0

wait_until 20 grep -q "/desk/go" "$home/oscdump.txt" || fail "oscdump received no /desk/go: $(cat "$home/oscdump.txt")"
grep "/desk/go" "$home/oscdump.txt" | grep -q "fis 0.5.* 3 \"act2\"" ||
  fail "the OSC message lacks its arguments: $(grep /desk/go "$home/oscdump.txt")"
wait_until 10 grep -q "POWR 1" "$home/lampcheck.txt" || fail "lampcheck logged no power command: $(cat "$home/lampcheck.txt")"
wait_until 10 grep -q "Send MIDI: No Midi Out Device" "$home/kvn.log" || fail "KVN did not log the missing MIDI output"
wait_until 10 grep -qF "M016: Cannot read keystone file $home/maps/act2.kvnkeystone2: " "$home/kvn.log" ||
  fail "the Load Keystone cell did not hand the resolved file to the keystone editor"
grep -q "Send DMX" "$home/kvn.log" && fail "the DMX Command was refused: $(grep 'Send DMX' "$home/kvn.log")"
grep -q "PL011" "$home/kvn.log" && fail "a cell's action failed: $(grep PL011 "$home/kvn.log")"

terminate_and_check 30
echo "playlist device cells test: OSC to oscdump, PJLink to lampcheck, the missing MIDI output and the keystone load seen from outside"
