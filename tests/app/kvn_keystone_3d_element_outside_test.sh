#!/usr/bin/env bash
# A 3D element made from the Keystone tab's side panel: the demo's show with
# a four-colour movie (ffmpeg) in patch 1, the editor on its Keystone tab.
# The display is read with ImageMagick's import, the pointer and keys driven
# with xdotool: "Create" opened, "Keystone 3D" chosen in the "Single
# Element" list (which then shows "Select output" and "Select 3D Object"),
# its "Create" pressed, and the show saved with Ctrl+S: the show's keystone
# part holds a "Keystone2Element3D" named after the default model. The first
# monitor entry is the display (1920 x 1080), larger than the render size
# (640 x 360): the element renders at the monitor's size and covers the
# whole output, logging M004.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_3d_element_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_3d_element_outside_test.sh <KVN executable> <source folder>}
test_name="keystone 3D element"
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# text_lines <x> <top>: the centres of the lines of white text in the 100
# pixels right of x, from top down for 200 pixels.
text_lines() {
  read_area "$editor_area" main
  python3 - "$home/main.rgb" "$width" "$height" "$1" "$2" <<'PYTHON'
import sys
path, width, height, x0, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
def text(y):
    return any(all(data[(y * width + x) * 3 + c] > 200 for c in range(3)) for x in range(x0, min(x0 + 100, width)))
start = None
for y in range(top, min(top + 200, height)):
    if text(y):
        if start is None:
            start = y
    elif start is not None:
        print((start + y - 1) // 2)
        start = None
PYTHON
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
item_x=$((row_x + 3))
click $((row_x + 40)) $(((c1 + c2) / 2))

# Create opened: Grid, Columns/Rows, Softedge, Create, a separator, then
# "Single Element", its list and its Create; the next header two rows
# below that. The list: its entries' lines of text below it, the second
# "Keystone 3D".
rows=$(header_rows)
read -r p1 p2 <<<"$(tail -n 4 <<<"$rows" | head -n 1)"
list_y=$(((p1 + p2) / 2 - 3 * pitch))
click $((item_x + 30)) "$list_y"
entries=$(text_lines "$item_x" $((list_y + pitch / 2)))
entry_3d=$(sed -n 2p <<<"$entries")
[ -n "$entry_3d" ] || fail "the Single Element list shows fewer than two entries: $entries"
click $((item_x + 30)) "$entry_3d"
echo "Create header at $c1..$c2, list at $list_y, Keystone 3D at $entry_3d"

# "Select output" and "Select 3D Object" now stand between the list and
# its Create, two rows above the next header.
rows=$(header_rows)
read -r p1 p2 <<<"$(tail -n 4 <<<"$rows" | head -n 1)"
create_y=$(((p1 + p2) / 2 - 2 * pitch))
[ "$create_y" -gt $((list_y + 3 * pitch)) ] || fail "no 3D choices under the list: Create at $create_y"
click $((item_x + 10)) "$create_y"

show="$demo/four.kvn"
age_file "$show"
before=$(stat -c %Y.%s "$show")
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+s
for _ in $(seq 1 100); do
  [ "$(stat -c %Y.%s "$show")" != "$before" ] && break
  sleep 0.1
done
[ "$(stat -c %Y.%s "$show")" != "$before" ] || fail "Ctrl+S did not save the show"
sleep 0.5
unzip -p "$show" kvn_saved.kvnkeystone2 >"$home/saved.kvnkeystone2" || fail "the saved show has no keystone part"
xmllint --noout "$home/saved.kvnkeystone2" || fail "the saved keystone part is not well-formed"
element=$(grep -o '<Keystone2Element3D [^>]*>' "$home/saved.kvnkeystone2") ||
  fail "the saved keystone part holds no 3D element: $(head -c 400 "$home/saved.kvnkeystone2")"
grep -q 'render_res_x="1920" render_res_y="1080"' <<<"$element" ||
  fail "the 3D element does not render at the first monitor's size: $element"
grep -q 'keystone_element_name="3D Element sphere.obj"' "$home/saved.kvnkeystone2" ||
  fail "the 3D element is not named after the default model"
grep -q "M004: 3D keystone element error: size either null or too large" "$home/kvn.log" ||
  fail "a monitor larger than the output was not reported"
grep -q "M019\|LS002" "$home/kvn.log" && fail "the 3D element was reported: $(grep "M019\|LS002" "$home/kvn.log")"

terminate_and_check 30
echo "keystone 3D element test: Keystone 3D at $entry_3d, created at $create_y, saved at $(grep -o 'render_res_x="[0-9]*" render_res_y="[0-9]*"' <<<"$element")"
