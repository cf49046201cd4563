#!/usr/bin/env bash
# The media settings as an operator meets them, under openbox on a display
# of the test's own with a throw-away home, on a show whose playlist's
# first cue holds a Clip Trigger in text mode: Ctrl+2 over the main window
# opens "Media Settings" on its page "Video" (picture media_video.png);
# on the page "Supertitle Text" the test picks "Right" and presses OK.
# /kvn/playlist/Play f 0 (liblo's oscsend) plays the cue: the output window
# shows the subtitle at its right edge. After SIGTERM config.xml holds the
# stored alignment and the dialog's place, and the KVNBase store the
# capture size.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_media_dialog_outside_test.sh <KVN executable>}
test_name="Media settings dialog"
. "$(dirname "$0")/kvn_outside_run.sh"
start_display_with_window_manager 1280 1024

# The show: an empty bank and set and a playlist of one cue, a subtitle.
work=$home/show
mkdir -p "$work"
cat >"$work/kvn_saved.kvnpreload" <<'BANK'
<kovanta_preload_file version="5014">
    <tabs>
        <first_tab />
    </tabs>
</kovanta_preload_file>
BANK
write_empty_set "$work"
cat >"$work/kvn_saved.kvnplaylist" <<'PLAYLIST'
<kovanta_playlist_file KovantaPlaylistVersion2="5014">
    <KovantaPlaylistContainerVersion2>
        <PlaylistContainerCol>
            <PlaylistItemTrigger PreloadTriggerTextOrMedia="text" PreloadIndex="1" PreloadIndexString="" PreloadTitleTextString="RIGHT" ClipPlayMode="loop" ClipTriggerMode="manual" RepeatPlayback="0" ClearOnEnd="1" StartDelay="0" FadeInTime="0" FadeOutTime="0" RehearsalInTime="-33" RehearsalOutTime="-33" PreviousPosCol="0" PreviousPosCue="0" Type="1" Comment="" CellText="Subtitle" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0" />
        </PlaylistContainerCol>
        <PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />
    </KovantaPlaylistContainerVersion2>
</kovanta_playlist_file>
PLAYLIST
(cd "$work" && zip -q -X "$home/subtitle.kvn" kvn_saved.kvnpreload kvn_saved.kvs kvn_saved.kvnplaylist) ||
  fail "zip cannot pack the show"

pick_free_ports in_port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" /></osc>
<windows><out use_different_rendersize=\"1\" rendersizeX=\"640\" rendersizeY=\"360\" /></windows>"

start_kvn "$home/subtitle.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 30)
[ -n "$window" ] || fail "no output window on the display"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
xdotool key --clearmodifiers ctrl+2
dialog=$(find_window "Media Settings" 20)
[ -n "$dialog" ] || fail "Ctrl+2 opened no Media Settings dialog"
bring_forward "$dialog"
import -window "$dialog" "$home/media_video.png" 2>/dev/null || fail "import cannot read the dialog"
client_geometry "$dialog" || fail "no geometry of the dialog"
dialog_x=$X dialog_y=$Y dialog_width=$WIDTH dialog_height=$HEIGHT

# The page "Supertitle Text", the seventh: Ctrl+Page Down from the first.
for _ in 1 2 3 4 5 6; do xdotool key --clearmodifiers ctrl+Next; sleep 0.2; done
# The places of the controls as the dialog lays them out: "Right" of
# "Alignment Horizontal" from the top left (the page's controls sit at its
# top; a taller page, "Live Devices", leaves room below them), then OK from
# the bottom edge.
click_settle=0.3
click_at $((dialog_x + 360)) $((dialog_y + 451))
import -window "$dialog" "$home/media_text.png" 2>/dev/null || fail "import cannot read the dialog"
click_at $((dialog_x + dialog_width / 2 - 49)) $((dialog_y + dialog_height - 28))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Media Settings' >/dev/null 2>&1" ||
  fail "OK did not close the dialog"

# subtitle_at_right: the output window in $home/window.png shows lit
# pixels (a channel above 40) only in its bottom half and its right half,
# the rightmost within 3 % of the right edge. Prints what it found.
subtitle_at_right() {
  local size
  size=$(identify -format '%w %h' "$home/window.png") || return 1
  convert "$home/window.png" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/window.rgb" $size <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[2]), int(sys.argv[3])
xs = [i // 3 % w for i in range(0, w * h * 3, 3) if max(data[i:i + 3]) > 40]
ys = [i // 3 // w for i in range(0, w * h * 3, 3) if max(data[i:i + 3]) > 40]
if not xs:
    print("nothing lit")
    sys.exit(1)
print(f"{len(xs)} lit in x {min(xs)}..{max(xs)}, y {min(ys)}..{max(ys)} of {w}x{h}")
sys.exit(0 if min(xs) > w // 2 and max(xs) >= w - w * 3 // 100 and min(ys) > h // 2 else 1)
PY
}

send /kvn/playlist/Play f 0
subtitle=""
end=$((SECONDS + 30))
while :; do
  take window
  subtitle=$(subtitle_at_right) && break
  [ $SECONDS -lt $end ] || fail "the subtitle does not show at the right edge within 30 s: $subtitle"
  sleep 0.2
done

terminate_and_check 30
media=$(grep -o '<text [^>]*>' "$config")
for kept in 'text_Halignment="2"' 'text_Valignment="1"' 'text_layer_pos="7"' 'text_track_pos="0"'; do
  echo "$media" | grep -q "$kept" || fail "config.xml's text settings lack $kept: $media"
done
place=$(grep -o '<dialogMedia [^>]*>' "$config")
for kept in posx posy; do
  echo "$place" | grep -q " $kept=\"[0-9-]*\"" || fail "config.xml holds no place of the dialog: $place"
done
camera=$XDG_CONFIG_HOME/orvanetic/KVNBase.conf
for kept in width=1280 height=720 fps=30; do
  grep -qx "$kept" "$camera" || fail "the KVNBase store lacks $kept: $(cat "$camera")"
done
echo "$test_name: opened on \"Video\" by Ctrl+2; \"Right\" and OK put the subtitle at the right edge: $subtitle"
