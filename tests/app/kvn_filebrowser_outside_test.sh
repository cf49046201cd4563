#!/usr/bin/env bash
# The File Browser panel used from outside, under openbox on a display of
# the test's own, with a throw-away home whose /filebrowser/ lastpath names
# a folder holding a red movie (ffmpeg), a blue picture (ImageMagick) and a
# saved show (scripts/demo.sh's), at the highest detail level:
# (a) on its "File Browser" tab the panel shows both thumbnails, each near
#     the colour of ffmpeg's own 256 x 256 frame of its file, and the
#     record files appear in the file-information cache folder; four
#     notches of the wheel with Ctrl held over the panel take the detail
#     level down (the thumbnails go), four up bring them back;
# (b) xdotool drags the movie's entry onto the Live Editor: a card of the
#     movie appears, and the card's "+" puts the movie on the output window;
# (c) a double click on the show's entry loads it: the main window's title
#     names it;
# and after SIGTERM config.xml keeps the folder as lastpath.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_filebrowser_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_filebrowser_outside_test.sh <KVN executable> <source folder>}
test_name="file browser"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
pixels="python3 $(dirname "$0")/kvn_live_editor_pixels.py"
start_display_with_window_manager 1920 1080
patience=60

make_demo
media=$home/media
mkdir -p "$media"
ffmpeg -v error -f lavfi -i "color=c=red:size=160x120:rate=30:duration=20" -c:v libx264 -pix_fmt yuv420p \
  "$media/red.mp4" || fail "ffmpeg cannot make the movie"
convert -size 320x180 xc:"rgb(40,60,220)" "$media/blue.png" || fail "convert cannot make the picture"
cp "$demo/demo.kvn" "$media/show.kvn" || fail "no demo show"
# ffmpeg's own frames, stretched to 256 x 256: the colour of their middle.
reference() {
  ffmpeg -v error -ss "$2" -i "$1" -frames:v 1 -vf scale=256:256 -f rawvideo -pix_fmt rgb24 - |
    python3 -c 'import sys; d = sys.stdin.buffer.read(); i = (128 * 256 + 128) * 3; print(d[i], d[i + 1], d[i + 2])'
}
read -r movie_r movie_g movie_b <<<"$(reference "$media/red.mp4" 2)"
read -r picture_r picture_g picture_b <<<"$(reference "$media/blue.png" 0)"

pick_free_ports port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
$(live_editor_windows_config)
<filebrowser lastpath=\"$media\" detail_slider_value=\"1\" />"
start_kvn
wait_for_osc "$port"
find_live_editor_windows 320x240 1400x1000

# The right-hand panels' tabs (Output, Layers, File Browser, Tracks), found
# by their colour in the right half of the main window.
tab_places=()
tabs_shown() {
  read_main tabs
  mapfile -t tab_places < <(python3 "$(dirname "$0")/kvn_tracks_layers_pixels.py" tabs "$home/tabs.png" \
    $((${main_area%%x*} / 2)))
  [ "${#tab_places[@]}" -eq 4 ]
}
wait_until "$patience" tabs_shown || fail "no Output, Layers, File Browser and Tracks tabs (${tab_places[*]})"
read -r output_tab_x tab_y <<<"${tab_places[0]}"
read -r file_browser_tab_x _ <<<"${tab_places[2]}"
echo "$test_name: tabs at ${tab_places[*]}"
# box <r> <g> <b>: the box "x0 y0 x1 y1" of the pixels within 12 of the
# colour in the right-hand panels of the main window (rows and columns of
# at least 20 such pixels), or status 1.
box() {
  read_main
  python3 - "$home/main.png" "$@" <<'PYTHON'
import subprocess, sys
path, r, g, b = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
w, h = (int(v) for v in subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True,
                                       text=True).stdout.split())
rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
near = lambda i: abs(rgb[i] - r) <= 12 and abs(rgb[i + 1] - g) <= 12 and abs(rgb[i + 2] - b) <= 12
left = w * 3 // 4
rows = [y for y in range(h) if sum(near((y * w + x) * 3) for x in range(left, w)) >= 20]
cols = [x for x in range(left, w) if rows and sum(near((y * w + x) * 3) for y in rows) >= 20]
if not rows or not cols:
    print("none")
    sys.exit(1)
print(cols[0], rows[0], cols[-1] + 1, rows[-1] + 1)
PYTHON
}
until_box() {
  local end=$((SECONDS + patience))
  until seen=$(box "$@"); do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.5
  done
}
until_no_box() {
  local end=$((SECONDS + patience))
  while box "$@" >/dev/null; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.5
  done
}
# ctrl_wheel <x> <y> <button>: four notches up (4) or down (5) with Ctrl held.
ctrl_wheel() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool keydown ctrl
  for _ in 1 2 3 4; do xdotool click "$3"; sleep 0.1; done
  xdotool keyup ctrl
}

