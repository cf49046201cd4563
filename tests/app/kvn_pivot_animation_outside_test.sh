#!/usr/bin/env bash
# The side panel's "Pivot Animation" used from outside: the demo's show with
# a four-colour movie (ffmpeg) in patch 1, played by "/kvn/set i 1" from
# liblo's oscsend, the editor on its Keystone tab, and a keystone file whose
# one 2 x 2 element covers the output in Pivot Mode. The display is read
# with ImageMagick's import, the pointer and keys driven with xdotool: the
# element's upper right corner pivot clicked, "Pivot Animation" opened,
# "Set Selection" and "State 1" pressed; "X Position" set to half the
# render width and "State 2" pressed. Then "/kvn/keystone_io_animator" from
# oscsend moves the corner: at 1 to mid-window (black at 0.7 of the top
# edge), at 0 back to the window's top right (green there), at 0.5 halfway
# (green at 0.7, black at 0.9). "Show Animation Curve" opens the
# curve's window: the Catmull diagonal shows in yellow.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_pivot_animation_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_pivot_animation_outside_test.sh <KVN executable> <source folder>}
test_name="pivot animation"
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# ImGui's button face in KVN's style.
button_colour="100 100 100"
# button_rows <x> <below>: the runs of button face, at least 8 pixels high,
# down column x of the editor's part of the main window under row below:
# "y1 y2" per run.
button_rows() {
  read_area "$editor_area" main
  python3 - "$home/main.rgb" "$width" "$height" "$1" "$2" "$button_colour" <<'PYTHON'
import sys
path, width, height, x, below = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
colour = tuple(int(c) for c in sys.argv[6].split())
data = open(path, "rb").read()
def face(y):
    i = (y * width + x) * 3
    return all(abs(data[i + c] - colour[c]) <= 10 for c in range(3))
start = None
for y in range(below + 1, height):
    if face(y):
        if start is None:
            start = y
    else:
        if start is not None and y - start >= 8:
            print(start, y - 1)
        start = None
PYTHON
}
# corner_shows <fx> <r> <g> <b>: within 30 s the output window shows the
# colour at (fx, 0.05) of its top edge.
corner_shows() {
  local seen end=$((SECONDS + 30))
  while :; do
    seen=$(output_at "$1" 0.05)
    is_colour "$seen" "$2" "$3" "$4" && return 0
    [ $SECONDS -lt $end ] || break
    sleep 0.2
  done
  echo "$seen"
  return 1
}

read -r x1 y1 x2 y2 <<<"$square"
# The upper right corner pivot, selected by a click.
click "$x2" "$y1"
echo "corner pivot clicked"
# The last headers now: Pivot Animation, Monitors and Output, Bitmap, Pivots.
rows=$(header_rows)
[ "$(wc -l <<<"$rows")" -ge 4 ] || fail "the side panel does not show its headers: $rows"
read -r h1 h2 <<<"$(tail -n 4 <<<"$rows" | head -n 1)"
header_left $(((h1 + h2) / 2))
[ -n "$row_x" ] || fail "the Pivot Animation header has no left edge"
click $((row_x + 40)) $(((h1 + h2) / 2))

# Its buttons: "State 1" and "State 2" in one row, "Set Selection" and
# "Show Selection" in the next; their left edge 3 pixels right of the
# header's.
sx=$((row_x + 5))
for _ in $(seq 1 20); do
  buttons=$(button_rows "$sx" "$h2")
  [ "$(wc -l <<<"$buttons")" -ge 2 ] && break
  sleep 0.5
done
[ "$(wc -l <<<"$buttons")" -ge 2 ] || fail "Pivot Animation shows no button rows: $buttons"
read -r s1 s2 <<<"$(sed -n 1p <<<"$buttons")"
read -r t1 t2 <<<"$(sed -n 2p <<<"$buttons")"
tx=$sx
echo "Pivot Animation: header $h1..$h2, State 1 at $s1..$s2, Set Selection at $t1..$t2"
click $((tx + 10)) $(((t1 + t2) / 2))
click $((sx + 10)) $(((s1 + s2) / 2))

# "Pivots", the last header, opened; its first field "X Position" set to 320.
rows=$(header_rows)
read -r p1 p2 <<<"$(tail -n 1 <<<"$rows")"
header_left $(((p1 + p2) / 2))
click $((row_x + 40)) $(((p1 + p2) / 2))
click $((row_x + 20)) $((p2 + (p2 - p1) / 2 + 8))
xdotool type --delay 80 "320"
xdotool key Return
corner_shows 0.9 0 0 0 >/dev/null || fail "X Position 320 did not move the corner"
echo "X Position 320 moved the corner"
# "State 2", right of "State 1" in the same row.
read_area "$editor_area" main
state2_x=$(python3 - "$home/main.rgb" "$width" "$((s1 + 1))" "$sx" "$button_colour" <<'PYTHON'
import sys
path, width, y, x = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
colour = tuple(int(c) for c in sys.argv[5].split())
data = open(path, "rb").read()
def face(x):
    i = (y * width + x) * 3
    return all(abs(data[i + c] - colour[c]) <= 10 for c in range(3))
while x < width and face(x):
    x += 1
while x < width and not face(x):
    x += 1
print(x if x < width else "")
PYTHON
)
[ -n "$state2_x" ] || fail "no State 2 button right of State 1"
click $((state2_x + 10)) $(((s1 + s2) / 2))

echo "states recorded"
# The position last applied is 0: the same value again would move nothing.
oscsend 127.0.0.1 "$port" /kvn/keystone_io_animator f 1 || fail "oscsend failed"
seen=$(corner_shows 0.7 0 0 0) || fail "animator 1 did not move the corner to mid-window: $seen at (0.7, 0.05)"
oscsend 127.0.0.1 "$port" /kvn/keystone_io_animator f 0 || fail "oscsend failed"
seen=$(corner_shows 0.9 40 200 60) || fail "animator 0 did not put the corner back: $seen at (0.9, 0.05)"
oscsend 127.0.0.1 "$port" /kvn/keystone_io_animator f 0.5 || fail "oscsend failed"
seen=$(corner_shows 0.7 40 200 60) || fail "animator 0.5 did not move the corner halfway: $seen at (0.7, 0.05)"
seen=$(corner_shows 0.9 0 0 0) || fail "animator 0.5 left the corner at the right: $seen at (0.9, 0.05)"
is_colour "$(output_at 0.2 0.05)" 200 40 40 || fail "the top left of the output window lost its red"

# "Show Animation Curve", the check box under "Set Selection", opens the
# curve's window: its line and position mark are yellow (drawn smooth,
# so of many shades); the window covers none of the movie's yellow.
curve_pixels() {
  read_area "$main_area" whole
  python3 - "$home/whole.rgb" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
def yellowish(r, g, b):
    return r > 120 and g > 120 and abs(r - g) < 40 and b < r - 40
print(sum(1 for i in range(0, len(data) - 2, 3) if yellowish(data[i], data[i + 1], data[i + 2])))
PYTHON
}
before=$(curve_pixels)
click $((tx + 8)) $((t2 + 5 + (t2 - t1) / 2))
after=
for _ in $(seq 1 10); do
  after=$(curve_pixels)
  [ "$after" -gt $((before + 100)) ] && break
  sleep 0.5
done
[ "$after" -gt $((before + 100)) ] || fail "Show Animation Curve showed no curve: $before yellow pixels before, $after after"

terminate_and_check 30
echo "pivot animation test: picture $square, Pivot Animation at $h1..$h2, the corner at 0, 1 and 0.5, curve pixels $before -> $after"
