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
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# The start found the movie's picture in the mapping view, in one place.
read -r x1 y1 x2 y2 <<<"$square"
# The last header, "Elements", where "Pivots" shows once a pivot is
# selected.
read -r h1 h2 <<<"$(header_rows | tail -n 1)"
[ -n "$h2" ] || fail "no header row in the side panel"
header_left $(((h1 + h2) / 2))
[ -n "$row_x" ] || fail "the Elements header has no left edge"
last_header="300x$((h2 - h1 + 1))+$((main_x + row_x))+$((main_y + h1))"
read_display_area elements_header "$last_header"

# A click on the upper right corner pivot selects it.
xdotool mousemove $((main_x + x2)) $((main_y + y1))
sleep 0.5
xdotool click 1
wait_until 30 area_differs elements_header "$last_header" ||
  fail "the last header did not change after the pivot was clicked"
# The last header is now "Pivots" (closed): open it.
last=$(header_rows | tail -n 1)
[ -n "$last" ] || fail "no header row after the pivot was selected"
read -r h1 h2 <<<"$last"
header_left $(((h1 + h2) / 2))
[ -n "$row_x" ] || fail "the Pivots header has no left edge"
# "X Position" is the first field under the header: its text part, which a
# click selects whole. The header opens when the fields show under it.
field_y=$((h2 + (h2 - h1) / 2 + 8))
under_header="300x$((2 * (h2 - h1) + 16))+$((main_x + row_x))+$((main_y + h2 + 2))"
read_display_area closed_header "$under_header"
xdotool mousemove $((main_x + row_x + 40)) $((main_y + (h1 + h2) / 2))
sleep 0.3
xdotool click 1
wait_until 30 area_differs closed_header "$under_header" || fail "a click on the Pivots header did not open it"
xdotool mousemove $((main_x + row_x + 20)) $((main_y + field_y))
sleep 0.3
xdotool click 1
sleep 0.5
xdotool type --delay 80 "320"
xdotool key Return

corner_black() {
  corner=$(output_at 0.9 0.05)
  is_colour "$corner" 0 0 0
}
wait_until 30 corner_black || fail "X Position 320 did not move the corner to mid-window: $corner at (0.9, 0.05)"
is_colour "$(output_at 0.2 0.05)" 200 40 40 || fail "the top left of the output window lost its red: $(output_at 0.2 0.05)"
is_colour "$(output_at 0.97 0.95)" 230 220 70 || fail "the lower right corner moved too: $(output_at 0.97 0.95)"

terminate_and_check 30
echo "keystone pivot editor test: picture $square, Pivots header at $last, X Position 320 of 640"
