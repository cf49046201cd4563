#!/usr/bin/env bash
# A looping timeline moves the first track's fader and a Timeline Stop lets
# it run out, from outside. KVN runs on a display of the test's own managed
# by openbox, with a throw-away home; it receives OSC on 127.0.0.1 and
# replies to a listener on 127.0.0.1; liblo's oscsend presses
# /kvn/playlist/Play once per cue.
# The show: an ffmpeg-made movie of one flat grey in place 1 of the preload
# bank, and a playlist whose first cue holds a Clip Trigger of place 1 in
# column 1 and, in column 2, a looping Timeline of 3 s whose one receiver,
# /kvn/track/1, rises linearly from 0.1 to 1; its second cue holds a
# Timeline Stop in column 2:
#   the first Play shows the movie and runs the timeline: "info" on
#   /kvn/track/1 answers low and high values, and the output window darkens
#   and brightens with the fader;
#   the second Play stops the loop: the fader comes to rest at 1 and stays
#   there (it does not wrap to 0.1 again), the window bright;
#   a click on the Playlist tab's button and one on the timeline cell show
#   the cell's tab below the grid, and a click on its receiver row opens
#   the curve window over the grid (read from the display).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_timeline_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_timeline_outside_test.sh <KVN executable> <source folder>}
test_name="playlist timeline"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
. "$(dirname "$0")/kvn_outside_bank_show.sh"
start_display_with_window_manager 1920 1080
listener=
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

make_demo
convert -size 640x360 xc:"rgb(200,200,200)" "$home/grey.png" || fail "convert cannot make the picture"
movie_from_picture "$home/grey.png" grey 10

work=$home/show
write_bank_show "$work" 0 grey.mp4 Grey
common='Comment="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"'
pivot() { echo "<Pivot scale=\"1\" transX=\"$1\" transY=\"$2\" transZ=\"0\"><Button value=\"0\" /></Pivot>"; }
cat >"$work/kvn_saved.kvnplaylist" <<PLAYLIST
<kovanta_playlist_file KovantaPlaylistVersion2="5014">
    <KovantaPlaylistContainerVersion2>
        <PlaylistContainerCol>
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="media" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="" ClipPlayMode="loop" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="0" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="0" PreviousPosCue="0" Type="1" CellText="Grey" $common />
            <PlaylistItemNone PreviousPosCol="0" PreviousPosCue="1" Type="0" CellText="" $common />
        </PlaylistContainerCol>
        <PlaylistContainerCol>
            <PlaylistItemTimeline TimelineDuration="3000" TimelineLoop="1" TimelineStopBehavior="2" TimelineCurveType="0" PreviousPosCol="1" PreviousPosCue="0" Type="11" CellText="Fader" $common>
                <TimelineReceiverElement TimelineReceiver="/kvn/track/1">
                    <TimelineSpline><SplineCurve Curvetype="3">$(pivot 0 0.1)$(pivot 1 1)</SplineCurve></TimelineSpline>
                </TimelineReceiverElement>
            </PlaylistItemTimeline>
            <PlaylistItemTimelineStop TimelineStopDuration="0" PreviousPosCol="1" PreviousPosCue="1" Type="12" CellText="" $common />
        </PlaylistContainerCol>
        <PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="2" RowColor="0.5 0.5 0.5 1" />
    </KovantaPlaylistContainerVersion2>
</kovanta_playlist_file>
PLAYLIST
(cd "$work" && zip -q -X "$home/timeline.kvn" kvn_saved.kvnpreload kvn_saved.kvs kvn_saved.kvnplaylist) ||
  fail "zip cannot pack the show"
cp "$demo/grey.mp4" "$home/grey.mp4"

pick_free_ports in_port reply_port
mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\">|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />\n            <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />|" \
  -e 's|<windows>|<windows><mainV7 lastposX="0" lastposY="0" lastsizeX="1400" lastsizeY="1000" /><misc><editor last_active_tab="1" /></misc>|' \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "sendingreply address=\"127.0.0.1\" port=\"$reply_port\"" "$config" ||
  fail "the demo's settings are not as this test expects"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$home/timeline.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# answer_of <address> <seconds>: the words after the frame clock of the
# reply to "info" at the address; empty when none came within the time.
answer_of() {
  local line
  : >"$replies"
  send "$1" s info
  for _ in $(seq 1 $(($2 * 10))); do
    line=$(grep -m1 "^/kvn/reply $1 " "$replies")
    if [ -n "$line" ]; then
      read -r -a words <<<"$line"
      echo "${words[*]:3}"
      return 0
    fi
    sleep 0.1
  done
}
# fader: the first track's value in thousandths, from its "info" reply.
fader() {
  local answer
  answer=$(answer_of /kvn/track/1 2)
  [ -n "$answer" ] || fail "/kvn/track/1 does not answer info"
  python3 -c 'import sys; print(round(1000 * float(sys.argv[1])))' "${answer%% *}"
}

