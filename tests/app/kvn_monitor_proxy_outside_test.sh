#!/usr/bin/env bash
# The monitor proxies of the Keystone tab used from outside, on a display
# server of the test's own split by xrandr into two monitors side by side
# (VIRT-L 0..959, VIRT-R 960..1919, each 960 x 1080): the Keystone tab's
# shared start (the demo's show with a four-colour movie, KVN on its
# Keystone tab at 5 frames a second), "Monitors and Output" opened in the
# side panel with xdotool, which lists the output window and both monitors.
# VIRT-R's panel opened and "Flash once" clicked: the whole second monitor
# turns red (KVN's window covers it in the mode colour) while the first
# monitor's part beside the main window stays as it was, and some frames
# later (hidden on the 20th) the second monitor is no longer red. "Change"
# in the same panel hands the mode to the system, which does not change it
# here: the log shows S028 and KVN goes on and closes normally. The display
# is read with ImageMagick's import.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh)
# and the part to run: "flash" or "change" (each on a fresh KVN).
set -uo pipefail
usage="usage: kvn_monitor_proxy_outside_test.sh <KVN executable> <source folder> flash|change"
kvn=${1:?$usage}
source_dir=${2:?$usage}
part=${3:?$usage}
case $part in flash | change) ;; *) echo "$usage"; exit 2 ;; esac
test_name="monitor proxy ($part)"

# The split changes the display for every client on it: the test's own.
keystone_tab_display() {
  start_own_display 1920 1080
  xrandr --setmonitor VIRT-L 960/254x1080/286+0+0 screen >/dev/null || fail "xrandr cannot set VIRT-L"
  xrandr --setmonitor VIRT-R 960/254x1080/286+960+0 none >/dev/null || fail "xrandr cannot set VIRT-R"
  [ "$(xrandr --listmonitors | head -n 1)" = "Monitors: 2" ] || fail "xrandr does not list two monitors"
}
# 20 frames of a flash last 4 s: the display is read in time on a loaded
# machine too.
keystone_tab_settings='<performance framerate="5" />'
. "$(dirname "$0")/kvn_keystone_tab_start.sh"

# Clicks (at main window pixels) rest 0.5 s before and 1.5 s after.
click_rest=0.5 click_settle=1.5
# text_lines <top>: the middle rows of the lines of white text in the side
# panel's column from main window row <top> down to above the tabs.
text_lines() {
  read_area "$editor_area" main
  python3 - "$home/main.rgb" "$width" "$height" "$((row_x + 20))" "$1" <<'PYTHON'
import sys
path, width, height, x0, top = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = open(path, "rb").read()
def text(y):
    return any(all(data[(y * width + x) * 3 + c] > 200 for c in range(3)) for x in range(x0, min(x0 + 130, width)))
start = None
for y in range(top, height - 100):
    if text(y):
        if start is None:
            start = y
    elif start is not None:
        print((start + y - 1) // 2)
        start = None
PYTHON
}
# line <n>: the middle row of text line n (0-based) of $lines.
line() { sed -n "$(($1 + 1))p" <<<"$lines"; }
# read_display: a picture of the whole display, which red_count reads.
read_display() {
  import -window root -depth 8 "rgb:$home/root.rgb" 2>/dev/null || fail "import cannot read the display"
}
# red_count <x> <y>...: how many of the pixels there are the mode colour
# (red) in the last picture of the display.
red_count() {
  python3 - "$home/root.rgb" "$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*\)x.*/\1/p')" "$@" <<'PYTHON'
import sys
data, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
points = [int(v) for v in sys.argv[3:]]
count = 0
for x, y in zip(points[0::2], points[1::2]):
    i = (y * width + x) * 3
    count += data[i] >= 200 and data[i + 1] <= 60 and data[i + 2] <= 60
print(count)
PYTHON
}
# all_red / any_red <x> <y>...
all_red() { [ "$(red_count "$@")" -eq $(($# / 2)) ]; }
any_red() { [ "$(red_count "$@")" -gt 0 ]; }
# The second monitor's part right of and below the main window and the
# output window, its corners, and the first monitor's part below the main
# window.
second_points="1700 700 1500 1060 1900 500"
second_corners="965 5 1914 5 965 1075 1914 1075"
first_point="480 1040"

# Monitors and Output, the third of the last five headers, opened: under
# "Create/Load/Save" and "Editor Settings" the proxies stand in reverse
# list order: the output window, VIRT-R, VIRT-L (named after its output,
# "screen").
rows=$(header_rows)
[ "$(wc -l <<<"$rows")" -ge 5 ] || fail "the side panel does not show its headers: $rows"
read -r m1 m2 <<<"$(tail -n 3 <<<"$rows" | head -n 1)"
header_left $(((m1 + m2) / 2))
[ -n "$row_x" ] || fail "the Monitors and Output header has no left edge"
click $((row_x + 40)) $(((m1 + m2) / 2))
lines=$(text_lines $((m2 + 2)))
[ "$(wc -l <<<"$lines")" -eq 5 ] || fail "Monitors and Output does not list one output window and two monitors: \
text lines at $(echo $lines)"
echo "Monitors and Output at $m1..$m2, its lines at $(echo $lines)"
read_display
any_red $second_points $first_point && fail "the display is red before the flash"

# VIRT-R's panel: its tree line, the three edit modes, the display's
# name, "Show content", "Show solid" and "Flash once", Position X and Y,
# Width, Height, the mode combo and "Change". The next line is VIRT-L's.
second=$(line 3)
click $((row_x + 40)) "$second"
lines=$(text_lines $((m2 + 2)))
[ "$(wc -l <<<"$lines")" -eq 18 ] || fail "VIRT-R's panel did not open as expected: text lines at $(echo $lines)"

if [ "$part" = change ]; then
  change=$(line 16)
  grep -q "S028" "$home/kvn.log" && fail "S028 logged before \"Change\""
  click $((row_x + 40)) "$change"
  for _ in $(seq 1 50); do
    grep -q "S028" "$home/kvn.log" && break
    sleep 0.2
  done
  grep -q "S028: Changing the display mode is not supported on this system: VIRT-R" "$home/kvn.log" ||
    fail "\"Change\" on VIRT-R did not log S028"
  kill -0 "$pid" 2>/dev/null || fail "KVN ended after \"Change\""
  terminate_and_check 30
  echo "monitor proxy test: both monitors listed, \"Change\" on VIRT-R logged S028"
  exit 0
fi

flash=$(line 10)
# The flash lasts 4 s: the display is read from the click on.
xdotool mousemove $((main_x + row_x + 40)) $((main_y + flash))
sleep 0.5
xdotool click 1
reddened=
for _ in $(seq 1 20); do
  read_display
  all_red $second_points && { reddened=1; break; }
  sleep 0.2
done
[ -n "$reddened" ] || fail "\"Flash once\" did not redden the second monitor"
all_red $second_corners || fail "the red window does not cover the whole second monitor"
any_red $first_point && fail "\"Flash once\" on VIRT-R reddened the first monitor"
echo "Flash once: the second monitor is red"
cleared=
for _ in $(seq 1 60); do
  read_display
  any_red $second_points || { cleared=1; break; }
  sleep 0.3
done
[ -n "$cleared" ] || fail "the second monitor stayed red after \"Flash once\""
echo "Flash once: the second monitor is no longer red"

terminate_and_check 30
echo "monitor proxy test: both monitors listed, VIRT-R flashed red and cleared"
