#!/usr/bin/env bash
# A playlist ends a scene with a fade and restarts the runtime counter, from
# outside. KVN runs on a display of the test's own managed by openbox, with
# a throw-away home; it receives OSC on 127.0.0.1 and replies to a listener
# on 127.0.0.1; liblo's oscsend presses /kvn/playlist/Play once per cue.
# The show: an ffmpeg-made movie of one flat grey in place 1 of the preload
# bank, and a playlist whose column holds a Clip Trigger of place 1 (no
# fades, kept at its cue exit), then a Fade to 0 over 3 s with "Clear",
# then a Reset Counter:
#   the first Play shows the movie: the output window as bright as the
#   frame ffmpeg decodes from the movie; "info" on the trigger's layer
#   address is answered;
#   the second Play fades: the window passes through levels between the
#   frame's and black (no cut) and ends black; after the fade time "info"
#   on the layer address finds no layer any more (cleared);
#   the third Play restarts the runtime counter: "info" on
#   /kvn/render/runtime, which counted several seconds, answers 00:00:00
#   and then counts on.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_fade_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_fade_outside_test.sh <KVN executable> <source folder>}
test_name="playlist fade"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
. "$(dirname "$0")/kvn_outside_bank_show.sh"
start_display_with_window_manager 1920 1080
listener=
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

make_demo
# One flat grey, so that every frame and every place of the window has the
# same level.
convert -size 640x360 xc:"rgb(180,180,180)" "$home/grey.png" || fail "convert cannot make the picture"
movie_from_picture "$home/grey.png" grey 30
ffmpeg -v error -y -i "$demo/grey.mp4" -frames:v 1 "$home/decoded.png" || fail "ffmpeg cannot decode the movie"
frame_level=$(identify -format '%[fx:round(255*maxima)]' "$home/decoded.png") || fail "identify cannot read the frame"

work=$home/show
write_bank_show "$work" 0 grey.mp4 Grey
common='Comment="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"'
cat >"$work/kvn_saved.kvnplaylist" <<PLAYLIST
<kovanta_playlist_file KovantaPlaylistVersion2="5014">
    <KovantaPlaylistContainerVersion2>
        <PlaylistContainerCol>
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="media" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="" ClipPlayMode="loop" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="0" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="0" PreviousPosCue="0" Type="1" CellText="Grey" $common />
            <PlaylistItemFade FadeTargetTime="3000" FadeTargetValue="0" ClearAfterFade="1" PreviousPosCol="0" PreviousPosCue="1" Type="2" CellText="" $common />
            <PlaylistItemResetCounter PreviousPosCol="0" PreviousPosCue="2" Type="16" CellText="" $common />
        </PlaylistContainerCol>
        <PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="2" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="3" RowColor="0.5 0.5 0.5 1" />
    </KovantaPlaylistContainerVersion2>
</kovanta_playlist_file>
PLAYLIST
(cd "$work" && zip -q -X "$home/fade.kvn" kvn_saved.kvnpreload kvn_saved.kvs kvn_saved.kvnplaylist) ||
  fail "zip cannot pack the show"
cp "$demo/grey.mp4" "$home/grey.mp4"

pick_free_ports in_port reply_port
mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\">|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />\n            <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "sendingreply address=\"127.0.0.1\" port=\"$reply_port\"" "$config" ||
  fail "the demo's settings are not as this test expects"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$home/fade.kvn"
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
# seconds_of <hh:mm:ss>: the count of seconds.
seconds_of() { IFS=: read -r h m s <<<"$1" && echo $((10#$h * 3600 + 10#$m * 60 + 10#$s)); }

# The bank's media loads one place a frame after the show.
for _ in $(seq 1 300); do [ -n "$(answer_of /kvn/preload/1 1)" ] && break; done
[ -n "$(answer_of /kvn/preload/1 2)" ] || fail "place 1 of the bank does not answer info"
stays_black 1 "the window shows something before the first Go"

# Cue 1: the movie, at the decoded frame's level.
send /kvn/playlist/Play f 0
layer=/kvn/playlist/container/active/column/1/row/1/layer/active
shown_level=
end=$((SECONDS + 60))
while [ $SECONDS -lt $end ]; do
  shown_level=$(brightest)
  [ $((shown_level - frame_level)) -le 12 ] && [ $((frame_level - shown_level)) -le 12 ] && break
  sleep 0.2
done
[ $((shown_level - frame_level)) -le 12 ] && [ $((frame_level - shown_level)) -le 12 ] ||
  fail "the movie shows at level $shown_level, not the decoded frame's $frame_level"
[ -n "$(answer_of "$layer" 5)" ] || fail "the trigger's layer $layer does not answer info"

# Cue 2: the fade over 3 s. The window's levels on the way down, one a look.
send /kvn/playlist/Play f 0
levels=()
end=$((SECONDS + 10))
while [ $SECONDS -lt $end ]; do
  level=$(brightest)
  levels+=("$level")
  [ "$level" -le $black_max ] && break
  sleep 0.1
done
echo "levels over the fade: ${levels[*]} (frame $frame_level)"
[ "${levels[-1]}" -le $black_max ] || fail "the window is not black 10 s after the fade cue"
between=0
previous=$((frame_level + 12))
for level in "${levels[@]}"; do
  [ "$level" -le $((previous + 12)) ] || fail "the window brightened during the fade: ${levels[*]}"
  [ "$level" -gt $((frame_level / 4)) ] && [ "$level" -lt $((frame_level * 3 / 4)) ] && between=$((between + 1))
  previous=$level
done
[ $between -ge 2 ] || fail "the window went dark without passing through the levels between: ${levels[*]}"

# The clear after the fade time: the layer address names no layer.
cleared=
for _ in $(seq 1 20); do
  [ -z "$(answer_of "$layer" 1)" ] && cleared=1 && break
done
[ -n "$cleared" ] || fail "the trigger's layer is still there after the fade's clear"

# Cue 3: the runtime counter, which has counted the show's seconds, starts
# again at 00:00:00 and counts on.
before=$(answer_of /kvn/render/runtime 5)
[ -n "$before" ] || fail "/kvn/render/runtime does not answer info"
[ "$(seconds_of "$before")" -ge 3 ] || fail "the runtime counter shows only $before before the reset"
send /kvn/playlist/Play f 0
restarted=
for _ in $(seq 1 30); do
  now=$(answer_of /kvn/render/runtime 2)
  [ "$now" = "00:00:00" ] && restarted=1 && break
done
[ -n "$restarted" ] || fail "the runtime counter did not restart at 00:00:00 (was $before, then $now)"
counting=
for _ in $(seq 1 40); do
  now=$(answer_of /kvn/render/runtime 2)
  [ -n "$now" ] && [ "$(seconds_of "$now")" -ge 1 ] && [ "$(seconds_of "$now")" -lt "$(seconds_of "$before")" ] &&
    counting=$now && break
  sleep 0.1
done
[ -n "$counting" ] || fail "the runtime counter did not count on after the reset (last $now)"

terminate_and_check 30
echo "$test_name: movie at level $shown_level (frame $frame_level), faded through ${levels[*]}, layer cleared," \
  "runtime $before -> 00:00:00 -> $counting"
