#!/usr/bin/env bash
# The Live Editor used from outside, as an operator uses it: KVN with a
# throw-away home and its output window; a small red movie (ffmpeg) dragged
# with the display's real pointer (xdotool) from another program
# (kvn_xdnd_source, which starts a file drag on a press) onto the Live
# Editor. The display is read with ImageMagick's import:
# (a) a card of the movie appears with its top left corner at the drop
#     point: the red picture where the card's preview fits it, a grey card;
# (b) one wheel notch over the canvas zooms it 1.1 times, five clamp at 1.5,
#     the point under the pointer staying put; double clicks on the empty
#     canvas go to zoom 1, 0.5 and 1, the clicked point to the middle;
# (c) a drag of the card's picture moves the card as far as the pointer;
# (d) "+" plays the movie on the output window and reds the card's outline;
#     "-" blacks the output window and keeps the card; "-" again removes it;
# (e) a right click on the empty canvas and "Create Clip" add an empty card
#     there.
# Should no card come of the drop, the test says that X drops may not reach
# KVN on this display server and fails: KVN has no other way in for files
# from another program.
# Arguments: the KVN executable and the kvn_xdnd_source executable.
set -uo pipefail
kvn=${1:?usage: kvn_live_editor_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
source_program=${2:?usage: kvn_live_editor_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
test_name="live editor"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
pixels="python3 $(dirname "$0")/kvn_live_editor_pixels.py"
trap 'for p in $pid $source_pid; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
# Under openbox, on a display of the test's own, as on an operator's desktop.
start_display_with_window_manager 1920 1080

: >"$home/kvn.log"
read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry 2>/dev/null)"
[ "${screen_width:-0}" -ge 1920 ] && [ "${screen_height:-0}" -ge 1080 ] ||
  fail "the display is smaller than the 1920 x 1080 this test lays its windows out on"

# The card's header: ImGui's frame height with the program's 18 px font and
# no vertical frame padding.
header=18
# How long each step waits for what it expects to show: on a loaded machine
# KVN's frames come seconds apart.
patience=60

movie=$home/red.mp4
ffmpeg -v error -f lavfi -i "color=c=red:size=160x120:rate=30:duration=20" -c:v libx264 -pix_fmt yuv420p \
  "$movie" || fail "ffmpeg cannot make the movie"

pick_free_ports port
# The main window at the display's top left, the output window right of it,
# the source program below that; the editor on its Live Editor tab. No
# default clip file: "Create Clip" makes an empty card.
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
$(live_editor_windows_config)"

start_kvn
wait_for_osc "$port"
find_live_editor_windows 320x240 1400x1000

# on_main <command> [arguments]: the pixel reader on a fresh read of the main window.
on_main() {
  read_main
  $pixels "$1" "$home/main.png" "$main_x" "$main_y" "${@:2}"
}
# until_main <seconds> <command> [arguments]: true as soon as the pixel
# reader answers yes on the main window; its last answer is in $seen.
until_main() {
  local end=$((SECONDS + $1))
  while :; do
    if seen=$(on_main "${@:2}"); then return 0; fi
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# The middle of the output window is dark (every channel under 40) or red.
output_is() {
  read_output
  local r g b
  read -r r g b < <($pixels centre "$home/output.png" 0 0)
  seen="$r $g $b"
  case $1 in
    dark) [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ] ;;
    red) [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ] ;;
  esac
}
until_output() {
  local end=$((SECONDS + $1))
  until output_is "$2"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# until_outline <red|plain> <seconds>: true as soon as the card's outline
# at (card_x, card_y), zoom 1, reads so on the main window.
until_outline() {
  local end=$((SECONDS + $2))
  until [ "$(on_main outline "$card_x" "$card_y" 1)" = "$1" ]; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# The card's top left corner at a zoom, read from its red picture, into card_x, card_y.
locate_card() {
  local place
  place=$(on_main locate "$1") || fail "no card of the movie on the Live Editor (zoom $1)"
  read -r card_x card_y <<<"$place"
}
round() { printf '%.0f' "$1"; }
# calc <expression>: its value (awk's arithmetic; quicker to start than a
# Python on a loaded machine).
calc() { awk "BEGIN { print $1 }"; }

# The Live Editor's canvas: the box of its window's border, and its middle.
# A window manager shows the main window before its first frames are
# drawn, and the panels settle over a few frames: the box is taken once
# the canvas has the size this test needs (640 x 480) and two reads in a
# row agree.
canvas_end=$((SECONDS + patience)) last_box=
while :; do
  if on_main canvas >"$home/canvas_box"; then
    seen=$(cat "$home/canvas_box")
    read -r canvas_x0 canvas_y0 canvas_x1 canvas_y1 <<<"$seen"
    if [ $((canvas_x1 - canvas_x0)) -ge 640 ] && [ $((canvas_y1 - canvas_y0)) -ge 480 ]; then
      [ "$seen" = "$last_box" ] && break
      last_box=$seen
    fi
  else
    seen=$(cat "$home/canvas_box")
  fi
  [ $SECONDS -lt $canvas_end ] ||
    fail "no Live Editor canvas of the size this test needs (640 x 480) on the main window: last seen $seen"
  sleep 0.2
done
middle_x=$(((canvas_x0 + canvas_x1) / 2)) middle_y=$(((canvas_y0 + canvas_y1) / 2))
echo "$test_name: the Live Editor's canvas covers ($canvas_x0, $canvas_y0) to ($canvas_x1, $canvas_y1)"
on_main red >"$home/red_before"
[ "$(cat "$home/red_before")" = none ] || fail "red on the Live Editor before any drop: $(cat "$home/red_before")"

# (a) The movie dragged from the other program onto the Live Editor.
drop_x=$((middle_x - 250)) drop_y=$((middle_y - 200))
drop_from_source "$source_program" "$movie" "$drop_x" "$drop_y"
if ! until_main "$patience" card "$drop_x" "$drop_y" 1; then
  if [ "$(on_main red)" = none ]; then
    fail "no card of the dropped movie came: X drops may not reach KVN on this display server" \
      "(the source says \"$(grep 'drag ended' "$home/source.log")\"); KVN takes files from other programs only by XDND"
  fi
  fail "the dropped movie's card is not at the drop point ($drop_x, $drop_y) at zoom 1: $seen"
fi
$pixels grey "$home/main.png" "$main_x" "$main_y" "$drop_x" "$drop_y" 1 >"$home/grey" ||
  fail "the dropped card is not grey around its picture: $(cat "$home/grey")"
echo "$test_name: X drop ($(grep 'drag ended' "$home/source.log")): a card of the movie at the drop point" \
  "($drop_x, $drop_y): $seen"

# (b) Wheel and double clicks, on the empty canvas right of the card.
wheel_x=$((drop_x + 320)) wheel_y=$((drop_y + 250))
xdotool mousemove "$wheel_x" "$wheel_y"
sleep 0.3
xdotool click 4
# expect_card <zoom> <x> <y> <what>: the card at that zoom, its top left corner at (x, y).
expect_card() {
  until_main "$patience" card "$2" "$3" "$1" || fail "$4: the card is not at ($2, $3) at zoom $1: $seen"
  echo "$test_name: $4: $seen"
}
scaled() { calc "$1 + ($2 - $1) * $3"; }
expect_card 1.1 "$(scaled "$wheel_x" "$drop_x" 1.1)" "$(scaled "$wheel_y" "$drop_y" 1.1)" "one wheel notch"
xdotool click --repeat 4 --delay 150 4
expect_card 1.5 "$(scaled "$wheel_x" "$drop_x" 1.5)" "$(scaled "$wheel_y" "$drop_y" 1.5)" "five wheel notches"
locate_card 1.5

# double_click_at <x> <y> <from zoom> <to zoom>: a double click on the empty
# canvas; the clicked point goes to the middle of the canvas at the new
# zoom. The first one finds that middle (within 8 pixels of the middle of
# the Live Editor's background), the later ones must keep to it.
centre_x= centre_y=
double_click_at() {
  local before_x=$card_x before_y=$card_y x y what="double click at ($1, $2), zoom $3 to $4"
  xdotool mousemove "$1" "$2"
  sleep 0.3
  # The zoom eases over ten frames once the double click is taken. Should
  # the display not pair the two clicks (the click generator held up beyond
  # the double-click time on a loaded machine), the card keeps its size: the
  # operator would click twice again, and so does this test, but only after
  # the card kept its size for a third of the patience, so that a double
  # click taken late is not undone by the next.
  local attempt end
  for attempt in 1 2 3; do
    xdotool click --repeat 2 --delay 60 1
    end=$((SECONDS + patience / 3))
    while on_main sized "$3" >/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
    on_main sized "$3" >/dev/null || break
    [ "$attempt" -lt 3 ] || fail "$what: the card keeps zoom $3's size after three double clicks"
  done
  until_main "$patience" sized "$4" || fail "$what: the card does not take zoom $4's size: $seen"
  if [ -z "$centre_x" ]; then
    locate_card "$4"
    centre_x=$(calc "$card_x - ($before_x - $1) * $4 / $3")
    centre_y=$(calc "$card_y - ($before_y - $2) * $4 / $3")
    awk "BEGIN { exit (($centre_x - $middle_x) ^ 2 > 64 || ($centre_y - $middle_y) ^ 2 > 64) }" ||
      fail "$what: the clicked point went to ($centre_x, $centre_y), not to the canvas's middle ($middle_x, $middle_y)"
    echo "$test_name: $what: the clicked point went to the canvas's middle ($centre_x, $centre_y)"
    return
  fi
  x=$(calc "$centre_x + ($before_x - $1) * $4 / $3")
  y=$(calc "$centre_y + ($before_y - $2) * $4 / $3")
  expect_card "$4" "$x" "$y" "$what"
  locate_card "$4"
}
# Each on the empty canvas right of the card, level with its picture.
double_click_at "$(round "$(calc "$card_x + 450 + 30")")" "$(round "$(calc "$card_y + 100")")" 1.5 1
double_click_at "$(round "$(calc "$card_x + 300 + 30")")" "$(round "$(calc "$card_y + 100")")" 1 0.5
double_click_at "$(round "$(calc "$card_x + 150 + 30")")" "$(round "$(calc "$card_y + 50")")" 0.5 1

# (c) A drag of the card's picture moves the card.
from_x=$(round "$(calc "$card_x + 150")") from_y=$(round "$(calc "$card_y + 100")")
xdotool mousemove "$from_x" "$from_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_in_steps "$from_x" "$from_y" $((from_x + 60)) $((from_y + 40))
sleep 0.3
xdotool mouseup 1
expect_card 1 "$(calc "$card_x + 60")" "$(calc "$card_y + 40")" "a drag by (60, 40)"
locate_card 1

# (d) "+" and "-" in the card's header, right of its label.
plus_x=$(round "$(calc "$card_x + 2 + 300 - 2 * $header")")
minus_x=$(round "$(calc "$card_x + 2 + 300 - 3 * $header")")
buttons_y=$(round "$(calc "$card_y + 2 + $header / 2")")
output_is dark || fail "the output window is not dark before \"+\": $seen"
[ "$($pixels outline "$home/main.png" "$main_x" "$main_y" "$card_x" "$card_y" 1)" = plain ] ||
  fail "the card's outline is red before \"+\""
xdotool mousemove "$plus_x" "$buttons_y" click 1
until_output "$patience" red || fail "\"+\" did not show the movie on the output window: $seen"
echo "$test_name: \"+\": the output window shows the movie ($seen)"
until_outline red "$patience" || fail "\"+\" did not red the card's outline"
xdotool mousemove "$minus_x" "$buttons_y" click 1
until_output "$patience" dark || fail "\"-\" did not black the output window: $seen"
until_outline plain "$patience" || fail "the card's outline stays red after \"-\""
on_main card "$card_x" "$card_y" 1 >/dev/null || fail "the first \"-\" did not keep the card"
echo "$test_name: \"-\": the output window is dark, the card stays"
xdotool mousemove "$minus_x" "$buttons_y" click 1
end=$((SECONDS + patience))
until [ "$(on_main red)" = none ]; do
  [ $SECONDS -lt $end ] || fail "the second \"-\" did not remove the card: red at $(on_main red)"
  sleep 0.2
done
echo "$test_name: the second \"-\" removed the card"

# (e) "Create Clip" from the canvas's menu, an empty card where it opened.
menu_x=$((middle_x - 200)) menu_y=$((middle_y - 150))
$pixels grey "$home/main.png" "$main_x" "$main_y" "$menu_x" "$menu_y" 1 >/dev/null &&
  fail "the canvas is card grey where \"Create Clip\" is to put the card"
# The menu opens where the pointer is when a frame takes the right click:
# the pointer stays until the menu shows, then goes to its first row.
xdotool mousemove "$menu_x" "$menu_y" click 3
until_main "$patience" menu "$menu_x" "$menu_y" || fail "a right click on the canvas opened no menu: $seen"
xdotool mousemove $((menu_x + 30)) $((menu_y + 8 + header / 2)) click 1
until_main "$patience" grey "$menu_x" "$menu_y" 1 || fail "\"Create Clip\" added no card at ($menu_x, $menu_y): $seen"
[ "$(on_main red)" = none ] || fail "the card \"Create Clip\" added shows a picture"
echo "$test_name: \"Create Clip\": an empty card at ($menu_x, $menu_y)"

terminate_and_check 30
echo "$test_name: done in $SECONDS s"
