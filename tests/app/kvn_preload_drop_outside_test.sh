#!/usr/bin/env bash
# Files dragged from another program (kvn_xdnd_source, XDND) onto KVN's
# Preload tab under openbox, as a file manager drops them on an operator's
# desktop; the places read back from the display (ImageMagick's import):
# (a) a blue picture dropped on place 1 fills place 1: its tile shows blue;
# (b) a red picture dropped on the panel below the places fills the place
#     after the last one: red shows in the panel.
# Arguments: the KVN executable and the kvn_xdnd_source executable.
set -uo pipefail
kvn=${1:?usage: kvn_preload_drop_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
source_program=${2:?usage: kvn_preload_drop_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
test_name="preload drop"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
trap 'for p in $pid $source_pid; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
start_display_with_window_manager 1920 1080

convert -size 160x120 xc:"rgb(30,60,230)" "$home/blue.png" || fail "convert cannot make the pictures"
convert -size 160x120 xc:"rgb(230,30,30)" "$home/red.png" || fail "convert cannot make the pictures"

# The main window at the display's top left, the output window right of
# it, the editor on its Preload tab (15 empty places).
write_config "<windows><out use_different_rendersize=\"1\" rendersizeX=\"320\" rendersizeY=\"240\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"240\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"0\" /></misc></windows>"
start_kvn
find_live_editor_windows 320x240 1400x1000
main_width=${main_area%%x*}
main_height=${main_area#*x}
main_height=${main_height%%+*}

# pixels <command> [arguments]: reads the main window's picture
# ($home/main.png) and answers:
#   tile    the first place's tile "x1 y1 x2 y2" (its border, the tiles'
#           grey-blue, the topmost row of it 40 to 200 pixels long, its
#           leftmost run), status 1 when there is none;
#   colour R G B X1 Y1 X2 Y2
#           status 0 when at least 50 pixels of the box are within 40 of
#           the colour.
pixels() {
  read_main
  python3 - "$home/main.png" "$@" <<'PYTHON'
import subprocess, sys
path, command = sys.argv[1], sys.argv[2]
size = subprocess.run(["identify", "-format", "%w %h", path], check=True, capture_output=True, text=True)
width, height = (int(v) for v in size.stdout.split())
rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
def at(x, y):
    i = (y * width + x) * 3
    return rgb[i], rgb[i + 1], rgb[i + 2]
def near(p, c, tolerance):
    return all(abs(p[k] - c[k]) <= tolerance for k in range(3))
if command == "tile":
    border = (74, 74, 83)
    for y in range(height):
        x = 0
        while x < width:
            if near(at(x, y), border, 4):
                start = x
                while x < width and near(at(x, y), border, 4):
                    x += 1
                if 40 <= x - start <= 200:
                    bottom = y
                    while bottom + 1 < height and near(at(start, bottom + 1), border, 4):
                        bottom += 1
                    print(start, y, x - 1, bottom)
                    sys.exit(0)
            x += 1
    sys.exit(1)
colour = tuple(int(v) for v in sys.argv[3:6])
x1, y1, x2, y2 = (int(v) for v in sys.argv[6:10])
count = sum(1 for y in range(max(y1, 0), min(y2, height)) for x in range(max(x1, 0), min(x2, width), 2)
            if near(at(x, y), colour, 40))
sys.exit(0 if count >= 50 else 1)
PYTHON
}

# until_pixels <seconds> <pixels arguments>: true as soon as pixels says so.
until_pixels() {
  local end=$((SECONDS + $1))
  while :; do
    pixels "${@:2}" && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# drop_file <file> <x> <y>: the file dragged from kvn_xdnd_source and
# released at (x, y) of the display. The source's window is moved away from
# KVN's first: the window manager places it where it likes.
drop_file() {
  "$source_program" --at 1600 800 "$1" >"$home/source.log" 2>&1 &
  source_pid=$!
  local source_window= X Y WIDTH HEIGHT SCREEN WINDOW
  for _ in $(seq 1 100); do
    source_window=$(xdotool search --onlyvisible --pid "$source_pid" --name "^kvn_xdnd_source$" 2>/dev/null | head -1)
    [ -n "$source_window" ] && break
    sleep 0.1
  done
  [ -n "$source_window" ] || fail "no window of kvn_xdnd_source"
  for _ in $(seq 1 100); do
    xdotool windowmove "$source_window" 1600 800
    eval "$(xdotool getwindowgeometry --shell "$source_window")"
    [ "$X" -ge 1500 ] && [ "$Y" -ge 700 ] && break
    sleep 0.1
  done
  [ "$X" -ge 1500 ] && [ "$Y" -ge 700 ] || fail "the window of kvn_xdnd_source stays at $X, $Y"
  xdotool mousemove $((X + 100)) $((Y + 75))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  move_in_steps $((X + 100)) $((Y + 75)) "$2" "$3"
  # The last step's position reaches KVN before the release: the pointer
  # rests there, and moves by a pixel and back (a fresh position each).
  for _ in 1 2 3; do
    sleep 0.3
    xdotool mousemove $(($2 + 1)) "$3"
    sleep 0.3
    xdotool mousemove "$2" "$3"
  done
  xdotool mouseup 1
  for _ in $(seq 1 100); do kill -0 "$source_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$source_pid" 2>/dev/null && fail "the drag of kvn_xdnd_source did not end: $(cat "$home/source.log")"
  wait "$source_pid"
  source_pid=
  grep -q "drag ended: copy" "$home/source.log" || fail "KVN did not take the drop: $(cat "$home/source.log")"
}

tile=
for _ in $(seq 1 150); do
  tile=$(pixels tile) && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.2
done
[ -n "$tile" ] || fail "no place tile on the Preload tab"
read -r t1 u1 t2 u2 <<<"$tile"
echo "$test_name: place 1 at $tile"
# The tile is square: its height is its width.
u2=$((u1 + t2 - t1))

# (a) The blue picture on place 1.
drop_file "$home/blue.png" $((main_x + (t1 + t2) / 2)) $((main_y + (u1 + u2) / 2))
until_pixels 20 colour 30 60 230 "$t1" "$u1" "$t2" "$u2" || fail "place 1 does not show the blue picture dropped on it"
echo "$test_name: place 1 shows the blue picture"

# (b) The red picture on the panel below the places.
pixels colour 230 30 30 0 0 $((main_width * 69 / 100)) "$main_height" && fail "the panel is red before the drop"
drop_file "$home/red.png" $((main_x + t1 + 300)) $((main_y + u2 + 400))
until_pixels 20 colour 230 30 30 0 0 $((main_width * 69 / 100)) "$main_height" ||
  fail "no place shows the red picture dropped on the panel below the places"
echo "$test_name: the red picture dropped on the panel fills a place"

terminate_and_check 30
echo "$test_name: done in $SECONDS s"
