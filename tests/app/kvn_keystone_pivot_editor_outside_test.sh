#!/usr/bin/env bash
# The side panel's pivot editor used from outside: the demo's show with a
# four-colour movie (ffmpeg) in patch 1, played by "/kvn/set i 1" from
# liblo's oscsend, the editor on its Keystone tab, and a keystone file whose
# one 2 x 2 element covers the output in Pivot Mode. The display is read
# with ImageMagick's import, the pointer and keys driven with xdotool: a
# click selects the element's upper right corner pivot, the side panel then
# shows "Pivots" in place of "Elements"; opened, its "X Position" set to
# half the render width (320 of 640) puts that corner in the middle of the
# output window's top edge: the top right of the window turns black, the
# red quarter stays and the lower right corner keeps its yellow.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_pivot_editor_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_pivot_editor_outside_test.sh <KVN executable> <source folder>}
test_name="keystone pivot editor"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
. "$(dirname "$0")/kvn_keystone_outside_setup.sh"

start_with_whole_element


# The header rows of the side panels, lowest last: "y1 y2" per row of the
# main window's picture (ImGui's header colour over the dialogs' grey).
header_rows() {
  read_area "$main_area" main
  python3 - "$home/main.rgb" "$width" "$height" <<'PYTHON'
import sys
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
header = (47, 73, 104)
def header_run(y):
    run = best = 0
    for x in range(0, width, 2):
        i = (y * width + x) * 3
        if all(abs(data[i + c] - header[c]) <= 10 for c in range(3)):
            run += 1
            best = max(best, run)
        else:
            run = 0
    return best * 2 >= 80
rows, start = [], None
for y in range(height):
    if header_run(y):
        if start is None:
            start = y
    elif start is not None:
        if y - start >= 8:
            rows.append((start, y - 1))
        start = None
for y1, y2 in rows:
    print(y1, y2)
PYTHON
}
# The left edge of the header row at y, in $row_x.
header_left() {
  row_x=$(python3 - "$home/main.rgb" "$width" "$1" <<'PYTHON'
import sys
path, width, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
for x in range(width):
    i = (y * width + x) * 3
    if all(abs(data[i + c] - (47, 73, 104)[c]) <= 10 for c in range(3)):
        print(x)
        break
PYTHON
)
}

wait_for_movie
before=$(header_rows | tail -n 1)
[ -n "$before" ] || fail "no header row in the side panel"
read -r h1 h2 <<<"$before"
header_area="${width}x$((h2 - h1 + 1))+0+$h1"

# A loaded machine draws slowly: each step below waits up to 10 s for what
# it shows, and gives a lost click again.
# A click on the upper right corner pivot selects it: the last header
# then reads "Pivots" (closed) in place of "Elements".
snap_main "$header_area" header_before
xdotool mousemove $((main_x + x2)) $((main_y + y1))
sleep 0.5
for _ in 1 2 3; do
  click_held
  wait_changed "$header_area" header_before && break
done
changed_since "$header_area" header_before || fail "a click on the corner pivot did not change the side panel's last header"
# Open it: rows below it appear.
rows=$(header_rows)
last=$(tail -n 1 <<<"$rows")
[ -n "$last" ] || fail "no header row after the pivot was selected"
read -r h1 h2 <<<"$last"
header_left $(((h1 + h2) / 2))
[ -n "$row_x" ] || fail "the Pivots header has no left edge"
below_area="${width}x$((3 * (h2 - h1)))+0+$((h2 + 2))"
snap_main "$below_area" below_before
xdotool mousemove $((main_x + row_x + 40)) $((main_y + (h1 + h2) / 2))
sleep 0.3
for _ in 1 2 3; do
  click_held
  wait_changed "$below_area" below_before && break
done
changed_since "$below_area" below_before || fail "a click on the Pivots header did not open it"
# "X Position" is the first field under the header: its text part. All of
# its text is selected before typing, so a click that selected nothing
# cannot leave the old value in front of the new one.
field_y=$((h2 + (h2 - h1) / 2 + 8))
expected() {
  is_colour "$(output_at 0.9 0.05)" 0 0 0 && is_colour "$(output_at 0.2 0.05)" 200 40 40 &&
    is_colour "$(output_at 0.97 0.95)" 230 220 70
}
for _ in 1 2 3; do
  xdotool mousemove $((main_x + row_x + 20)) $((main_y + field_y))
  sleep 0.3
  click_held
  sleep 0.5
  xdotool key ctrl+a
  sleep 0.3
  xdotool type --delay 80 "320"
  sleep 0.3
  xdotool key Return
  for _ in $(seq 1 50); do
    expected && break 2
    sleep 0.2
  done
done

corner=$(output_at 0.9 0.05)
is_colour "$corner" 0 0 0 || fail "X Position 320 did not move the corner to mid-window: $corner at (0.9, 0.05)"
is_colour "$(output_at 0.2 0.05)" 200 40 40 || fail "the top left of the output window lost its red: $(output_at 0.2 0.05)"
is_colour "$(output_at 0.97 0.95)" 230 220 70 || fail "the lower right corner moved too: $(output_at 0.97 0.95)"

terminate_and_check 30
echo "keystone pivot editor test: picture $square, Pivots header at $last, X Position 320 of 640"