# (a) Both thumbnails, near ffmpeg's own frames, and their record files.
click "$file_browser_tab_x" "$tab_y"
until_box "$movie_r" "$movie_g" "$movie_b" || fail "no thumbnail of the movie near ffmpeg's ($movie_r $movie_g $movie_b)"
read -r movie_x0 movie_y0 movie_x1 movie_y1 <<<"$seen"
until_box "$picture_r" "$picture_g" "$picture_b" ||
  fail "no thumbnail of the picture near ffmpeg's ($picture_r $picture_g $picture_b)"
read -r picture_x0 picture_y0 picture_x1 picture_y1 <<<"$seen"
echo "$test_name: thumbnails of the picture at ($picture_x0, $picture_y0) and the movie at ($movie_x0, $movie_y0)"
[ $((movie_x1 - movie_x0)) -ge 30 ] && [ $((movie_y1 - movie_y0)) -ge 20 ] ||
  fail "the movie's thumbnail is only $((movie_x1 - movie_x0)) x $((movie_y1 - movie_y0)) pixels"
wait_until 20 bash -c "[ \$(ls '$XDG_CACHE_HOME/KVN/fileinfo_cache/' | grep -c '\.thumbnail$') -ge 3 ]" ||
  fail "the cache folder holds no record of each file: $(ls "$XDG_CACHE_HOME/KVN/fileinfo_cache/")"
# The wheel with Ctrl held over the panel: from the top detail level
# (1.0) four notches down give 0.6, the middle level, without thumbnails.
wheel_x=$((main_x + movie_x0 - 120)) wheel_y=$((main_y + (movie_y0 + movie_y1) / 2))
ctrl_wheel "$wheel_x" "$wheel_y" 5
# Away from the rows, whose tooltips show the thumbnail at this level.
xdotool mousemove $((main_x + 250)) $((main_y + 450))
until_no_box "$movie_r" "$movie_g" "$movie_b" || fail "Ctrl and the wheel over the panel left the thumbnails"
ctrl_wheel "$wheel_x" "$wheel_y" 4
until_box "$movie_r" "$movie_g" "$movie_b" || fail "Ctrl and the wheel up brought the thumbnails not back"
read -r movie_x0 movie_y0 movie_x1 movie_y1 <<<"$seen"
echo "$test_name: Ctrl and the wheel took the detail level down and up again"

# (b) The movie's entry dragged onto the Live Editor's canvas (its middle
# left part), then the Output tab shown so that only the card is red.
row_y=$((main_y + (movie_y0 + movie_y1) / 2))
row_x=$((main_x + movie_x0 - 120))
drop_x=$((main_x + 250)) drop_y=$((main_y + 450))
xdotool mousemove "$row_x" "$row_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_in_steps "$row_x" "$row_y" "$drop_x" "$drop_y"
sleep 0.3
xdotool mouseup 1
click "$output_tab_x" "$tab_y"
card_end=$((SECONDS + patience))
until place=$(read_main && $pixels locate "$home/main.png" "$main_x" "$main_y" 1 2>/dev/null); do
  [ $SECONDS -lt $card_end ] || fail "no card of the movie on the Live Editor after the drag"
  sleep 0.5
done
read -r card_x card_y <<<"$place"
echo "$test_name: the drag made a card at ($card_x, $card_y)"
header=18
plus_x=$(awk "BEGIN { printf \"%d\", $card_x + 2 + 300 - 2 * $header }")
buttons_y=$(awk "BEGIN { printf \"%d\", $card_y + 2 + $header / 2 }")
xdotool mousemove "$plus_x" "$buttons_y" click 1
output_end=$((SECONDS + patience))
until { read_output && read -r r g b < <($pixels centre "$home/output.png" 0 0) &&
  [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ]; }; do
  [ $SECONDS -lt $output_end ] || fail "\"+\" did not show the movie on the output window: $r $g $b"
  sleep 0.5
done
echo "$test_name: \"+\" put the movie on the output window ($r $g $b)"

# (c) A double click on the show's entry, the row after the movie's.
click "$file_browser_tab_x" "$tab_y"
until_box "$movie_r" "$movie_g" "$movie_b" || fail "the File Browser tab came not back"
read -r movie_x0 movie_y0 movie_x1 movie_y1 <<<"$seen"
pitch=$(((movie_y0 + movie_y1) / 2 - (picture_y0 + picture_y1) / 2))
show_y=$((main_y + (movie_y0 + movie_y1) / 2 + pitch))
xdotool mousemove "$row_x" "$show_y" click --repeat 2 --delay 80 1
wait_until "$patience" bash -c "xdotool getwindowname '$main_window' | grep -q show" ||
  fail "the double click loaded no show: the title is '$(xdotool getwindowname "$main_window")'"
echo "$test_name: the double click loaded the show: '$(xdotool getwindowname "$main_window")'"

terminate_and_check 30
grep -q "lastpath=\"$media\"" "$config" || fail "config.xml lost the folder: $(grep -o '<filebrowser[^>]*>' "$config")"
echo "$test_name: thumbnails near ffmpeg's frames, a drag to the Live Editor played on the output, a show loaded"
