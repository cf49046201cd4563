#!/usr/bin/env bash
# The Keystone tab used from outside: the demo's show with a four-colour
# movie (ffmpeg) in patch 1, played by "/kvn/set i 1" from liblo's oscsend,
# the editor on its Keystone tab, and a keystone file whose one 2 x 2
# element covers the output in Pivot Mode; on a display of the test's own
# under openbox, the main window brought forward first. The display is
# read with ImageMagick's import, the pointer and keys driven with xdotool:
# (a) one wheel notch (down) over the Mapping View makes the movie's
#     picture there smaller; Alt held with a drag moves it by about the
#     drag; a double click beside it shows the whole view again;
# (b) the element's upper right corner pivot dragged left by a tenth of the
#     picture's width moves the upper right corner of the picture on the
#     output window: the top of its right tenth turns black, the green
#     quarter stays left of it.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_tab_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_tab_outside_test.sh <KVN executable> <source folder>}
test_name="keystone tab"
# Under openbox, on a display of the test's own, as on an operator's desktop.
keystone_tab_display() { start_display_with_window_manager 1920 1080; }
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# (a) The view's gestures, the pointer beside the picture (below it, in
# the mapping view). A loaded machine draws slowly: each check below waits
# for what it should show, and a gesture that left no trace (a frame slower
# than the gesture sees only part of it) is made again, as an operator
# would.
deadline=60
beside_x=$(((x1 + x2) / 2)) beside_y=$((y2 + (y2 - y1) / 4))
xdotool mousemove $((main_x + beside_x)) $((main_y + beside_y))
sleep 0.5
smaller() {
  find_square
  [ -n "$square" ] || return 1
  read -r a1 b1 a2 b2 <<<"$square"
  [ $((a2 - a1)) -lt $((x2 - x1 - 10)) ]
}
for notch in 1 2 3; do
  xdotool mousemove $((main_x + beside_x)) $((main_y + beside_y)) click 5
  wait_until $((deadline / 3)) smaller && break
  echo "wheel notch $notch unseen: $square"
done
[ -n "$square" ] || fail "no picture after the wheel"
smaller || fail "the wheel did not zoom the mapping view out: $first_square, then $square"
# The view is taken once it holds still: a notch seen late zooms further.
wait_until "$deadline" square_settled || fail "the mapping view does not hold still after the wheel: $square"
read -r a1 b1 a2 b2 <<<"$square"
echo "after the wheel: $square"

xdotool mousemove $((main_x + beside_x)) $((main_y + beside_y))
sleep 0.3
xdotool keydown alt
sleep 0.3
xdotool mousemove $((main_x + beside_x + 5)) $((main_y + beside_y))
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_in_steps $((main_x + beside_x + 5)) $((main_y + beside_y)) $((main_x + beside_x + 65)) $((main_y + beside_y + 30))
sleep 0.3
xdotool mouseup 1
xdotool keyup alt
panned() {
  find_square
  [ -n "$square" ] || return 1
  read -r c1 d1 c2 d2 <<<"$square"
  moved_x=$((c1 - a1)) moved_y=$((d1 - b1))
  [ $moved_x -ge 40 ] && [ $moved_y -ge 15 ]
}
wait_until "$deadline" panned
[ -n "$square" ] || fail "no picture after the pan"
wait_until "$deadline" square_settled || fail "the mapping view does not hold still after the pan: $square"
read -r c1 d1 c2 d2 <<<"$square"
moved_x=$((c1 - a1)) moved_y=$((d1 - b1))
echo "after the pan: $square"
[ $moved_x -ge 40 ] && [ $moved_x -le 80 ] && [ $moved_y -ge 15 ] && [ $moved_y -le 45 ] ||
  fail "an Alt drag of (60, 30) moved the picture by ($moved_x, $moved_y)"

# A double click beside the picture shows the whole view again. GTK makes
# a double click of two presses at most its double-click time apart; a
# frame slower than that sees two clicks: click twice again.
xdotool mousemove $((main_x + c1 - 20)) $((main_y + d2 + 20))
sleep 0.3
whole_view() {
  find_square
  [ "$square" = "$first_square" ]
}
for _ in 1 2 3; do
  xdotool click --repeat 2 --delay 80 1
  wait_until $((deadline / 3)) whole_view && break
done
whole_view || fail "a double click did not reset the view: $first_square, then $square"

# (b) The upper right corner pivot dragged left by a tenth of the picture.
read -r x1 y1 x2 y2 <<<"$square"
tenth=$(((x2 - x1) / 10))
corner_moved() {
  corner=$(output_at 0.97 0.02)
  is_colour "$corner" 0 0 0
}
# A press that a slow frame misses leaves the corner where it was: drag again.
corner=
for _ in 1 2; do
  xdotool mousemove $((main_x + x2)) $((main_y + y1))
  sleep 0.5
  xdotool mousedown 1
  sleep 0.3
  move_in_steps $((main_x + x2)) $((main_y + y1)) $((main_x + x2 - tenth)) $((main_y + y1))
  sleep 0.3
  xdotool mouseup 1
  wait_until $((deadline / 2)) corner_moved && break
done
corner_moved || fail "the dragged corner did not move on the output window: $corner at (0.97, 0.02)"
is_colour "$(output_at 0.8 0.02)" 40 200 60 || fail "the top of the output window lost its green: $(output_at 0.8 0.02)"
is_colour "$(output_at 0.97 0.9)" 230 220 70 || fail "the lower right corner moved too: $(output_at 0.97 0.9)"

terminate_and_check 30
echo "keystone tab test: picture $first_square, wheel, pan ($moved_x, $moved_y), reset, corner dragged by $tenth pixels"
