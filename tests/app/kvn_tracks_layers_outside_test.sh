#!/usr/bin/env bash
# The Tracks and Layers panels used from outside: the display's real
# pointer and keyboard (xdotool) on the right-hand panels of the main
# window, the output window and the panels read with ImageMagick's import.
# KVN runs with a throw-away home and its output window (320 x 240) on a
# display of the test's own under openbox, the main window brought forward
# first; the panels' places are found in pictures of the main window. An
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
listener=
trap 'xdotool keyup shift 2>/dev/null; for p in $pid $source_pid $listener; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
# One pixel reader for the whole test (kvn_tracks_layers_pixels.py serve;
# it ends with the test's input to it):
# pixels <command> [<argument>...] prints its answer, a line each.
coproc PIXELS { python3 "$(dirname "$0")/kvn_tracks_layers_pixels.py" serve; }
pixels() {
  local answer
  echo "$*" >&"${PIXELS[1]}"
  IFS= read -r -t 120 answer <&"${PIXELS[0]}" || fail "the pixel reader did not answer $1"
  [ -z "$answer" ] || printf '%s\n' "${answer// | /$'\n'}"
}
# Under openbox, on a display of the test's own, as on an operator's desktop.
start_display_with_window_manager 1920 1080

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
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 900 &
listener=$!
disown "$listener"

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" /></osc>
$(live_editor_windows_config)"
start_kvn
wait_for_osc "$in_port"
find_live_editor_windows 320x240 1400x1000
bring_forward "$main_window"
main_width=${main_area%%x*}

# Places below are in the main window's own pixels (its top left is 0 0),
# found in pictures of it; the pointer goes to the display's pixel.
point() { xdotool mousemove $((main_x + $1)) $((main_y + $2)); }
# Clicks (at main window pixels) rest 0.3 s before and none after.
click_rest=0.3 click_settle=0
# drag <x0> <y0> <x1> <y1>: a press, a move in steps, a release.
drag() {
  point "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  move_in_steps $((main_x + $1)) $((main_y + $2)) $((main_x + $3)) $((main_y + $4))
  sleep 0.3
  xdotool mouseup 1
}
# output_halves_are <left> <right>: each of red, blue or black; the read
# is in $seen. until_halves <seconds> <left> <right>: waits for it.
colour_of() {
  local r=$1 g=$2 b=$3
  if [ "$r" -gt 200 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ]; then echo red
  elif [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -gt 200 ]; then echo blue
  elif [ "$r" -le 8 ] && [ "$g" -le 8 ] && [ "$b" -le 8 ]; then echo black
  else echo other; fi
}
output_halves_are() {
  local r1 g1 b1 r2 g2 b2
  read_output halves
  read -r r1 g1 b1 r2 g2 b2 < <(pixels halves "$home/halves.png")
  seen="$r1 $g1 $b1 | $r2 $g2 $b2"
  [ "$(colour_of "$r1" "$g1" "$b1")" = "$1" ] && [ "$(colour_of "$r2" "$g2" "$b2")" = "$2" ]
}
until_halves() { wait_until "$1" output_halves_are "$2" "$3"; }
# count_in_main <x0> <y0> <x1> <y1> <r> <g> <b>: pixels of about that colour
# in the box of the main window.
count_in_main() {
  read_main panel
  pixels count "$home/panel.png" "$@"
}
# boxes_in_main <x0> <y0> <x1> <y1> <r> <g> <b> <width> <height>: the
# patches of that colour in the box of a fresh read, one "x0 y0 x1 y1" a
# line.
boxes_in_main() {
  read_main boxes
  pixels boxes "$home/boxes.png" "$@"
}
# A slow frame may take a gesture late or miss it: each step waits for what
# it should show (deadline), and repeats a gesture that left no trace.
deadline=60

