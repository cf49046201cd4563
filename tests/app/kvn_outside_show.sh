# Shared steps of the outside tests that play a made movie in the demo's
# show: the demo made with scripts/demo.sh, a four-colour movie, the show
# with its patch 1 movie replaced, a free OSC port, the display size check.
# Sourced after kvn_outside_run.sh; the test sets $source_dir.

# make_demo: scripts/demo.sh's files in $demo.
make_demo() {
  demo=$home/demo
  bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
    { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
}

# make_four_colour_movie <seconds>: $demo/four.mp4 at the demo's render
# size, four quarters of one colour each (top left red, top right green,
# bottom left blue, bottom right yellow).
make_four_colour_movie() {
  convert \( -size 320x180 xc:"rgb(200,40,40)" xc:"rgb(40,200,60)" +append \) \
    \( -size 320x180 xc:"rgb(30,50,210)" xc:"rgb(230,220,70)" +append \) -append "$home/four.png" ||
    fail "convert cannot make the picture"
  movie_from_picture "$home/four.png" four "$1"
}

# movie_from_picture <picture> <name> <seconds>: $demo/<name>.mp4 showing
# the picture, at 25 frames a second.
movie_from_picture() {
  ffmpeg -v error -y -loop 1 -i "$1" -t "$3" -r 25 -c:v libx264 -pix_fmt yuv420p -g 25 "$demo/$2.mp4" ||
    fail "ffmpeg cannot make the movie"
}

# show_with_movie <name>: the demo's show unpacked in $show with
# $demo/<name>.mp4 in place of its movie, packed as $demo/<name>.kvn.
show_with_movie() {
  show=$home/show
  mkdir -p "$show"
  (cd "$show" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
  sed -i "s|movie=\"demo.mp4\"|movie=\"$1.mp4\"|" "$show/kvn_saved.kvs"
  grep -q "movie=\"$1.mp4\"" "$show/kvn_saved.kvs" || fail "the demo's show is not as this test expects"
  (cd "$show" && zip -q -X "$demo/$1.kvn" kvn_saved.kvs) || fail "cannot pack the show"
}

# pick_free_port <variable>: a free UDP port on 127.0.0.1 in it.
pick_free_port() { pick_free_ports "$1"; }

# require_display <width> <height>: fails on a smaller display (its whole
# screen: xdotool's display geometry is one monitor's when xrandr splits it).
require_display() {
  local screen_width screen_height
  read -r screen_width screen_height <<<"$(xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9]*\)x\([0-9]*\) pixels.*/\1 \2/p')"
  [ "${screen_width:-0}" -ge "$1" ] && [ "${screen_height:-0}" -ge "$2" ] ||
    fail "the display is smaller than the $1 x $2 this test lays its windows out on"
}

# keystone_pivot <u> <v> <x> <y>: a keystone file's grid pivot of texture
# corner (u, v) at (x, y) from its element's place.
keystone_pivot() {
  printf '<Keystone2Pivot u_coord="%s" v_coord="%s"><color r="1" g="1" b="1" a="1" />' "$1" "$2"
  printf '<Pivot scale="1" transX="%s" transY="%s" transZ="0" /></Keystone2Pivot>' "$3" "$4"
}

# write_mirrored_keystone <file>: a keystone file of one 2 x 2 warp element
# "Mirrored" around the middle of the output, turned left to right: the grid
# pivot of texture corner (u, v) sits at (0.5 + (0.25 - u / 2), 0.25 + v / 2),
# so the output's middle half shows the picture mirrored and the rest black.
write_mirrored_keystone() {
  {
    printf '<KovantaKeystone2File Version="5014">'
    printf '<Keystone2Element fopacity="1" iprecision="10" inumpivots="2" iscale="100" keystone_element_name="Mirrored" construction_mode="0" type="0">'
    printf '<Pivot scale="1" transX="0.5" transY="0.5" transZ="0" />'
    # Column-major: (u 0, v 0), (u 0, v 1), (u 1, v 0), (u 1, v 1).
    keystone_pivot 0 0 0.25 -0.25
    keystone_pivot 0 1 0.25 0.25
    keystone_pivot 1 0 -0.25 -0.25
    keystone_pivot 1 1 -0.25 0.25
    printf '</Keystone2Element></KovantaKeystone2File>'
  } >"$1"
}
