# The start shared by the Keystone tab's outside tests: the demo's show with
# a four-colour movie (ffmpeg) in patch 1, KVN started on its Keystone tab
# with a 320 x 180 output window, patch 1 played by "/kvn/set i 1" from
# liblo's oscsend and a keystone file whose one 2 x 2 element covers the
# output in Pivot Mode; the movie's picture found in the mapping view
# ($square, $first_square, x1 y1 x2 y2) and the display readers
# (find_square, output_at, is_colour) and the side panel's header rows
# (header_rows, header_left). Sourced after kvn, source_dir and
# test_name are set; a test may define keystone_tab_display (starts its
# own display) and keystone_tab_settings (more settings for config.xml).
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
# One pixel reader for the whole test (kvn_keystone_tab_pixels.py serve;
# it ends with the test's input to it): pixels <command> [<argument>...]
# prints its answer.
coproc KEYSTONE_PIXELS { python3 "$(dirname "$0")/kvn_keystone_tab_pixels.py" serve; }
pixels() {
  local answer
  echo "$*" >&"${KEYSTONE_PIXELS[1]}"
  IFS= read -r -t 120 answer <&"${KEYSTONE_PIXELS[0]}" || fail "the pixel reader did not answer $1"
  echo "$answer"
}

# A test that needs a display of its own starts it here
# (keystone_tab_display, defined before this is sourced).
if declare -F keystone_tab_display >/dev/null; then keystone_tab_display; fi
require_display 1920 1080
make_demo
# The movie at the demo's render size: top left red, top right green,
# bottom left blue, bottom right yellow; or the test's own picture
# (keystone_tab_picture <png>, defined before this is sourced), which keeps
# those colours in its corners.
if declare -F keystone_tab_picture >/dev/null; then
  keystone_tab_picture "$home/four.png"
  movie_from_picture "$home/four.png" four 30
else
  make_four_colour_movie 30
fi
show_with_movie four

# One 2 x 2 element over the whole output in Pivot Mode; its grid pivots
# sit at the output's corners.
{
  printf '<KovantaKeystone2File Version="5014">'
  printf '<Keystone2Element fopacity="1" iprecision="10" inumpivots="2" iscale="100" keystone_element_name="Whole" construction_mode="2" type="0">'
  printf '<Pivot scale="1" transX="0.5" transY="0.5" transZ="0" />'
  keystone_pivot 0 0 -0.5 -0.5
  keystone_pivot 0 1 -0.5 0.5
  keystone_pivot 1 0 0.5 -0.5
  keystone_pivot 1 1 0.5 0.5
  printf '</Keystone2Element></KovantaKeystone2File>'
} >"$home/whole.kvnkeystone2"

pick_free_port port
# The main window at the display's top left, a 320 x 180 output window
# right of it, the editor on its Keystone tab.
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
<windows><out use_different_rendersize=\"1\" rendersizeX=\"640\" rendersizeY=\"360\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"180\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"3\" /></misc></windows>
${keystone_tab_settings:-}"
# Its live sign, once a second with the count of frames drawn, to the test.
reply_to_test

# The pointer inside the main window's bottom left corner, away from the
# mapping view, wherever the test before left it.
xdotool mousemove 60 980 || fail "xdotool cannot move the pointer"
start_kvn "$demo/four.kvn"
wait_for_osc "$port"
find_live_editor_windows 320x180 1400x1000
bring_forward "$main_window"
# The editor's part of the main window: the right-hand column (its Output
# tab shows the movie too) starts at 70 % of the width.
main_width=${main_area%%x*}
editor_area="$((main_width * 69 / 100))x${main_area#*x}"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
oscsend 127.0.0.1 "$port" /kvn/master/load_keystonefile s "$home/whole.kvnkeystone2" || fail "oscsend failed"

# read_main / read_output: the window as the display shows it, as raw RGB
# in $home/<name>.rgb with its size in $width $height.
read_area() {
  import -window root -crop "$1" +repage "$home/$2.png" 2>/dev/null || fail "import cannot read the display"
  read -r width height <<<"$(identify -format '%w %h' "$home/$2.png")"
  convert "$home/$2.png" -depth 8 "rgb:$home/$2.rgb" || fail "convert cannot read $2"
}
# The movie's picture in the mapping view: "x1 y1 x2 y2" in the main
# window, into $square (empty when it is not found).
find_square() {
  read_area "$editor_area" main
  square=$(pixels square "$home/main.rgb" "$width" "$height")
}
# output_at <fx> <fy>: "r g b" of the output window there.
output_at() {
  read_area "$output_area" output
  pixels at "$home/output.rgb" "$width" "$height" "$1" "$2"
}
# is_colour "<r g b>" <r> <g> <b>: every channel within 40.
is_colour() {
  local r g b
  read -r r g b <<<"$1"
  [ $((${r:-999} - $2)) -le 40 ] && [ $(($2 - ${r:-999})) -le 40 ] &&
    [ $((${g:-999} - $3)) -le 40 ] && [ $(($3 - ${g:-999})) -le 40 ] &&
    [ $((${b:-999} - $4)) -le 40 ] && [ $(($4 - ${b:-999})) -le 40 ]
}

# The header rows of the side panels, lowest last: "y1 y2" per row of the
# main window's picture (ImGui's header colour over the dialogs' grey).
header_rows() {
  read_area "$editor_area" main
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

output_shows_movie() { is_colour "$(output_at 0.9 0.05)" 40 200 60; }
wait_until 60 output_shows_movie || fail "the output window does not show the movie: $(output_at 0.9 0.05)"
# The picture's place is taken once two reads in a row find it there: a
# loaded machine draws the view's first frames late, and the view follows
# the window's last size.
square_settled() {
  local previous=$square
  find_square
  [ -n "$square" ] && [ "$square" = "$previous" ]
}
square=
wait_until 60 square_settled || fail "the mapping view does not show the movie in one place: $square"
read -r x1 y1 x2 y2 <<<"$square"
first_square=$square
echo "mapping view: the picture at $square"
[ $((x2 - x1)) -gt 40 ] || fail "the picture in the mapping view is too small: $square"