# The movie from the other program onto the Live Editor; "+" plays it. The
# card is found by its picture's red half (37 and 12 pixels into the card).
card_x=300 card_y=400 header=18
drop_from_source "$source_program" "$movie" $((main_x + card_x)) $((main_y + card_y))
card_found() {
  read_main card
  read -r red_x red_y _ <<<"$(pixels box "$home/card.png" 0 40 960 900 255 0 0)"
  [ "$red_x" != none ]
}
wait_until "$deadline" card_found || fail "no card of the movie on the Live Editor"
card_x=$((red_x - 37)) card_y=$((red_y - 12))
click $((card_x + 2 + 300 - 2 * header)) $((card_y + 2 + header / 2))
until_halves "$deadline" red blue || fail "\"+\" did not show the movie on the output window ($seen)"
echo "$test_name: the movie plays on the output window ($seen)"

# The right-hand group: its tabs (Output, Layers, File Browser, Tracks) in a
# row at its top, found by their colours; the group starts at the Output tab.
tabs_shown() {
  read_main tabs
  mapfile -t tab_places < <(pixels tabs "$home/tabs.png" $((main_width / 2)))
  [ "${#tab_places[@]}" -eq 4 ]
}
wait_until "$deadline" tabs_shown ||
  fail "no Output, Layers, File Browser and Tracks tabs in the main window (${tab_places[*]})"
read -r -a output_tab <<<"${tab_places[0]}"
read -r -a layers_tab <<<"${tab_places[1]}"
read -r -a tracks_tab <<<"${tab_places[3]}"
group_x=$((output_tab[0] - 40))
echo "$test_name: tabs at ${tab_places[*]}"
dark_red=(77 0 0)

# (o) The Output tab's canvas shows the picture the output window shows:
# the movie's red half left of its blue half.
output_tab_shows_movie() {
  read_main output_tab
  out_red=$(pixels count "$home/output_tab.png" "$group_x" 0 "$main_width" 700 255 0 0)
  out_blue=$(pixels count "$home/output_tab.png" "$group_x" 0 "$main_width" 700 0 0 255)
  read -r red_x0 _ red_x1 _ <<<"$(pixels box "$home/output_tab.png" "$group_x" 0 "$main_width" 700 255 0 0)"
  read -r blue_x0 _ <<<"$(pixels box "$home/output_tab.png" "$group_x" 0 "$main_width" 700 0 0 255)"
  [ "$out_red" -gt 20000 ] && [ "$out_blue" -gt 20000 ] && [ "$red_x1" -le $((blue_x0 + 2)) ]
}
wait_until "$deadline" output_tab_shows_movie ||
  fail "(o) the Output tab does not show the movie ($out_red red, $out_blue blue pixels, red ${red_x0:-}-${red_x1:-}, blue from ${blue_x0:-})"
echo "$test_name: (o) the Output tab shows the movie ($out_red red, $out_blue blue pixels)"

# choose_tab <x> <y> <shown>: the tab there clicked until <shown> (a
# command) finds what it holds.
choose_tab() {
  local try
  for try in 1 2 3; do
    click "$1" "$2"
    wait_until $((deadline / 3)) "$3" && return 0
  done
  return 1
}

# (a) On the Tracks tab the two cells one above the other (the active
# track's framed dark red, the other grey), track 1's fader the strip down
# the left of its cell (its frame colour while it is active), its wipe
# combo the bar under its picture.
tracks_cells_shown() {
  local red grey
  red=$(boxes_in_main "$group_x" 0 "$main_width" 975 "${dark_red[@]}" 300 250)
  grey=$(pixels boxes "$home/boxes.png" "$group_x" 0 "$main_width" 975 64 64 64 300 250)
  [ "$(wc -l <<<"$red")" -eq 1 ] && [ "$(wc -l <<<"$grey")" -eq 1 ] && [ -n "$red" ] && [ -n "$grey" ] || return 1
  read -r -a cell_1 <<<"$red"
  read -r -a cell_2 <<<"$grey"
  [ "${cell_1[1]}" -lt "${cell_2[1]}" ]
}
choose_tab "${tracks_tab[@]}" tracks_cells_shown || fail "(a) the Tracks tab shows no two cells"
echo "$test_name: (a) cells at ${cell_1[*]} and ${cell_2[*]}"
# (The reader's answers are taken whole: its pipes do not reach a pipeline.)
read -r fader_x0 fader_top fader_x1 fader_bottom <<<"$(pixels boxes "$home/boxes.png" "${cell_1[@]}" 57 40 66 8 150)"
[ -n "$fader_bottom" ] || fail "(a) no fader in track 1's cell"
fader_x=$(((fader_x0 + fader_x1) / 2)) fader_top=$((fader_top + 4)) fader_bottom=$((fader_bottom - 4))
combos=$(pixels boxes "$home/boxes.png" "${cell_1[@]}" 57 40 66 200 10)
read -r combo_x0 combo_y0 combo_x1 combo_y1 <<<"${combos##*$'\n'}"
[ -n "$combo_y1" ] || fail "(a) no wipe combo in track 1's cell"
combo=($((combo_x0 + 120)) $(((combo_y0 + combo_y1) / 2)))
echo "$test_name: (a) track 1's fader $fader_x $fader_top-$fader_bottom, its combo at ${combo[*]}"

