#!/usr/bin/env bash
# The SubRip import of a running KVN, driven with xdotool: KVN starts on the
# Playlist tab with a fresh playlist of one empty (grey) cell. A right click
# on the cell opens the cell menu; the pointer goes to its first entry, Clip,
# and in the Clip sub-menu to its third, "Import .srt Subtitle File", whose
# panel of import settings opens beside it. A click on its last item, "Open
# .srt File", opens the real file dialog "SRT File"; the path of a two-block
# file written by the test goes into its location field (Ctrl+L). The grid
# then holds the two subtitles as Clip Trigger cells (green) with the Auto
# Step cells (turquoise) beside them.
# Where the rows are is worked out from the menus' heights; where that
# misses, the pointer goes down the menu (or up the panel) until it finds
# them. The display is read with ImageMagick's import; the playlist test's
# pixel reader finds the colours.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_srt_outside_test.sh <KVN executable>}
test_name="playlist srt import"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_playlist_tab_start.sh"
subtitles="$home/subtitles.srt"
printf '1\r\n00:00:01,000 --> 00:00:04,000\r\nHello\r\n\r\n2\r\n00:00:05,000 --> 00:00:07,000\r\nWorld\r\n' >"$subtitles"

# menu_beside <before> <x> <y> <right edge> <top>: the pointer at (x, y); the
# menu that opened right of the edge, in $box.
menu_beside() {
  xdotool mousemove $((main_x + $2)) $((main_y + $3))
  sleep 0.4
  read_main_rgb hover
  changed_since "$1" hover $(($4 + 1)) $(($5 > 60 ? $5 - 60 : 0)) $(($4 + 500)) $(($5 + 500))
}

# The cell menu.
open_cell_menu

# Clip, the first row: its sub-menu of five rows.
clip_box= clip_y=
for y in $((my1 + 8 + row / 2 - 2)) $(seq $((my1 + 4)) 4 $((my1 + 2 * row))); do
  menu_beside opened $((mx1 + 15)) "$y" "$mx2" "$my1"
  [ -n "$box" ] && { clip_box=$box clip_y=$y; break; }
done
[ -n "$clip_box" ] || fail "no Clip sub-menu opened beside the cell menu"
read -r sx1 sy1 sx2 sy2 <<<"$clip_box"
echo "cell menu: $menu; Clip sub-menu: $clip_box"
pitch=$(((sy2 - sy1 + 1 + 4 - 16) / 5))
# Across to the sub-menu, then its third row; the import panel opens beside it.
xdotool mousemove $((main_x + sx1 + 15)) $((main_y + clip_y))
sleep 0.4
read_main_rgb clip_open
panel=
for y in $((sy1 + 8 + 2 * pitch + pitch / 2 - 2)) $(seq $((sy1 + 4)) 4 $((sy2 - 2))); do
  menu_beside clip_open $((sx1 + 15)) "$y" "$sx2" "$sy1"
  [ -n "$box" ] || continue
  # The panel is taller than two sub-menu rows (a single row is a tooltip).
  read -r px1 py1 px2 py2 <<<"$box"
  [ $((py2 - py1)) -gt $((3 * pitch)) ] && { panel=$box; break; }
done
[ -n "$panel" ] || fail "\"Import .srt Subtitle File\" opened no panel beside the Clip sub-menu"
echo "import panel: $panel"

# "Open .srt File", the panel's last item: clicked from the bottom up until
# the file dialog shows.
dialog=
for y in $(seq $((py2 - 14)) -4 $((py2 - 40))); do
  xdotool mousemove $((main_x + px1 + 25)) $((main_y + y))
  sleep 0.3
  xdotool click 1
  dialog=$(find_window "^SRT File" 2)
  [ -n "$dialog" ] && break
done
[ -n "$dialog" ] || fail "no click on the panel's last item opened the file dialog \"SRT File\""
client_geometry "$dialog" || fail "the file dialog \"SRT File\" went"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.5
xdotool key ctrl+l
sleep 0.5
xdotool type --delay 20 "$subtitles"
sleep 0.5
xdotool key Return

# Two Clip Trigger cells and two Auto Step cells.
triggers= steps=
for _ in $(seq 1 50); do
  sleep 0.2
  read_main_rgb imported
  # Auto Step (26, 188, 156) in column 1: odd columns are drawn a shade
  # (0.95, alpha included) darker over the grid's dark background.
  patch imported 26 172 143
  steps=$box
  patch imported 34 145 66
  triggers=$box
  [ -n "$steps" ] && [ -n "$triggers" ] && break
done
[ -n "$triggers" ] || fail "no Clip Trigger cell after the import"
[ -n "$steps" ] || fail "no Auto Step cell after the import"
read -r tx1 ty1 tx2 ty2 <<<"$triggers"
read -r ax1 ay1 ax2 ay2 <<<"$steps"
# The largest patch of each is one cell: the two kinds stand side by side.
[ "$ax1" -gt "$tx2" ] || fail "the Auto Step cells do not stand right of the texts ($triggers, $steps)"
grep -q "PL012" "$home/kvn.log" && fail "the import reported PL012"

terminate_and_check 30
echo "playlist srt import test: cell $cx1 $cy1 $cx2 $cy2, panel $panel, texts $triggers, steps $steps"