for _ in $(seq 1 300); do [ -n "$(answer_of /kvn/preload/1 1)" ] && break; done
[ -n "$(answer_of /kvn/preload/1 2)" ] || fail "place 1 of the bank does not answer info"

# Cue 1: the movie and the looping timeline. The fader passes low and high
# values, and the window's level with it (the movie's grey is 200; at the
# curve's start the fader lets a tenth of it through).
send /kvn/playlist/Play f 0
wait_for shown 60 "the movie does not show after the first Play"
low= high= dark= bright=
end=$((SECONDS + 30))
values=()
levels=()
while [ $SECONDS -lt $end ]; do
  value=$(fader)
  level=$(brightest)
  values+=("$value")
  levels+=("$level")
  # The fader and the picture are read one after the other, while the
  # loop moves on (and may start over): each is judged on its own.
  [ "$value" -le 350 ] && low=1
  [ "$value" -ge 750 ] && high=1
  [ "$level" -le 100 ] && dark=1
  [ "$level" -ge 150 ] && bright=1
  [ -n "$low" ] && [ -n "$high" ] && [ -n "$dark" ] && [ -n "$bright" ] && [ ${#values[@]} -ge 8 ] && break
  sleep 0.1
done
echo "fader while looping: ${values[*]}; window levels: ${levels[*]}"
[ -n "$low" ] && [ -n "$high" ] || fail "the fader does not follow the curve from 0.1 to 1: ${values[*]}"
[ -n "$dark" ] && [ -n "$bright" ] || fail "the window does not darken and brighten with the fader: ${levels[*]}"

# Cue 2: the Timeline Stop. The loop runs out and the fader rests at 1.
send /kvn/playlist/Play f 0
rested=
end=$((SECONDS + 20))
while [ $SECONDS -lt $end ]; do
  [ "$(fader)" -ge 995 ] && rested=1 && break
  sleep 0.1
done
[ -n "$rested" ] || fail "the fader does not come to rest at the curve's end after the Timeline Stop"
after=()
end=$((SECONDS + 4))
while [ $SECONDS -lt $end ]; do
  value=$(fader)
  after+=("$value")
  [ "$value" -ge 995 ] || fail "the fader left its end value after the stop: ${after[*]}"
  sleep 0.2
done
level=$(brightest)
[ "$level" -ge 150 ] || fail "the window is not bright with the fader at its end (level $level)"

# The editor: the show opens on the Preload tab; a click on the Playlist
# tab's button (the second of the bar along the main window's bottom) and
# one on the timeline cell (found by its colour) show the cell's tab.
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
client_geometry "$frame" || fail "cannot read the main window's geometry"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"
click 292 $((HEIGHT - 45))
coproc PIXELS { python3 "$(dirname "$0")/kvn_playlist_pixels.py" serve; }
pixels() {
  echo "$*" >&"${PIXELS[1]}"
  IFS= read -r -t 60 reply <&"${PIXELS[0]}" || fail "the pixel reader did not answer"
}
# The Timeline Stop cell's blue (column 2 is drawn a shade darker); the
# timeline cell lies one cue above it.
box=
for _ in $(seq 1 50); do
  read_main_rgb grid
  pixels patch "$home/grid.rgb" "$width" "$height" 0 57 151
  box=$reply
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || fail "no Timeline Stop cell on the Playlist tab"
read -r cx1 cy1 cx2 cy2 <<<"$box"
click $(((cx1 + cx2) / 2)) $((cy1 - 40))
# The settings panel below the grid shows the cell's tab.
shown=
for _ in $(seq 1 50); do
  read_main_rgb editor
  pixels changed "$home/grid.rgb" "$home/editor.rgb" "$width" "$height" 20 640 900 730
  [ -n "$reply" ] && shown=1 && break
  sleep 0.2
done
[ -n "$shown" ] || fail "a click on the timeline cell shows no settings tab"
# A click on the receiver row (beside its address field) opens the curve
# window over the grid's first column; its picture stays in the home.
click 595 701
opened=
for _ in $(seq 1 50); do
  read_main_rgb curve
  pixels changed "$home/editor.rgb" "$home/curve.rgb" "$width" "$height" 70 230 440 370
  [ -n "$reply" ] && opened=1 && break
  sleep 0.2
done
[ -n "$opened" ] || fail "a click on the receiver row opens no curve window"

terminate_and_check 30
echo "$test_name: fader ${values[*]} while looping, at rest ${after[*]} after the stop, window $level;" \
  "the curve window in $home/curve.png"
