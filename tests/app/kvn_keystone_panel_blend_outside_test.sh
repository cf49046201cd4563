#!/usr/bin/env bash
# Edge blending and a painted mask made from the Keystone tab's side panel:
# the demo's show with a white movie (ffmpeg; coloured corners for the
# shared start) in patch 1, played by "/kvn/set i 1" from liblo's oscsend,
# the editor on its Keystone tab. The display is read with ImageMagick's
# import, the pointer driven with xdotool. "Create" opened, "Softedge" and
# "Blacklevel" ticked and "Create" pressed on the default 2 x 1 grid with
# its overlap of 10 %: each half shows 0.55 of the picture and its strip
# spans the 0.1 both halves show, 0.1 / 0.55 of a half; across each strip
# the output window's middle row follows 255 (1 - t), columns at equal
# fractions across the two strips add up to 255, and the halves laid over
# each other on the picture add up to 255 across the 0.1 they share;
# "/kvn/track/1/layer/1/Opacity f 0" leaves 38 outside the strips and 0 in
# them. Then, with the picture back, "Bitmap" opened, the
# "Polygon" pen (brightness 0) clicked round a square in the mapping view
# and closed on its first point: the square turns black on the output
# window up to its corners, the picture stays just outside each side.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_panel_blend_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_panel_blend_outside_test.sh <KVN executable> <source folder>}
test_name="keystone panel blending"

# White at the render size, the start's four colours in 96 x 54 corners.
keystone_tab_picture() {
  convert -size 640x360 xc:white \
    -fill "rgb(200,40,40)" -draw "rectangle 0,0 95,53" \
    -fill "rgb(40,200,60)" -draw "rectangle 544,0 639,53" \
    -fill "rgb(30,50,210)" -draw "rectangle 0,306 95,359" \
    -fill "rgb(230,220,70)" -draw "rectangle 544,306 639,359" "$1" ||
    fail "convert cannot make the picture"
}
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# Per channel, of 255 (the output window halves the picture, the movie is YUV).
tolerance=16
# The grid's overlap and each strip's share of the window's width.
overlap=0.1
strip=$(python3 -c "print($overlap / (1 + $overlap))")

# output_shows <case> <tries>: the output window's middle row matches the
# case of kvn_edge_blend_pixels.py within the tries; what was seen in
# $home/report.
output_shows() {
  for _ in $(seq 1 "$2"); do
    read_area "$output_area" output
    python3 "$(dirname "$0")/kvn_edge_blend_pixels.py" "$1" "$home/output.rgb" "$width" "$height" "$tolerance" \
      "$strip" "$overlap" >"$home/report" && return 0
    sleep 0.2
  done
  return 1
}

# The side panel's last headers, all closed: Create, Pivot Animation,
# Monitors and Output, Bitmap, Elements. One row's pitch from the first two.
rows=$(header_rows)
[ "$(wc -l <<<"$rows")" -ge 5 ] || fail "the side panel does not show its headers: $rows"
read -r c1 c2 <<<"$(tail -n 5 <<<"$rows" | head -n 1)"
read -r a1 _ <<<"$(tail -n 4 <<<"$rows" | head -n 1)"
pitch=$((a1 - c1))
header_left $(((c1 + c2) / 2))
[ -n "$row_x" ] || fail "the Create header has no left edge"
# Items start 3 pixels right of a header's left edge; row k under the
# header is centred at row_y k.
item_x=$((row_x + 3))
row_y() { echo $(((c1 + c2) / 2 + $1 * pitch)); }
echo "Create header at $c1..$c2, row pitch $pitch"

# Create: Grid, Columns/Rows (2 x 1), Softedge; once ticked, Blacklevel and
# Overlap come below it, then the Create button.
click $((row_x + 40)) "$(row_y 0)"
click $((item_x + (c2 - c1) / 2)) "$(row_y 3)"
click $((item_x + (c2 - c1) / 2)) "$(row_y 4)"
click $((item_x + 12)) "$(row_y 6)"
output_shows blended 100 || fail "the created strips do not blend the two halves: $(cat "$home/report")"
blended=$(cat "$home/report")
echo "blended: $blended"
output_shows summed 20 || fail "the halves do not add up to one picture where they overlap: $(cat "$home/report")"
echo "summed: $(cat "$home/report")"