# Both cells; the one under the pointer turns dark red.
hover_shown() {
  in_1=$(count_in_main "${cell_1[@]}" "${dark_red[@]}")
  in_2=$(pixels count "$home/panel.png" "${cell_2[@]}" "${dark_red[@]}")
  [ "$in_2" -gt 2000 ] && [ "$in_1" -lt 200 ]
}
point $(((cell_2[0] + cell_2[2]) / 2)) $(((cell_2[1] + cell_2[3]) / 2))
wait_until "$deadline" hover_shown ||
  fail "(a) hovering cell 2 did not make it the active track's ($in_1 dark red pixels in cell 1, $in_2 in cell 2)"
reds=$(count_in_main "${cell_1[@]}" 255 0 0)
[ "$reds" -gt 5000 ] || fail "(a) cell 1 does not show track 1's picture ($reds red pixels)"
echo "$test_name: (a) both cells drawn, the hovered cell 2 is dark red ($in_2 pixels, cell 1 $in_1)"

# fader_to <y> <command> [<argument>...]: track 1's fader dragged from
# its grip to y until the command (a read of the output window) holds; a
# drag that a slow frame missed is made again.
fader_y=$fader_top
fader_to() {
  local try
  for try in 1 2 3; do
    drag "$fader_x" "$fader_y" "$fader_x" "$1"
    wait_until $((deadline / 3)) "${@:2}" && break
  done
  fader_y=$1
  "${@:2}"
}

# (b) Track 1's fader down and up again.
fader_to $((fader_bottom + 30)) output_halves_are black black || fail "(b) the fader down did not black the output window ($seen)"
fader_y=$fader_bottom
fader_to $((fader_top - 30)) output_halves_are red blue || fail "(b) the fader up did not bring the picture back ($seen)"
fader_y=$fader_top
echo "$test_name: (b) track 1's fader blacks the output window and brings it back"

