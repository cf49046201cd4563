#!/usr/bin/env bash
# The Playlist tab of a running KVN, driven with xdotool: KVN starts on the
# Playlist tab with a fresh playlist, whose one empty cell shows in its grey.
# (a) a click on "Rehearsal Mode" turns the button red;
# (b) a right click on the cell opens the cell menu beside it; the pointer
#     goes down the menu until the Input/Output sub-menu (the longest) opens
#     and its first entry, "IO Command", is clicked: the cell turns the IO
#     Command blue (lightened, as the selected cell);
# (c) a click on a cue's comment band, left of its cells, makes that cue the
#     next to play: the band of the cue before it (the cue played last)
#     turns green. The grid is one column of two cues.
# The display is read with ImageMagick's import.
# Not registered with CTest yet: under a loaded display its Rehearsal Mode
# search does not finish within the time limit.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_outside_test.sh <KVN executable>}
test_name="playlist tab"
. "$(dirname "$0")/kvn_outside_run.sh"
pixels="python3 $(dirname "$0")/kvn_playlist_pixels.py"

port=$(python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
[ -n "$port" ] || fail "no free port"
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"1\" cues=\"2\" /></misc></windows>"

start_kvn
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$frame")"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"

# read_main <name>: the main window as the display shows it, raw RGB in
# $home/<name>.rgb, its size in $width $height.
read_main() {
  import -window root -crop "$main_area" +repage "$home/$1.png" 2>/dev/null || fail "import cannot read the display"
  read -r width height <<<"$(identify -format '%w %h' "$home/$1.png")"
  convert "$home/$1.png" -depth 8 "rgb:$home/$1.rgb" || fail "convert cannot read $1"
}
# patch <name> <r> <g> <b>: the largest patch of the colour in the picture.
patch() { $pixels patch "$home/$1.rgb" "$width" "$height" "$2" "$3" "$4"; }
# wait_patch <r> <g> <b>: reads the window until the colour shows (10 s).
wait_patch() {
  box=
  for _ in $(seq 1 50); do
    read_main seen
    box=$(patch seen "$@")
    [ -n "$box" ] && return 0
    sleep 0.2
  done
}

# The empty cell, grey (0.45 of full).
wait_patch 115 115 115
[ -n "$box" ] || fail "no grey cell on the Playlist tab"
read -r cx1 cy1 cx2 cy2 <<<"$box"
cell_x=$(((cx1 + cx2) / 2)) cell_y=$(((cy1 + cy2) / 2))
echo "cell: $box"

# (a) Rehearsal Mode: the wide button at the top of the grid's window.
# A click at each height from the cell upwards until the button turns red;
# the strip above the cell is read.
strip_top=$((cy1 > 200 ? cy1 - 200 : 0))
red=
for step in $(seq 1 40); do
  [ $((cy1 - step * 4)) -gt "$strip_top" ] || break
  xdotool mousemove $((main_x + cx1 + 20)) $((main_y + cy1 - step * 4)) click 1
  sleep 0.3
  import -window root -crop "120x$((cy1 - strip_top))+$((main_x + cx1))+$((main_y + strip_top))" +repage \
    "$home/strip.png" 2>/dev/null || fail "import cannot read the display"
  convert "$home/strip.png" -depth 8 "rgb:$home/strip.rgb" || fail "convert cannot read the strip"
  red=$($pixels patch "$home/strip.rgb" 120 $((cy1 - strip_top)) 153 0 0)
  [ -n "$red" ] && break
done
[ -n "$red" ] || fail "no click above the cell turned Rehearsal Mode red"
echo "rehearsal mode button: $red"

# (b) The cell menu: a right click on the cell.
xdotool mousemove $((main_x + cell_x)) $((main_y + cell_y))
sleep 0.3
read_main closed
xdotool click 3
menu=
for _ in $(seq 1 25); do
  sleep 0.2
  read_main opened
  menu=$($pixels changed "$home/closed.rgb" "$home/opened.rgb" "$width" "$height" "$cell_x" "$cell_y" \
    $((cell_x + 400)) $((cell_y + 500)))
  [ -n "$menu" ] && break
done
[ -n "$menu" ] || fail "a right click on the cell opened no menu"
read -r mx1 my1 mx2 my2 <<<"$menu"
echo "cell menu: $menu"

# Down the menu's column, the sub-menu that opens right of it; the tallest
# one (12 entries) is Input/Output's.
best_height=0 best_y=0 best_box=
for y in $(seq $((my1 + 4)) 6 $((my2 - 2))); do
  xdotool mousemove $((main_x + mx1 + 15)) $((main_y + y))
  sleep 0.25
  read_main hover
  sub=$($pixels changed "$home/opened.rgb" "$home/hover.rgb" "$width" "$height" $((mx2 + 1)) "$my1" \
    $((mx2 + 400)) $((my1 + 500)))
  [ -n "$sub" ] || continue
  read -r sx1 sy1 sx2 sy2 <<<"$sub"
  if [ $((sy2 - sy1)) -gt "$best_height" ]; then best_height=$((sy2 - sy1)) best_y=$y best_box=$sub; fi
done
[ -n "$best_box" ] || fail "no sub-menu opened beside the cell menu"
echo "Input/Output sub-menu: $best_box (pointer at $best_y)"
read -r sx1 sy1 sx2 sy2 <<<"$best_box"
xdotool mousemove $((main_x + mx1 + 15)) $((main_y + best_y))
sleep 0.3
# Across to the sub-menu and down to its first entry.
xdotool mousemove $((main_x + sx1 + 15)) $((main_y + best_y))
sleep 0.2
xdotool mousemove $((main_x + sx1 + 15)) $((main_y + sy1 + 12))
sleep 0.3
xdotool click 1
blue=
for _ in $(seq 1 25); do
  sleep 0.2
  read_main replaced
  # The selected cell is drawn a quarter lighter: (52, 152, 219) + 64.
  blue=$(patch replaced 116 216 255)
  [ -n "$blue" ] && break
done
[ -n "$blue" ] || fail "the cell did not turn the IO Command blue"
echo "IO Command cell: $blue"

# (c) The comment bands lie left of the cells, from each row's top. The cell
# found may be either cue's: its row's band is clicked first, then the band
# of the row below, until the band of cue 1 has been clicked.
row_step=$((cy2 - cy1 + 2))
green=
for row_top in "$cy1" $((cy1 + row_step)); do
  xdotool mousemove $((main_x + cx1 - 12)) $((main_y + row_top + 5))
  sleep 0.2
  xdotool click 1
  for _ in $(seq 1 15); do
    sleep 0.2
    read_main comment
    green=$(patch comment 25 153 25)
    [ -n "$green" ] && break
  done
  [ -n "$green" ] && break
done
[ -n "$green" ] || fail "a click on the second cue's comment did not turn the first cue's band green"
echo "band of the cue played last: $green"

terminate_and_check 30
echo "playlist tab test: cell $box, rehearsal $red, menu $menu, IO Command cell $blue, green band $green"
