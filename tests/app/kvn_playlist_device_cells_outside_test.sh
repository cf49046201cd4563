#!/usr/bin/env bash
# The device-command cells of a show's first cue, from outside, in a network
# namespace of the test's own (loopback only, so the projector port 4352 is
# the test's). KVN runs on a display of its own managed by openbox; the
# show's set plays an ffmpeg-made movie of one bright grey in patch 1 (sent
# "/kvn/set i 1" first, so the output window shows it over its whole area),
# and its playlist has five columns of two cues, the first cue holding: an
# OSC Command to liblo's oscdump on 127.0.0.1, a PJLINK Projector Control
# (dry run off) powering on the project's own projector emulator lampcheck
# (--hide) on 127.0.0.1, a MIDI Command (KVN has no MIDI output), a DMX
# Command and a Load Keystone cell naming maps/act2.kvnkeystone2, relative
# to the show's folder: a keystone file whose one 2 x 2 element covers the
# middle half of the output. liblo's oscsend plays the cue with
# /kvn/playlist/Play f 0:
#   oscdump prints the message with its arguments;
#   lampcheck logs the power command it received;
#   KVN logs "Send MIDI: No Midi Out Device", and the other cells still act;
#   the DMX Command raises no error;
#   the output window, read from the X server with ImageMagick's import,
#   shows the picture only inside the element and black around it, where
#   it showed the picture before (the picture shrinks), and the keystone
#   file was not refused.
# Arguments: the KVN executable, the lampcheck executable.
set -uo pipefail
if [ -z "${KVN_TEST_OWN_NETWORK:-}" ]; then
  exec unshare -rn env KVN_TEST_OWN_NETWORK=1 bash "$0" "$@"
fi
kvn=${1:?usage: kvn_playlist_device_cells_outside_test.sh <KVN executable> <lampcheck executable>}
lampcheck=${2:?usage: kvn_playlist_device_cells_outside_test.sh <KVN executable> <lampcheck executable>}
test_name="playlist device cells"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
ip link set lo up || fail "cannot bring the namespace's loopback up"
peers=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; for p in $peers; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

start_display_with_window_manager 1920 1080

pick_free_ports in_port osc_port
pick_free_ports reply_port unused_port

# Per channel, of 255: the window against ffmpeg's decoding of the movie
# (the output window scales the picture, and the movie is YUV 4:2:0).
tolerance=12
black_max=8

# The movie beside the show file, one bright grey in every frame and place;
# movie_from_picture writes into $demo.
demo=$home
convert -size 640x360 xc:"rgb(220,220,220)" "$home/bright.png" || fail "convert cannot make the picture"
movie_from_picture "$home/bright.png" bright 4
ffmpeg -v error -i "$home/bright.mp4" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$home/decoded.rgb" ||
  fail "ffmpeg cannot decode the movie"
frame=$(python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); i = (180 * 640 + 320) * 3; print(*d[i:i + 3])' \
  "$home/decoded.rgb") || fail "cannot read the decoded frame"

# The show: a set whose patch 1 plays the movie on track 1, looping, and
# the playlist of one cue.
work=$home/show
mkdir -p "$work"
cat >"$work/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks />
        <Render />
    </Environment>
    <KovantaPatch_V2_0 title="Bright" keep_running="0" fade_in_time="0" playout_track="1" load_patch_indexed="0" force_use_patch_fade_mode="0">
        <Track fade_mode="fade">
            <Clip movie="bright.mp4">
                <InnerWidget id="000040" />
            </Clip>
            <Layer clipid="000040" positioninstack="0">
                <InnerWidget id="000041" />
            </Layer>
        </Track>
    </KovantaPatch_V2_0>
</KovantaSet_V2_0>
SET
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
# The second act's mapping beside the show file: one element over the
# middle half of the output.
mkdir -p "$home/maps"
write_mirrored_keystone "$home/maps/act2.kvnkeystone2"
(cd "$work" && zip -q -X "$home/devices.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" /></osc>
<stability open_error_message_boxes=\"0\" />
<windows><out use_different_rendersize=\"1\" rendersizeX=\"640\" rendersizeY=\"360\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"180\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" />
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

# shows <case> <picture>: the output window's picture at sample points
# against the decoded frame; what was seen goes to $home/report.
#   whole: the picture over the whole window;
#   shrunk: the picture inside the element (the middle half both ways),
#   black around it.
shows() {
  local size
  size=$(identify -format '%w %h' "$2") || return 1
  convert "$2" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$1" "$home/window.rgb" $size "$tolerance" "$black_max" $frame >"$home/report" <<'PY'
import sys
case, window = sys.argv[1], open(sys.argv[2], "rb").read()
width, height, tolerance, black_max = (int(a) for a in sys.argv[3:7])
frame = [int(a) for a in sys.argv[7:10]]
def pixel(fx, fy):  # window place, fractions from the top left
    x, y = int(fx * width), int(fy * height)
    return list(window[(y * width + x) * 3:][:3])
around = ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9), (0.5, 0.15), (0.15, 0.5))
inside = ((0.375, 0.375), (0.625, 0.375), (0.375, 0.625), (0.625, 0.625), (0.5, 0.5))
black = [0, 0, 0]
points = [(p, frame if case == "whole" else black) for p in around] + [(p, frame) for p in inside]
ok = True
for (fx, fy), want in points:
    got = pixel(fx, fy)
    limit = black_max if want == black else tolerance
    print(f"({fx},{fy}) {got} want {want}", end="; ")
    ok = ok and len(got) == 3 and all(abs(g - w) <= limit for g, w in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

# The movie over the whole output window before the cue.
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
send /kvn/set i 1
wait_for_shows whole 60 || fail "the output window does not show the movie: $(cat "$home/report")"
whole=$(cat "$home/report")

send /kvn/playlist/Play f 0

wait_until 20 grep -q "/desk/go" "$home/oscdump.txt" || fail "oscdump received no /desk/go: $(cat "$home/oscdump.txt")"
grep "/desk/go" "$home/oscdump.txt" | grep -q "fis 0.5.* 3 \"act2\"" ||
  fail "the OSC message lacks its arguments: $(grep /desk/go "$home/oscdump.txt")"
wait_until 10 grep -q "POWR 1" "$home/lampcheck.txt" || fail "lampcheck logged no power command: $(cat "$home/lampcheck.txt")"
wait_until 10 grep -q "Send MIDI: No Midi Out Device" "$home/kvn.log" || fail "KVN did not log the missing MIDI output"
wait_for_shows shrunk 30 ||
  fail "the Load Keystone cell's mapping does not show: $(cat "$home/report"); before the cue: $whole"
shrunk=$(cat "$home/report")
grep -q "M016\|M008" "$home/kvn.log" && fail "the keystone file was reported as unreadable"
grep -q "Send DMX" "$home/kvn.log" && fail "the DMX Command was refused: $(grep 'Send DMX' "$home/kvn.log")"
grep -q "PL011" "$home/kvn.log" && fail "a cell's action failed: $(grep PL011 "$home/kvn.log")"

terminate_and_check 30
echo "playlist device cells test: OSC to oscdump, PJLink to lampcheck, the missing MIDI output and the keystone load seen from outside"
echo "before the cue: $whole"
echo "after the cue: $shrunk"
