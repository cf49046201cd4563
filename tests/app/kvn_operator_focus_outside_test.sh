#!/usr/bin/env bash
# A click on the main window while another of KVN's windows has the
# keyboard focus, under openbox as on an operator's desktop: Ctrl+Shift+L
# brings the log window, which takes the focus; then the pointer goes
# from the Output panel to the "Tracks" tab of the right-hand panels and
# clicks at once (one xdotool step, as a quick hand on a slow frame does).
# The click takes the focus back and acts: the Tracks tab turns the shown
# tab's blue. The display is read with ImageMagick's import.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_operator_focus_outside_test.sh <KVN executable>}
test_name="operator focus"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
start_display_with_window_manager 1920 1080

# The main window at the display's top left, the output window right of
# it, the editor on its Preload tab.
write_config "<windows><out use_different_rendersize=\"1\" rendersizeX=\"320\" rendersizeY=\"240\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"240\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"0\" /></misc></windows>"
start_kvn
find_live_editor_windows 320x240 1400x1000
main_width=${main_area%%x*}

# pixels tabs: the right-hand panels' tab strip in the main window's
# picture, "x y" of the middle of its last tab that is not shown (ImGui's
# tab blue, the shown tab's lighter blue left of it on the same row);
# status 1 when the strip is not there.
pixels() {
  read_main
  python3 - "$home/main.png" "$main_width" "$@" <<'PYTHON'
import subprocess, sys
path, main_width, command = sys.argv[1], int(sys.argv[2]), sys.argv[3]
size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
width, height = (int(v) for v in size.stdout.split())
rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
shown, hidden = (51, 105, 173), (40, 77, 128)
def near(x, y, colour):
    i = (y * width + x) * 3
    return all(abs(rgb[i + k] - colour[k]) <= 12 for k in range(3))
def runs(y, colour):
    found, x = [], main_width * 69 // 100
    while x < width:
        if near(x, y, colour):
            start = x
            while x < width and near(x, y, colour):
                x += 1
            if x - start >= 8:
                found.append((start, x - 1))
        x += 1
    return found
for y in range(min(height, 200)):
    shown_runs, hidden_runs = runs(y, shown), runs(y, hidden)
    if shown_runs and len(hidden_runs) >= 2 and hidden_runs[-1][0] > shown_runs[0][1]:
        start, end = hidden_runs[-1]
        print((start + end) // 2, y + 3)
        sys.exit(0)
sys.exit(1)
PYTHON
}

tab=
for _ in $(seq 1 150); do
  tab=$(pixels tabs) && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.2
done
[ -n "$tab" ] || fail "no tab strip of the right-hand panels"
read -r tab_x tab_y <<<"$tab"
echo "$test_name: the Tracks tab at $tab_x, $tab_y"

# The pointer rests over the Output panel; the log window takes the focus.
xdotool mousemove $((main_x + tab_x)) $((main_y + tab_y + 150))
xdotool key ctrl+shift+l
focused=
for _ in $(seq 1 100); do
  focused=$(xdotool getwindowfocus getwindowname 2>/dev/null)
  [ "$focused" = "KVN Log Window" ] && break
  sleep 0.1
done
[ "$focused" = "KVN Log Window" ] || fail "Ctrl+Shift+L gave the focus to \"$focused\", not the log window"

# One step: to the tab and click; then the pointer leaves it.
xdotool mousemove $((main_x + tab_x)) $((main_y + tab_y)) click 1
xdotool mousemove $((main_x + tab_x)) $((main_y + tab_y + 150))
# shown_now: status 0 while the tab's middle has the shown tab's blue.
shown_now() {
  local r g b
  read -r r g b <<<"$(import -window root -crop "1x1+$((main_x + tab_x))+$((main_y + tab_y))" +repage -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')"
  [ "${r:-999}" -ge 39 ] && [ "${r:-999}" -le 63 ] && [ "${g:-999}" -ge 93 ] && [ "${g:-999}" -le 117 ] &&
    [ "${b:-999}" -ge 161 ] && [ "${b:-999}" -le 185 ]
}
shown=
end=$((SECONDS + 15))
while [ $SECONDS -lt $end ]; do
  shown_now && { shown=1; break; }
  sleep 0.2
done
[ -n "$shown" ] || fail "the click on the Tracks tab did not show it (focus: $(xdotool getwindowfocus getwindowname 2>/dev/null))"
echo "$test_name: the click showed the Tracks tab"

terminate_and_check 30
echo "$test_name: done in $SECONDS s"
