#!/usr/bin/env bash
# The Clip Trigger settings panel used from outside, under openbox on a
# display of the test's own. The show: an ffmpeg-made movie in place 1 of
# the preload bank and a playlist whose first cue holds a Clip Trigger of
# place 1 ("manual", "oneshot"). With the display's real pointer and keys
# (xdotool): a click selects the trigger cell, its panel shows; "Item
# trigger mode" is switched to "auto" and "Repeat Count" dragged to 2;
# Ctrl+S saves the show, whose playlist then holds ClipTriggerMode "auto",
# RepeatPlayback 2 and ClipPlayMode "loop". Then liblo's oscsend
# /kvn/playlist/Play f 0 (127.0.0.1) plays the cue: the output window shows
# a frame of the movie (compared with the frames ffmpeg decodes).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_trigger_panel_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_trigger_panel_outside_test.sh <KVN executable> <source folder>}
test_name="playlist trigger panel"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
. "$(dirname "$0")/kvn_outside_bank_show.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
. "$(dirname "$0")/kvn_best_frames.sh"
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -rf "$home"' EXIT
start_display_with_window_manager 1920 1080

# The movie: 4 s of ffmpeg's test pattern at 25 frames a second.
mkdir -p "$home/show"
ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 -t 4 -c:v libx264 -pix_fmt yuv420p \
  "$home/movie.mp4" || fail "ffmpeg cannot make the movie"
work=$home/show
write_bank_show "$work" 0 movie.mp4 Movie
cat >"$work/kvn_saved.kvnplaylist" <<'PLAYLIST'
<kovanta_playlist_file KovantaPlaylistVersion2="5014">
    <KovantaPlaylistContainerVersion2>
        <PlaylistContainerCol>
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="media" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="" ClipPlayMode="oneshot" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="1" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="0" PreviousPosCue="0" Type="1" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
            <PlaylistItemNone PreviousPosCol="0" PreviousPosCue="1" Type="0" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
        </PlaylistContainerCol>
        <PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />
        <PlaylistContainerRowComment RowComment="2" RowColor="0.5 0.5 0.5 1" />
    </KovantaPlaylistContainerVersion2>
</kovanta_playlist_file>
PLAYLIST
(cd "$work" && zip -q -X "$home/panel.kvn" kvn_saved.kvnpreload kvn_saved.kvs kvn_saved.kvnplaylist) ||
  fail "zip cannot pack the show"
cp "$home/movie.mp4" "$home/show/movie.mp4"

pick_free_ports in_port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" /></osc>
<windows><out use_different_rendersize=\"1\" rendersizeX=\"320\" rendersizeY=\"240\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"240\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"1\" /></misc></windows>"
start_kvn "$home/panel.kvn"
wait_for_osc "$in_port"
find_live_editor_windows 320x240 1400x1000
window=$(find_window "Output Window" 10)

# pixels <command>...: kvn_playlist_pixels.py's answer for a read of the
# main window.
pixels() { python3 "$(dirname "$0")/kvn_playlist_pixels.py" "$@"; }
# click <x> <y>: the pointer there, the button held over a few frames.
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}

# The editor's tab bar along the bottom of its part (70 % of the width)
# holds five tabs; the second is Playlist. A click there while the show
# still loads may go unseen: it is repeated until the Playlist tab shows
# the trigger cell in its kind's green.
read -r main_width main_height <<<"$(sed 's/^\([0-9]*\)x\([0-9]*\)+.*/\1 \2/' <<<"$main_area")"
# trigger_cell_shown: the main window shows the cell in its kind's green,
# lighter while the cell is selected; its place in $cell.
trigger_cell_shown() {
  read_main_rgb main
  cell=$(pixels patch "$home/main.rgb" "$width" "$height" 34 145 66)
  [ -n "$cell" ] || cell=$(pixels patch "$home/main.rgb" "$width" "$height" 98 209 130)
  [ -n "$cell" ]
}
cell=
end=$((SECONDS + 60))
until click $((main_x + main_width * 21 / 100)) $((main_y + main_height - 46)) && wait_until 5 trigger_cell_shown; do
  [ $SECONDS -lt $end ] || fail "no trigger cell on the Playlist tab within 60 s"
done
read -r cx1 cy1 cx2 cy2 <<<"$cell"
click $((main_x + (cx1 + cx2) / 2)) $((main_y + (cy1 + cy2) / 2))

