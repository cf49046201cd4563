# Shared steps of the Keystone tab's outside tests: the display size check,
# the demo's show with a four-colour movie in patch 1 and the readers of the main and output windows' pixels. Sourced after
# kvn_outside_run.sh and kvn_xdnd_drop.sh; the test sets $source_dir.
pixels="python3 $(dirname "${BASH_SOURCE[0]}")/kvn_keystone_tab_pixels.py"

. "$(dirname "${BASH_SOURCE[0]}")/kvn_outside_show.sh"
require_display 1920 1080

# read_area <geometry> <name>: that part of the display as raw RGB in
# $home/<name>.rgb (and .png) with its size in $width $height.
read_area() {
  import -window root -crop "$1" +repage "$home/$2.png" 2>/dev/null || fail "import cannot read the display"
  read -r width height <<<"$(identify -format '%w %h' "$home/$2.png")"
  convert "$home/$2.png" -depth 8 "rgb:$home/$2.rgb" || fail "convert cannot read $2"
}
# The movie's picture in the mapping view: "x1 y1 x2 y2" in the main
# window, into $square (empty when it is not found).
find_square() {
  read_area "$main_area" main
  square=$($pixels square "$home/main.rgb" "$width" "$height" 2>/dev/null) || square=
}
# output_at <fx> <fy>: "r g b" of the output window there.
output_at() {
  read_area "$output_area" output
  $pixels at "$home/output.rgb" "$width" "$height" "$1" "$2"
}
# is_colour "<r g b>" <r> <g> <b>: every channel within 40.
is_colour() {
  local r g b
  read -r r g b <<<"$1"
  [ $((${r:-999} - $2)) -le 40 ] && [ $(($2 - ${r:-999})) -le 40 ] &&
    [ $((${g:-999} - $3)) -le 40 ] && [ $(($3 - ${g:-999})) -le 40 ] &&
    [ $((${b:-999} - $4)) -le 40 ] && [ $(($4 - ${b:-999})) -le 40 ]
}
# Waits up to 30 s for the output window's top right to show the movie's
# green, then finds the picture in the mapping view into $square and
# x1 y1 x2 y2.
wait_for_movie() {
  for _ in $(seq 1 150); do
    is_colour "$(output_at 0.9 0.05)" 40 200 60 && break
    sleep 0.2
  done
  sleep 1
  for _ in $(seq 1 50); do
    find_square
    [ -n "$square" ] && break
    sleep 0.2
  done
  [ -n "$square" ] || fail "the mapping view does not show the movie"
  is_colour "$(output_at 0.9 0.05)" 40 200 60 || fail "the output window does not show the movie: $(output_at 0.9 0.05)"
  read -r x1 y1 x2 y2 <<<"$square"
  echo "mapping view: the picture at $square"
  [ $((x2 - x1)) -gt 40 ] || fail "the picture in the mapping view is too small: $square"
}

# snap_main <geometry in the main window> <name>: that part as
# $home/<name>.png.
snap_main() {
  read_area "$main_area" main
  convert "$home/main.png" -crop "$1" +repage "$home/$2.png" || fail "convert cannot crop $2"
}
# changed_since <geometry> <name>: true when that part of the main window
# now differs from $home/<name>.png in more than 20 pixels.
changed_since() {
  snap_main "$1" now
  compare -metric AE -fuzz 10% "$home/$2.png" "$home/now.png" null: 2>&1 | awk '{ exit !($1 > 20) }'
}
# wait_changed <geometry> <name>: waits up to 10 s for changed_since.
wait_changed() {
  for _ in $(seq 1 50); do
    changed_since "$1" "$2" && return 0
    sleep 0.2
  done
  return 1
}
# click_held: a press held over a frame or two, which a slow frame cannot
# miss as a press and release between two frames can be.
click_held() {
  xdotool mousedown 1
  sleep 0.3
  xdotool mouseup 1
}

# start_with_whole_element: the four-colour show played in patch 1 on a
# 320 x 180 output window right of the main window (display's top left),
# the editor on its Keystone tab, and a keystone file whose one 2 x 2
# element covers the output in Pivot Mode (its grid pivots at the
# output's corners).
keystone_pivot() {
  printf '<Keystone2Pivot u_coord="%s" v_coord="%s"><color r="1" g="1" b="1" a="1" />' "$1" "$2"
  printf '<Pivot scale="1" transX="%s" transY="%s" transZ="0" /></Keystone2Pivot>' "$3" "$4"
}
start_with_whole_element() {
  make_demo
  make_four_colour_movie 30
  show_with_movie four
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
  write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
<windows><out use_different_rendersize=\"1\" rendersizeX=\"640\" rendersizeY=\"360\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"180\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"3\" /></misc></windows>"
  start_kvn "$demo/four.kvn"
  wait_for_osc "$port"
  find_live_editor_windows
  oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
  oscsend 127.0.0.1 "$port" /kvn/master/load_keystonefile s "$home/whole.kvnkeystone2" || fail "oscsend failed"
}