# (b) "wiperight" chosen in track 1's wipe combo (below its picture; its
# list opens under it and shows 8 of its 11 modes, 22 pixels apart, the
# first 26 pixels below the combo's middle: scrolled to its end,
# "wiperight" is the sixth row), the fader dragged to half way: the wipe
# shows half of the picture, black beside it. Then "fade" again (the first
# row, scrolled back) and the fader up. The combo's bar shows the chosen
# mode's name (its white letters): a choice that a slow frame missed leaves
# it as it was and is made again; the list is known open once it covers
# the picture of cell 2 below.
combo_box=$((combo_x1 - combo_x0 - 24))x$((combo_y1 - combo_y0))+$((main_x + combo_x0))+$((main_y + combo_y0))
combo_text() {
  import -window root -crop "$combo_box" +repage "$home/combo.png" 2>/dev/null &&
    convert "$home/combo.png" -colorspace gray -threshold 75% "$home/combo_$1.png"
}
combo_changed() {
  combo_text now
  [ "$(compare -metric AE "$home/combo_before.png" "$home/combo_now.png" null: 2>&1)" != 0 ]
}
first_row=$((combo[1] + 26))
list_area=$((combo_x1 - combo_x0 - 40))x60+$((main_x + combo_x0 + 10))+$((main_y + cell_2[1] + 30))
list_read() { import -window root -crop "$list_area" +repage "$home/$1.png" 2>/dev/null; }
list_open() {
  list_read list
  [ "$(compare -metric AE -fuzz 5% "$home/no_list.png" "$home/list.png" null: 2>&1)" -gt $(((combo_x1 - combo_x0 - 40) * 30)) ]
}
# choose_wipe <wheel button> <row>
choose_wipe() {
  local try
  combo_text before
  for try in 1 2 3; do
    list_read no_list
    click "${combo[@]}"
    if wait_until $((deadline / 3)) list_open; then
      point "${combo[0]}" $((first_row + 82))
      sleep 0.3
      xdotool click --repeat 4 --delay 100 "$1"
      # The list scrolls in the frames that take the wheel's clicks.
      wait_for_frames 5 $((deadline / 3)) "(b) KVN drew no frames after the wheel turned in the wipe list"
      click "${combo[0]}" $((first_row + 22 * $2))
      wait_until $((deadline / 3)) combo_changed && return 0
    fi
    # Whatever list is still open closes with the Escape key.
    xdotool key Escape
  done
  fail "(b) the wipe combo did not take the choice of row $2"
}
choose_wipe 5 5
half_wipe() { output_halves_are red black || output_halves_are black blue; }
fader_to $(((fader_top + fader_bottom) / 2)) half_wipe ||
  fail "(b) \"wiperight\" at half fader did not show half the picture ($seen)"
half_seen=$seen
choose_wipe 4 0
fader_to $((fader_top - 30)) output_halves_are red blue || fail "(b) the fader up with \"fade\" did not bring the whole picture back ($seen)"
echo "$test_name: (b) \"wiperight\" at half fader shows half the picture ($half_seen)"

# (c) On the Layers tab the view (the top one of the grey boxes under the
# tabs; the layer's picture, red left of blue, in its middle) and the list
# beside it (its rows one above the other, slot 7 on top; the first
# layer's row, the last, holds its picture).
layers_shown() {
  local rows red blue
  read -r -a view <<<"$(boxes_in_main "$group_x" 0 "$main_width" 975 64 64 64 200 20)"
  [ "${#view[@]}" -eq 4 ] || return 1
  rows=$(pixels boxes "$home/boxes.png" "${view[2]}" 0 "$main_width" 975 100 100 100 100 50)
  [ "$(wc -l <<<"$rows")" -ge 6 ] || return 1
  read -r -a top_row <<<"$(head -1 <<<"$rows")"
  read -r -a next_row <<<"$(sed -n 2p <<<"$rows")"
  red=$(pixels box "$home/boxes.png" "${view[0]}" "${view[1]}" "${view[2]}" 975 255 0 0)
  blue=$(pixels box "$home/boxes.png" "${view[0]}" "${view[1]}" "${view[2]}" 975 0 0 255)
  [ "$red" != none ] && [ "$blue" != none ] || return 1
  read -r picture_x0 picture_y0 _ picture_y1 <<<"$red"
  read -r _ _ picture_x1 _ <<<"$blue"
}
choose_tab "${layers_tab[@]}" layers_shown || fail "(c) the Layers tab shows no view with the picture beside a list of rows"
view_width=$((view[2] - view[0]))
view_centre=($(((picture_x0 + picture_x1) / 2)) $(((picture_y0 + picture_y1) / 2)))
row_pitch=$((next_row[1] - top_row[1]))
row_x=$(((top_row[0] + top_row[2]) / 2))
row_centre() { echo $(((top_row[1] + top_row[3]) / 2 + row_pitch * $1)); }
row_box() { echo "${top_row[0]}" $((top_row[1] + row_pitch * $1)) "${top_row[2]}" $((top_row[3] + row_pitch * $1)); }
echo "$test_name: (c) the view ${view[*]}, the picture around ${view_centre[*]}, rows from ${top_row[*]} every $row_pitch"

# The picture in the Layers tab's view dragged right by half the view.
for try in 1 2 3; do
  drag "${view_centre[@]}" $((view_centre[0] + view_width / 2)) "${view_centre[1]}"
  until_halves $((deadline / 3)) black red && break
  output_halves_are red blue || break
