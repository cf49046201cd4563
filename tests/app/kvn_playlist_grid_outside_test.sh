#!/usr/bin/env bash
# The cue grid reshaped with the pointer and keys, as an operator does it
# while rehearsing, under openbox with a throw-away home: KVN starts on the
# Playlist tab with a show whose 3 x 3 grid holds Clip Trigger cells down
# column 1 and none cells elsewhere. xdotool clicks the first trigger,
# Shift-clicks the second and presses Delete; then drags the third trigger,
# Shift held once the drag runs, onto the empty cell at column 2, cue 1 (a
# copy); Ctrl-clicks the third trigger into the selection again and drags
# it, Shift held, onto column 3, which would put the copy past the last
# column: the "Message" box appears and is answered with Return. Ctrl+S
# saves the show, whose playlist holds none cells where the two triggers
# were deleted, the copy at the drop cell and nothing past it.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_grid_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_grid_outside_test.sh <KVN executable> <source folder>}
test_name="playlist grid"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
start_display_with_window_manager 1920 1080

make_demo
pick_free_port port
mkdir -p "$(dirname "$config")"
sed -e "s/port=\"7000\"/port=\"$port\"/" \
  -e 's|<windows>|<windows><mainV7 lastposX="0" lastposY="0" lastsizeX="1400" lastsizeY="1000" /><misc><editor last_active_tab="1" /><playlistgrid cols="3" cues="3" /></misc>|' \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"