oscsend 127.0.0.1 "$port" /kvn/track/1/layer/1/Opacity f 0 || fail "oscsend failed"
output_shows black 50 || fail "the created black levels do not lift black outside the strips: $(cat "$home/report")"
black=$(cat "$home/report")
echo "black: $black"
oscsend 127.0.0.1 "$port" /kvn/track/1/layer/1/Opacity f 1 || fail "oscsend failed"
output_shows blended 50 || fail "the picture did not come back: $(cat "$home/report")"

# Bitmap, the header before the last, opened: the mapping view paints the
# mask. Its first row is the pen's combo; the fifth entry of its list is
# "Polygon", found by the entries' lines of text.
rows=$(header_rows)
read -r b1 b2 <<<"$(tail -n 2 <<<"$rows" | head -n 1)"
click $((row_x + 40)) $(((b1 + b2) / 2))
combo_y=$(((b1 + b2) / 2 + pitch))
click $((item_x + 30)) "$combo_y"
read_area "$editor_area" main
polygon_y=$(python3 - "$home/main.rgb" "$width" "$height" "$item_x" "$((combo_y + pitch / 2))" <<'PYTHON'
import sys
path, width, height, x0, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
def text(y):
    return any(all(data[(y * width + x) * 3 + c] > 200 for c in range(3)) for x in range(x0, min(x0 + 100, width)))
lines, start = [], None
for y in range(top, min(top + 200, height)):
    if text(y):
        if start is None:
            start = y
    elif start is not None:
        lines.append((start + y - 1) // 2)
        start = None
print(lines[4] if len(lines) >= 5 else "")
PYTHON
)
[ -n "$polygon_y" ] || fail "the pen list shows fewer than five entries"
click $((item_x + 30)) "$polygon_y"
echo "Bitmap header at $b1..$b2, Polygon at $polygon_y"

# The square over 0.1..0.35 of the picture's width and 0.3..0.7 of its
# height, clicked corner by corner and closed on its first corner.
read -r x1 y1 x2 y2 <<<"$first_square"
at() { echo $((x1 + (x2 - x1) * $1 / 100)) $((y1 + (y2 - y1) * $2 / 100)); }
# Each corner reached in two moves and pressed a moment: the mask position
# under the pointer is measured while the pointer rests over the view.
for corner in "10 30" "35 30" "35 70" "10 70" "10 30"; do
  read -r px py <<<"$(at $corner)"
  xdotool mousemove $((main_x + px - 3)) $((main_y + py - 3))
  sleep 0.5
  xdotool mousemove $((main_x + px)) $((main_y + py))
  sleep 0.5
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
  # The frames that follow take the press as a corner of the polygon.
  wait_for_frames 5 60 "KVN drew no frames after a corner of the polygon was pressed"
done

# The pen's circle follows the pointer on the output while the mask is
# painted: the pointer rests over the view's far corner, away from the
# square and the points read beside it.
read -r px py <<<"$(at 92 92)"
xdotool mousemove $((main_x + px - 3)) $((main_y + py - 3))
sleep 0.3
xdotool mousemove $((main_x + px)) $((main_y + py))
sleep 0.5
echo "polygon clicked round $(at 10 30) .. $(at 35 70)"

masked=
for _ in $(seq 1 50); do
  masked=$(output_at 0.22 0.5)
  is_colour "$masked" 0 0 0 && break
  sleep 0.2
done
is_colour "$masked" 0 0 0 || fail "the polygon did not blacken its square: $masked at (0.22, 0.5)"
# The whole square: black just inside each corner (a fill sheared,
# shifted or flipped against the clicked corners leaves one of them
# showing the picture) ...
for point in "0.13 0.34" "0.32 0.34" "0.32 0.66" "0.13 0.66"; do
  seen=$(output_at $point)
  is_colour "$seen" 0 0 0 || fail "the polygon did not blacken its square near a corner: $seen at ($point)"
done
# ... and the picture just outside each side and far from it.
for point in "0.07 0.5" "0.38 0.5" "0.22 0.26" "0.22 0.74" "0.07 0.34" "0.38 0.66" "0.7 0.5"; do
  seen=$(output_at $point)
  is_colour "$seen" 255 255 255 || fail "the polygon masked outside its square: $seen at ($point)"
done

terminate_and_check 30
echo "keystone panel blending test: Create at $c1..$c2, Polygon at $polygon_y, square black, its outside white"