done
output_halves_are black red || fail "(c) dragging the picture did not move the output picture by half its width ($seen)"
address=/kvn/track/1/layer/1/TranslationX
oscsend 127.0.0.1 "$in_port" "$address" s info || fail "oscsend to $address failed"
answer=
replied() {
  answer=$(grep "^/kvn/reply $address " "$replies" | tail -1)
  [ -n "$answer" ]
}
wait_until "$deadline" replied || fail "(c) no reply to $address info: $(grep -v livesign "$replies")"
python3 -c "import sys; v = [float(w) for w in sys.argv[1:] if w.replace('.', '', 1).replace('-', '', 1).isdigit()]; sys.exit(not (v and abs(v[-1] - 0.25) < 0.01))" \
  ${answer#/kvn/reply $address } || fail "(c) TranslationX is not 0.25: $answer"
# A double click that a slow frame sees as two clicks apart is made again.
point $((view_centre[0] + 60)) "${view_centre[1]}"
sleep 0.3
for try in 1 2 3; do
  xdotool click --repeat 2 --delay 80 1
  until_halves $((deadline / 3)) red blue && break
done
output_halves_are red blue || fail "(c) a double click on the picture did not restore the layer ($seen)"
echo "$test_name: (c) the dragged picture moves the output by half its width, info answers \"$answer\", a double click restores it"

# (d) The card Shift-dragged onto the free row of slot 6 (row 1).
read -r -a row_1 <<<"$(row_box 1)"
row_holds_layer() { [ "$(count_in_main "${row_1[@]}" 255 0 0)" -gt 300 ]; }
for try in 1 2 3; do
  point $((card_x + 150)) $((card_y + 96))
  sleep 0.3
  xdotool keydown shift
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  move_in_steps $((main_x + card_x + 150)) $((main_y + card_y + 96)) $((main_x + row_x)) $((main_y + $(row_centre 1)))
  sleep 0.5
  xdotool mouseup 1
  sleep 0.3
  xdotool keyup shift
  wait_until $((deadline / 3)) row_holds_layer && break
done
placed=$(count_in_main "${row_1[@]}" 255 0 0)
[ "$placed" -gt 300 ] || fail "(d) the card dropped on a free row made no layer there ($placed red pixels in the row)"
# delete_row <row> <then>: its right-click menu's "Delete layer" (a button
# under the pointer) until <then> (a command) holds; a menu that a slow
# frame has not drawn yet is waited for, one that did not open is asked for
# again.
delete_row() {
  local y try
  y=$(row_centre "$1")
  for try in 1 2 3; do
    point "$row_x" "$y"
    sleep 0.3
    import -window root -crop "160x40+$((main_x + row_x))+$((main_y + y))" +repage "$home/no_menu.png" 2>/dev/null
    xdotool click 3
    if wait_until $((deadline / 3)) menu_shown "$y"; then
      click $((row_x + 20)) $((y + 14))
      wait_until $((deadline / 3)) "$2" && return 0
    fi
    xdotool key Escape
  done
  "$2"
}
menu_shown() {
  import -window root -crop "160x40+$((main_x + row_x))+$((main_y + $1))" +repage "$home/menu.png" 2>/dev/null
  [ "$(compare -metric AE "$home/no_menu.png" "$home/menu.png" null: 2>&1)" -gt 400 ]
}
row_1_empty() {
  left=$(count_in_main "${row_1[@]}" 255 0 0)
  [ "$left" -le 50 ]
}
delete_row 1 row_1_empty || fail "(d) \"Delete layer\" left the layer in its row ($left red pixels)"
output_halves_are red blue || fail "(d) deleting the second layer changed the output window ($seen)"
output_black() { output_halves_are black black; }
delete_row 7 output_black || fail "(d) \"Delete layer\" on the first layer did not black the output window ($seen)"
echo "$test_name: (d) a card dropped on a free row makes a layer; \"Delete layer\" removes it and blacks the output"

terminate_and_check 30
echo "$test_name: passed"