# The demo's set with a playlist of one 3 x 3 grid.
folder=$home/pack
mkdir -p "$folder"
(cd "$folder" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
trigger='<PlaylistItemTrigger Type="1" />'
none='<PlaylistItemNone Type="0" />'
printf '%s' "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><KovantaPlaylistContainerVersion2>\
<PlaylistContainerCol>$trigger$trigger$trigger</PlaylistContainerCol>\
<PlaylistContainerCol>$none$none$none</PlaylistContainerCol>\
<PlaylistContainerCol>$none$none$none</PlaylistContainerCol></KovantaPlaylistContainerVersion2>\
</kovanta_playlist_file>" >"$folder/kvn_saved.kvnplaylist"
show=$home/grid.kvn
(cd "$folder" && zip -q -X "$show" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "cannot pack the show"

coproc PIXELS { python3 "$(dirname "$0")/kvn_playlist_pixels.py" serve; }
pixels() {
  echo "$*" >&"${PIXELS[1]}"
  IFS= read -r -t 60 reply <&"${PIXELS[0]}" || fail "the pixel reader did not answer"
}
# is_colour <picture> <x> <y> <r> <g> <b>: whether the pixel is within 3 of
# the colour.
is_colour() {
  python3 -c '
import sys
path, width, x, y, r, g, b = sys.argv[1], *map(int, sys.argv[2:])
data = open(path, "rb").read()
at = (y * width + x) * 3
sys.exit(0 if all(abs(data[at + k] - c) <= 3 for k, c in enumerate((r, g, b))) else 1)' "$home/$1.rgb" "$width" "$2" "$3" "$4" "$5" "$6"
}

start_kvn "$show"
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
client_geometry "$frame" || fail "cannot read the main window's geometry"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"
grep -q "PL0" "$home/kvn.log" && fail "loading the show's playlist reported a fault"

# The grid's place from its none cells' grey: the largest patch is one
# whole cell of column 3 (the labelled triggers' green is broken by their
# text; column 2 is drawn a shade darker); its cue is found by going up the
# column while the cell above is grey too.
box=
for _ in $(seq 1 50); do
  read_main_rgb grid
  pixels patch "$home/grid.rgb" "$width" "$height" 115 115 115
  box=$reply
  [ -n "$box" ] && break
  sleep 0.2
done
[ -n "$box" ] || fail "no none cell on the Playlist tab"
read -r gx1 gy1 gx2 gy2 <<<"$box"
cell_w=$((gx2 - gx1 + 1)) cell_h=$((gy2 - gy1 + 1))
pitch_x=$((cell_w + 2)) pitch_y=$((cell_h + 2))
bx1=$((gx1 - 2 * pitch_x)) top=$gy1
for _ in 1 2; do
  is_colour grid $((gx1 + cell_w / 2)) $((top - pitch_y + cell_h / 2)) 115 115 115 || break
  top=$((top - pitch_y))
done
is_colour grid $((bx1 + cell_w / 2)) $((top + pitch_y + cell_h - 6)) 34 145 66 || fail "no trigger at column 1, cue 2 (x $bx1, y $top)"
echo "cells ${cell_w}x$cell_h, column 1 at x $bx1, cue 1 at y $top"
# at <column> <cue>: the pointer on the middle of that cell (from 1).
at() { xdotool mousemove $((main_x + bx1 + ($1 - 1) * pitch_x + cell_w / 2)) $((main_y + top + ($2 - 1) * pitch_y + cell_h / 2)); }
click_cell() { at "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.3; }
# drag_cell <from column> <cue> <to column> <cue>: pressed, moved a little
# so the drag starts, Shift held, moved on in steps and let go.
drag_cell() {
  at "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  xdotool mousemove_relative -- 12 6
  sleep 0.3
  xdotool keydown shift
  local fx=$((bx1 + ($1 - 1) * pitch_x + cell_w / 2)) fy=$((top + ($2 - 1) * pitch_y + cell_h / 2))
  local tx=$((bx1 + ($3 - 1) * pitch_x + cell_w / 2)) ty=$((top + ($4 - 1) * pitch_y + cell_h / 2))
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((main_x + fx + (tx - fx) * step / 6)) $((main_y + fy + (ty - fy) * step / 6))
    sleep 0.15
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  xdotool keyup shift
  sleep 0.3
}

click_cell 1 1
xdotool keydown shift
click_cell 1 2
xdotool keyup shift
at 1 2
xdotool key Delete
sleep 0.5
drag_cell 1 3 2 1
# The copy at column 2, cue 1 is the last selected cell; the third trigger
# joins it and is dragged two columns right: the copy would leave the grid.
xdotool keydown ctrl
click_cell 1 3
xdotool keyup ctrl
drag_cell 1 3 3 3
box=$(find_window "Message" 20)
[ -n "$box" ] || fail "a drop past the last column showed no \"Message\" box"
bring_forward "$box"
xdotool key --clearmodifiers Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name '^Message$' >/dev/null 2>&1" ||
  fail "the \"Message\" box did not close"

# Ctrl+S rewrites the show.
age_file "$show"
before=$(stat -c %Y.%s "$show")
bring_forward "$frame"
xdotool key ctrl+s
wait_until 10 bash -c "[ \"\$(stat -c %Y.%s '$show')\" != '$before' ]" || fail "Ctrl+S did not save the show"
sleep 0.5
unzip -p "$show" kvn_saved.kvnplaylist >"$home/saved.kvnplaylist" || fail "the saved show holds no playlist"
xmllint --noout "$home/saved.kvnplaylist" || fail "the saved playlist is not well-formed"
# type_at <column> <cue>: the Type of that cell in the saved grid (from 1).
type_at() {
  xmllint --xpath "string(/kovanta_playlist_file/KovantaPlaylistContainerVersion2[1]/PlaylistContainerCol[$1]/*[$2]/@Type)" \
    "$home/saved.kvnplaylist" 2>/dev/null
}
saved=""
for cue in 1 2 3; do saved+="$(type_at 1 $cue)$(type_at 2 $cue)$(type_at 3 $cue) "; done
echo "saved grid, cue by cue: $saved"
[ "$(type_at 1 1)" = 0 ] && [ "$(type_at 1 2)" = 0 ] || fail "the deleted triggers were not none cells: $saved"
[ "$(type_at 1 3)" = 1 ] || fail "the dragged trigger did not stay (Shift copies): $saved"
[ "$(type_at 2 1)" = 1 ] || fail "no copy at the drop cell: $saved"
[ "$saved" = "010 000 100 " ] || fail "the grid is not as the gestures left it: $saved"

terminate_and_check 30
echo "$test_name: click, Shift-click, Delete, a Shift drag copying a trigger and a refused drop past the last column"
