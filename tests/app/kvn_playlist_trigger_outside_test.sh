#!/usr/bin/env bash
# A playlist plays a preload clip and a subtitle, from outside. The show:
# the demo's movie in place 1 of the preload bank and a playlist whose first
# cue holds a Clip Trigger of place 1 (no fades), whose second cue holds
# nothing; its second column holds, at the third cue, a Clip Trigger in text
# mode with a two-line subtitle. The subtitle settings are the defaults.
# KVN receives on 127.0.0.1 and replies to a listener on 127.0.0.1;
# commands go with liblo's oscsend and the output window is read from the X
# server (ImageMagick's import):
#   nothing plays before the first Go: the window stays black;
#   /kvn/playlist/Play f 0 plays the first cue: the movie shows;
#   opacity 0 sent to the trigger's layer address blacks it out, 1 brings
#   it back;
#   the next Play plays the second cue, where no trigger of the column
#   follows: the clip goes and the window is black again;
#   the third Play shows the subtitle's two lines in the text grey at the
#   bottom, their glyphs whole: as many lit pixels as the glyphs' shapes
#   give, not only the few of exactly the text colour.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_trigger_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_trigger_outside_test.sh <KVN executable> <source folder>}
test_name="playlist trigger"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
. "$(dirname "$0")/kvn_outside_bank_show.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

make_demo

# The show: the demo's movie in place 1 of the bank, an empty set and the
# playlist.
work=$home/show
write_bank_show "$work" 0 demo.mp4 Demo
cat >"$work/kvn_saved.kvnplaylist" <<'PLAYLIST'
<kovanta_playlist_file KovantaPlaylistVersion2="5014">
    <KovantaPlaylistContainerVersion2>
        <PlaylistContainerCol>
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="media" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="" ClipPlayMode="loop" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="1" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="0" PreviousPosCue="0" Type="1" Comment="" CellText="Demo" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
            <PlaylistItemNone PreviousPosCol="0" PreviousPosCue="1" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
            <PlaylistItemNone PreviousPosCol="0" PreviousPosCue="2" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
        </PlaylistContainerCol>
        <PlaylistContainerCol>
            <PlaylistItemNone PreviousPosCol="1" PreviousPosCue="0" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
            <PlaylistItemNone PreviousPosCol="1" PreviousPosCue="1" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="text" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="KVN Test;Line two" ClipPlayMode="loop" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="1" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="1" PreviousPosCue="2" Type="1" Comment="" CellText="Subtitle" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
        </PlaylistContainerCol>
        <PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="2" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="3" RowColor="0.5 0.5 0.5 1" />
    </KovantaPlaylistContainerVersion2>
</kovanta_playlist_file>
PLAYLIST
(cd "$work" && zip -q -X "$home/trigger.kvn" kvn_saved.kvnpreload kvn_saved.kvs kvn_saved.kvnplaylist) ||
  fail "zip cannot pack the show"
cp "$demo/demo.mp4" "$home/demo.mp4"

# Two free UDP ports on 127.0.0.1: commands in, replies out.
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

start_kvn "$home/trigger.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# answered <address> <seconds>: whether "info" to the address got a reply.
answered() {
  : >"$replies"
  send "$1" s info
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "^/kvn/reply $1 " "$replies" && return 0
    sleep 0.1
  done
  return 1
}

# The bank's media loads one place a frame after the show: wait until
# place 1 answers, then make sure nothing plays by itself.
for _ in $(seq 1 300); do answered /kvn/preload/1 1 && break; done
answered /kvn/preload/1 2 || fail "place 1 of the bank does not answer info: $(cat "$replies")"
stays_black 2 "the window shows something before the first Go"

send /kvn/playlist/Play f 0
wait_for shown 60 "the movie does not show after /kvn/playlist/Play"

layer=/kvn/playlist/container/active/column/1/row/1/layer/active
send "$layer/opacity" f 0
wait_for black 10 "opacity 0 to $layer did not black out the output"
send "$layer/opacity" f 1
wait_for shown 10 "opacity 1 to $layer did not bring the movie back"

send /kvn/playlist/Play f 0
wait_for black 10 "the next Go, with no trigger below in the column, did not clear the clip"

# subtitle_seen: the window in $home/window.png shows the subtitle: nothing
# in its top half; at the bottom at least $min_lit pixels lit (a channel
# above 40), all of them grey and none brighter than the text grey (192;
# the window scales the render size down, so few keep it whole). Prints
# the counts. The glyphs' edges count: the exact text grey alone gives far
# fewer.
min_lit=150
subtitle_seen() {
  local size
  size=$(identify -format '%w %h' "$home/window.png") || return 1
  convert "$home/window.png" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/window.rgb" $size "$min_lit" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, min_lit = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
lit = top = other = brightest = 0
for i in range(0, w * h * 3, 3):
    p = data[i:i + 3]
    if max(p) <= 40:
        continue
    if i // 3 < (h // 2) * w:
        top += 1
        continue
    lit += 1
    brightest = max(brightest, max(p))
    other += max(p) - min(p) > 8 or max(p) > 200
print(f"{lit} lit, brightest {brightest}, {other} not of the text grey, {top} lit in the top half")
sys.exit(0 if lit >= min_lit and other == 0 and top == 0 else 1)
PY
}

send /kvn/playlist/Play f 0
subtitle=""
end=$((SECONDS + 30))
while :; do
  import -window "$window" "$home/window.png" 2>/dev/null || fail "import cannot read window $window"
  subtitle=$(subtitle_seen) && break
  [ $SECONDS -lt $end ] || fail "the subtitle cue does not show its text whole within 30 s: $subtitle"
  sleep 0.2
done

terminate_and_check 30
echo "$test_name: black before the Go, the movie on Play, its layer's opacity by address, cleared by the next Go;" \
  "the subtitle cue: $subtitle"
