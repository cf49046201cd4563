#!/usr/bin/env bash
# The Tracks and Layers panels used from outside: the display's real
# pointer and keyboard (xdotool) on the right-hand panels of the main
# window, the output window and the panels read with ImageMagick's import.
# KVN runs with a throw-away home and its output window (320 x 240); an
# ffmpeg-made movie, red in its left half and blue in its right, dragged
# from kvn_xdnd_source onto the Live Editor makes a card, "+" plays it on
# track 1. Then:
# (o) the Output tab, shown first, has the movie in its canvas, red left of
#     blue;
# (a) on the Tracks tab both cells are drawn; the pointer over cell 2 turns
#     it dark red (the active track's colour), cell 1 loses it;
# (b) track 1's fader dragged down blacks the output window, dragged up
#     brings the picture back; with "wiperight" at half fader the output
#     shows half the picture;
# (c) on the Layers tab, the picture dragged right by half the view's width
#     moves the output picture right by half its width (left half black,
#     right half red), OSC "info" on TranslationX answers 0.25 (replies on
#     127.0.0.1), a double click on the picture restores it;
# (d) the card Shift-dragged onto a free row of the layer list starts a new
#     layer there (the row shows the picture); its right-click "Delete
#     layer" empties the row again, and on the first layer's row it blacks
#     the output window.
# Arguments: the KVN executable and the kvn_xdnd_source executable.
set -uo pipefail
kvn=${1:?usage: kvn_tracks_layers_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
source_program=${2:?usage: kvn_tracks_layers_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
test_name="tracks and layers panels"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
pixels="python3 $(dirname "$0")/kvn_tracks_layers_pixels.py"
listener=
trap 'xdotool keyup shift 2>/dev/null; for p in $pid $source_pid $listener; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

: >"$home/kvn.log"
read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry 2>/dev/null)"
[ "${screen_width:-0}" -ge 1920 ] && [ "${screen_height:-0}" -ge 1080 ] ||
  fail "the display is smaller than the 1920 x 1080 this test lays its windows out on"

movie=$home/two_colours.mp4
ffmpeg -v error -y -filter_complex \
  "color=c=red:s=160x240:r=25:d=8[l];color=c=blue:s=160x240:r=25:d=8[r];[l][r]hstack" \
  -c:v libx264 -pix_fmt yuv420p "$movie.new.mp4" && mv "$movie.new.mp4" "$movie" || fail "ffmpeg cannot make the movie"

pick_free_ports in_port reply_port
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" /></osc>
$(live_editor_windows_config)"
start_kvn
wait_for_osc "$in_port"
find_live_editor_windows 320x240 1400x1000
[ "$main_x" -eq 0 ] && [ "$main_y" -eq 0 ] || fail "the main window is not at the display's top left ($main_area)"

read_output() { import -window root -crop "$output_area" +repage "$home/$1.png" 2>/dev/null || fail "import cannot read the display"; }
read_main() { import -window root -crop "$main_area" +repage "$home/$1.png" 2>/dev/null || fail "import cannot read the display"; }
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click "${3:-1}"
  sleep 0.5
}
# drag <x0> <y0> <x1> <y1>: a press, a move in steps, a release.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  move_in_steps "$1" "$2" "$3" "$4"
  sleep 0.3
  xdotool mouseup 1
  sleep 0.5
}
# output_halves_are <left> <right>: each of red, blue or black; waits up to
# $3 seconds (default 5); the last read is in $seen.
colour_of() {
  local r=$1 g=$2 b=$3
  if [ "$r" -gt 200 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ]; then echo red
  elif [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -gt 200 ]; then echo blue
  elif [ "$r" -le 8 ] && [ "$g" -le 8 ] && [ "$b" -le 8 ]; then echo black
  else echo other; fi
}
output_halves_are() {
  local end=$((SECONDS + ${3:-5})) r1 g1 b1 r2 g2 b2
  while :; do
    read_output halves
    read -r r1 g1 b1 r2 g2 b2 < <($pixels halves "$home/halves.png")
    seen="$r1 $g1 $b1 | $r2 $g2 $b2"
    [ "$(colour_of "$r1" "$g1" "$b1")" = "$1" ] && [ "$(colour_of "$r2" "$g2" "$b2")" = "$2" ] && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# count_in_main <x0> <y0> <x1> <y1> <r> <g> <b>: pixels of about that colour
# in the box of the main window.
count_in_main() {
  read_main panel
  $pixels count "$home/panel.png" "$@"
}

# The movie from the other program onto the Live Editor; "+" plays it. The
# card is found by its picture's red half (37 and 12 pixels into the card):
# on a loaded machine the canvas may settle after the drop.
card_x=300 card_y=200 header=18
drop_from_source "$source_program" "$movie" "$card_x" "$card_y"
sleep 1
read_main card
read -r red_x red_y _ <<<"$($pixels box "$home/card.png" 0 40 960 900 255 0 0)"
[ "$red_x" != none ] || fail "no card of the movie on the Live Editor"
card_x=$((red_x - 37)) card_y=$((red_y - 12))
click $((card_x + 2 + 300 - 2 * header)) $((card_y + 2 + header / 2))
output_halves_are red blue 15 || fail "\"+\" did not show the movie on the output window ($seen)"
echo "$test_name: the movie plays on the output window ($seen)"

# The right-hand group at 1400 x 1000: its tabs (Output, Layers, Tracks); on
# the Tracks tab the two cells one above the other (track 1's fader along the
# left of its cell);
# on the Layers tab the view (the picture 252 pixels wide) and the list
# (rows 89 pixels apart, slot 7 on top).
layers_tab=(1087 34) tracks_tab=(1159 34)
cell_1=(996 212 1373 515) cell_2=(996 521 1373 826)
fader_x=1012 fader_top=232 fader_bottom=474
view_centre=(1113 320) view_width=252
row_x=1313
row_centre() { echo $((280 + 89 * $1 + 43)); }
row_box() { echo 1250 $((282 + 89 * $1)) 1380 $((365 + 89 * $1)); }
dark_red=(77 0 0)

# (o) The Output tab's canvas (above the output window's place) shows the
# picture the output window shows.
out_red=$(count_in_main 1000 220 1180 490 255 0 0)
out_blue=$(count_in_main 1200 220 1370 490 0 0 255)
[ "$out_red" -gt 20000 ] && [ "$out_blue" -gt 20000 ] ||
  fail "(o) the Output tab does not show the movie ($out_red red, $out_blue blue pixels)"
echo "$test_name: (o) the Output tab shows the movie ($out_red red, $out_blue blue pixels)"

# (a) Both cells; the one under the pointer turns dark red.
click "${tracks_tab[@]}"
xdotool mousemove 1184 670
sleep 1
in_1=$(count_in_main "${cell_1[@]}" "${dark_red[@]}")
in_2=$(count_in_main "${cell_2[@]}" "${dark_red[@]}")
[ "$in_2" -gt 2000 ] && [ "$in_1" -lt 200 ] ||
  fail "(a) hovering cell 2 did not make it the active track's ($in_1 dark red pixels in cell 1, $in_2 in cell 2)"
reds=$(count_in_main "${cell_1[@]}" 255 0 0)
[ "$reds" -gt 5000 ] || fail "(a) cell 1 does not show track 1's picture ($reds red pixels)"
echo "$test_name: (a) both cells drawn, the hovered cell 2 is dark red ($in_2 pixels, cell 1 $in_1)"

# (b) Track 1's fader down and up again.
drag "$fader_x" "$fader_top" "$fader_x" $((fader_bottom + 30))
output_halves_are black black || fail "(b) the fader down did not black the output window ($seen)"
drag "$fader_x" "$fader_bottom" "$fader_x" $((fader_top - 30))
output_halves_are red blue || fail "(b) the fader up did not bring the picture back ($seen)"
echo "$test_name: (b) track 1's fader blacks the output window and brings it back"

# (b) "wiperight" chosen in track 1's wipe combo (below its picture; the
# list shows 8 of its 11 modes, 22 pixels apart: scrolled to its end,
# "wiperight" is the sixth row), the fader dragged to half way: the wipe
# shows half of the picture, black beside it. Then "fade" again (the first
# row, scrolled back) and the fader up.
combo=(1150 492) first_row=518
choose_wipe() {
  click "${combo[@]}"
  xdotool mousemove "${combo[0]}" 600
  sleep 0.3
  xdotool click --repeat 4 --delay 100 "$1"
  sleep 0.5
  click "${combo[0]}" $((first_row + 22 * $2))
}
choose_wipe 5 5
drag "$fader_x" "$fader_top" "$fader_x" $(((fader_top + fader_bottom) / 2))
output_halves_are red black || output_halves_are black blue 1 ||
  fail "(b) \"wiperight\" at half fader did not show half the picture ($seen)"
half_seen=$seen
choose_wipe 4 0
drag "$fader_x" $(((fader_top + fader_bottom) / 2)) "$fader_x" $((fader_top - 30))
output_halves_are red blue || fail "(b) the fader up with \"fade\" did not bring the whole picture back ($seen)"
echo "$test_name: (b) \"wiperight\" at half fader shows half the picture ($half_seen)"

# (c) The picture in the Layers tab's view dragged right by half the view.
click "${layers_tab[@]}"
drag "${view_centre[0]}" "${view_centre[1]}" $((view_centre[0] + view_width / 2)) "${view_centre[1]}"
output_halves_are black red || fail "(c) dragging the picture did not move the output picture by half its width ($seen)"
address=/kvn/track/1/layer/1/TranslationX
oscsend 127.0.0.1 "$in_port" "$address" s info || fail "oscsend to $address failed"
answer=
for _ in $(seq 1 50); do
  answer=$(grep "^/kvn/reply $address " "$replies" | tail -1)
  [ -n "$answer" ] && break
  sleep 0.1
done
[ -n "$answer" ] || fail "(c) no reply to $address info: $(grep -v livesign "$replies")"
python3 -c "import sys; v = [float(w) for w in sys.argv[1:] if w.replace('.', '', 1).replace('-', '', 1).isdigit()]; sys.exit(not (v and abs(v[-1] - 0.25) < 0.01))" \
  ${answer#/kvn/reply $address } || fail "(c) TranslationX is not 0.25: $answer"
xdotool mousemove $((view_centre[0] + 60)) "${view_centre[1]}"
sleep 0.3
xdotool click --repeat 2 --delay 80 1
output_halves_are red blue || fail "(c) a double click on the picture did not restore the layer ($seen)"
echo "$test_name: (c) the dragged picture moves the output by half its width, info answers \"$answer\", a double click restores it"

# (d) The card Shift-dragged onto the free row of slot 6 (row 1).
read -r -a row_1 <<<"$(row_box 1)"
xdotool mousemove $((card_x + 150)) $((card_y + 96))
sleep 0.3
xdotool keydown shift
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_in_steps $((card_x + 150)) $((card_y + 96)) "$row_x" "$(row_centre 1)"
sleep 0.5
xdotool mouseup 1
sleep 0.3
xdotool keyup shift
sleep 1
placed=$(count_in_main "${row_1[@]}" 255 0 0)
[ "$placed" -gt 300 ] || fail "(d) the card dropped on a free row made no layer there ($placed red pixels in the row)"
# delete_row <row>: its right-click menu's "Delete layer".
delete_row() {
  local y
  y=$(row_centre "$1")
  click "$row_x" "$y" 3
  sleep 0.5
  click $((row_x + 20)) $((y + 14))
}
delete_row 1
end=$((SECONDS + 5))
while left=$(count_in_main "${row_1[@]}" 255 0 0); [ "$left" -gt 50 ]; do
  [ $SECONDS -lt $end ] || fail "(d) \"Delete layer\" left the layer in its row ($left red pixels)"
  sleep 0.2
done
output_halves_are red blue || fail "(d) deleting the second layer changed the output window ($seen)"
delete_row 7
output_halves_are black black || fail "(d) \"Delete layer\" on the first layer did not black the output window ($seen)"
echo "$test_name: (d) a card dropped on a free row makes a layer; \"Delete layer\" removes it and blacks the output"

terminate_and_check 10
echo "$test_name: passed"
