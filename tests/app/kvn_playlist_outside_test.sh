#!/usr/bin/env bash
# The Playlist tab of a running KVN, driven with xdotool: KVN starts on the
# Playlist tab with a fresh playlist, whose one empty cell shows in its grey.
# (a) a right click on the cell opens the cell menu beside it; the pointer
#     goes to its fourth entry, Input/Output (the sub-menu of 12 entries, the
#     only one taller than 1.5 menus), and there clicks the first entry, "IO
#     Command": the cell turns the IO Command blue (its upper half: the
#     lower shows the last selected cell's orange);
# (b) a click on "Rehearsal Mode", the wide button at the top of the grid's
#     window, turns the button red.
# Where the entries and the button are is worked out from the menus' heights
# (their row pitch); where that misses, the pointer goes down the menu or up
# from the cell until it finds them. The display is read with
# ImageMagick's import; one Python process reads the pictures.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_outside_test.sh <KVN executable>}
test_name="playlist tab"
. "$(dirname "$0")/kvn_outside_run.sh"
# Under openbox, on a display of the test's own, as on an operator's desktop.
start_display_with_window_manager 1920 1080
. "$(dirname "$0")/kvn_playlist_tab_start.sh"

# (a) The cell menu, and the middle of its fourth row.
open_cell_menu
menu_height=$((my2 - my1 + 1))
io_row=$((my1 + 8 + 3 * row + row / 2 - 2))

# sub_menu_at <y>: the pointer on the menu's row at y; the sub-menu that
# opened right of the menu, in $box.
sub_menu_at() {
  xdotool mousemove $((main_x + mx1 + 15)) $((main_y + $1))
  sleep 0.3
  read_main_rgb hover
  changed_since opened hover $((mx2 + 1)) "$my1" $((mx2 + 400)) $((my1 + 500))
}
io_box= io_y=
for y in "$io_row" $(seq $((my1 + 4)) 6 $((my2 - 2))); do
  sub_menu_at "$y"
  [ -n "$box" ] || continue
  read -r sx1 sy1 sx2 sy2 <<<"$box"
  if [ $(((sy2 - sy1) * 2)) -gt $((menu_height * 3)) ]; then io_box=$box io_y=$y; break; fi
done
[ -n "$io_box" ] || fail "no sub-menu of Input/Output's height opened beside the cell menu"
echo "Input/Output sub-menu: $io_box (pointer at $io_y, menu row $row)"
# Its 12 rows with 4 pixels between them and 8 of padding: the row pitch.
pitch=$(((sy2 - sy1 + 1 + 4 - 16) / 12))
# Across to the sub-menu and down to its first entry.
xdotool mousemove $((main_x + sx1 + 15)) $((main_y + io_y))
sleep 0.2
xdotool mousemove $((main_x + sx1 + 15)) $((main_y + sy1 + 8 + pitch / 2 - 2))
sleep 0.3
xdotool click 1
blue=
for _ in $(seq 1 25); do
  sleep 0.2
  read_main_rgb replaced
  # The selected cell keeps its own colour above and shows the last
  # selected cell's orange below.
  patch replaced 52 152 219
  blue=$box
  [ -n "$blue" ] && break
done
[ -n "$blue" ] || fail "the cell did not turn the IO Command blue"
echo "IO Command cell: $blue"

# (b) Rehearsal Mode. Above the cell, a pixel apart: the row of the time
# labels and transport buttons (one frame high: the menu's row pitch less 2),
# the cue labels (two frames), then the button (half a pitch to its middle).
# Where the click misses, the heights above the cell are tried from the
# bottom up; after each click the strip is read until the button shows red
# (2 s), so that a late redraw is not taken for a miss.
strip_top=$((cy1 > 200 ? cy1 - 200 : 0))
strip_height=$((cy1 - strip_top))
rehearsal_row=$((cy1 - 3 - 3 * (pitch - 2) - pitch / 2))
red=
for y in "$rehearsal_row" $(seq $((cy1 - 4)) -4 $((strip_top + 1))); do
  xdotool mousemove $((main_x + cx1 + 20)) $((main_y + y)) click 1
  for _ in 1 2 3 4 5; do
    sleep 0.4
    import -window root -crop "120x$strip_height+$((main_x + cx1))+$((main_y + strip_top))" +repage \
      "$home/strip.png" 2>/dev/null || fail "import cannot read the display"
    convert "$home/strip.png" -depth 8 "rgb:$home/strip.rgb" || fail "convert cannot read the strip"
    pixels patch "$home/strip.rgb" 120 "$strip_height" 153 0 0
    red=$reply
    [ -n "$red" ] && break 2
  done
done
[ -n "$red" ] || fail "no click above the cell turned Rehearsal Mode red"
echo "rehearsal mode button: $red (clicked at $y, computed $rehearsal_row)"

terminate_and_check 30
echo "playlist tab test: cell $cx1 $cy1 $cx2 $cy2, menu $menu, IO Command cell $blue, rehearsal $red"