# frames <x>: the rows of ImGui's frame colour (51, 69, 95) down the
# column x of the main window's read, "top bottom" each, at least 12
# pixels high (the transport's thin bar is not one).
frames() {
  python3 - "$home/main.rgb" "$width" "$height" "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, x = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
start = None
for y in range(h + 1):
    hit = y < h and abs(data[(y * w + x) * 3] - 51) <= 3 and abs(data[(y * w + x) * 3 + 1] - 69) <= 3 \
        and abs(data[(y * w + x) * 3 + 2] - 95) <= 3
    if hit and start is None:
        start = y
    elif not hit and start is not None:
        if y - start >= 12:
            print(start, y - 1)
        start = None
PY
}
# The right column of the panel: Start delay, Fade in, Fade out, Trigger
# Track, Trigger Layer, Clip play mode, Item trigger mode (then Repeat
# Count when it shows).
column_x=$((main_width * 50 / 100))
rows=()
for _ in $(seq 1 50); do
  read_main_rgb main
  mapfile -t rows < <(frames "$column_x")
  [ ${#rows[@]} -ge 7 ] && break
  sleep 0.2
done
[ ${#rows[@]} -ge 7 ] || fail "the trigger's panel shows no right column of 7 rows: ${rows[*]}"
read -r top bottom <<<"${rows[6]}"
click $((main_x + column_x)) $((main_y + (top + bottom) / 2))
# The list opens under the combo, one entry a row pitch, after a padding
# of 8 pixels: "default", "auto", "manual", "manual, end clip".
read -r first_top _ <<<"${rows[0]}"
read -r second_top _ <<<"${rows[1]}"
pitch=$((second_top - first_top))
click $((main_x + column_x)) $((main_y + bottom + 8 + pitch / 2 + pitch))

# "Repeat Count" shows as an eighth row; a drag sets a step a pixel once it
# passed ImGui's 3-pixel threshold, counted from where the pointer was the
# frame before: one jump of 10 pixels past it and back to 2 sets 2 however
# the moves fall into frames.
for _ in $(seq 1 50); do
  read_main_rgb main
  mapfile -t rows < <(frames "$column_x")
  [ ${#rows[@]} -ge 8 ] && break
  sleep 0.2
done
[ ${#rows[@]} -ge 8 ] || fail "\"auto\" did not show \"Repeat Count\": rows ${rows[*]}"
read -r top bottom <<<"${rows[7]}"
repeat_x=$((main_x + column_x)) repeat_y=$((main_y + (top + bottom) / 2))
xdotool mousemove "$repeat_x" "$repeat_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove $((repeat_x + 10)) "$repeat_y"
sleep 0.3
xdotool mousemove $((repeat_x + 2)) "$repeat_y"
sleep 0.3
xdotool mouseup 1
sleep 0.5

# Ctrl+S rewrites the show.
show=$home/panel.kvn
age_file "$show"
before=$(stat -c %Y.%s "$show")
# saved_since: the show was written since $before.
saved_since() { [ "$(stat -c %Y.%s "$show")" != "$before" ]; }
# The main window is still the active one (it took the clicks): the keys
# reach it.
xdotool key ctrl+s
wait_until 20 saved_since || fail "Ctrl+S did not save $show"
sleep 0.5
unzip -p "$show" kvn_saved.kvnplaylist >"$home/saved.kvnplaylist" || fail "the saved show holds no playlist"
trigger_value() { xmllint --xpath "string(//PlaylistItemTrigger/@$1)" "$home/saved.kvnplaylist" 2>/dev/null; }
saved="$(trigger_value ClipTriggerMode) $(trigger_value RepeatPlayback) $(trigger_value ClipPlayMode)"
[ "$saved" = "auto 2 loop" ] || fail "the saved trigger holds mode, repeat and play mode \"$saved\", not \"auto 2 loop\""

# Play over OSC shows the movie: a read of the output window is one of the
# frames ffmpeg decodes from it.
compare_size=320x240
ffmpeg -v error -i "$home/movie.mp4" -f rawvideo -pix_fmt rgb24 -s "$compare_size" "$home/frames.rgb" ||
  fail "ffmpeg cannot decode the movie"
send /kvn/playlist/Play f 0
wait_for shown 60 "the movie does not show after /kvn/playlist/Play"
sleep 0.5
take played
read -r frame psnr <<<"$(best_frames "$home/frames.rgb" 0 "$home/played.png")"
[ -n "$psnr" ] || fail "ffmpeg cannot compare the output window with the movie"
awk -v p="$psnr" 'BEGIN { exit !(p > 20) }' ||
  fail "the output window shows no frame of the movie: closest frame $frame at $psnr dB"

terminate_and_check 30
echo "$test_name: the trigger's panel set \"auto\" and a repeat count of 2, Ctrl+S saved \"$saved\";" \
  "Play showed frame $frame of the movie ($psnr dB)"
