#!/usr/bin/env bash
# A 3D element in the show's keystone part: a flat 2 x 2 quad (an OBJ file
# with texture coordinates) seen by the element's video projector at its
# first place, its one content slot the master output, while a movie of one
# colour (ffmpeg) plays in patch 1 ("/kvn/set i 1" from liblo's oscsend).
# The output window, read from the X server with ImageMagick's import,
# shows the movie's colour where the projector sees the quad and black
# around it, where it sees nothing.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_3d_output_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_3d_output_outside_test.sh <KVN executable> <source folder>}
test_name="keystone 3D output"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

# Per channel, of 255: the window against the movie's colour (YUV 4:2:0).
tolerance=14
black_max=8
colour="200 120 40"

make_demo
convert -size 640x360 xc:"rgb(${colour// /,})" "$home/plain.png" || fail "convert cannot make the picture"
movie_from_picture "$home/plain.png" plain 4
show_with_movie plain

printf 'v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3\nf 1/1 3/3 4/4\n' \
  >"$home/quad.obj"
# The element over the whole output: its warp grid's corners at the
# output's corners.
{
  printf '<KovantaKeystone2File Version="5014">'
  printf '<Keystone2Element3D render_res_x="320" render_res_y="180" current_projector_mode="6009"'
  printf ' output_modelviewprojectionmatrix="0" keystone3D_element_preview_texture="6019"'
  printf ' show_projector_with_target="1" show_texture_projection_shape="1">'
  printf '<Keystone2Element fopacity="1" iprecision="10" inumpivots="2" iscale="100" keystone_element_name="Quad" construction_mode="0" type="0">'
  printf '<Pivot scale="1" transX="0.5" transY="0.5" transZ="0" />'
  keystone_pivot 0 0 -0.5 -0.5
  keystone_pivot 0 1 -0.5 0.5
  keystone_pivot 1 0 0.5 -0.5
  keystone_pivot 1 1 0.5 0.5
  printf '</Keystone2Element>'
  printf '<FilebasedObjectWithHandle3D><SelectableGroupMemberOBJObject3D><OBJObject3D filename="%s" />' "$home/quad.obj"
  printf '</SelectableGroupMemberOBJObject3D></FilebasedObjectWithHandle3D>'
  printf '<facet_content><facet_content_slot slot_index="0" slot_render_track_layer="0" slot_track_index="0"'
  printf ' slot_layer_index="0" /></facet_content>'
  printf '</Keystone2Element3D></KovantaKeystone2File>'
} >"$show/kvn_saved.kvnkeystone2"
rm -f "$demo/plain.kvn"
(cd "$show" && zip -q -X "$demo/plain.kvn" kvn_saved.kvs kvn_saved.kvnkeystone2) || fail "cannot pack the show"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/plain.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"

# shows: the window's middle in the movie's colour, its sides black; what
# was seen goes to $home/report.
shows() {
  local size
  size=$(identify -format '%w %h' "$home/window.png") || return 1
  convert "$home/window.png" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/window.rgb" $size "$tolerance" "$black_max" $colour >"$home/report" <<'PY'
import sys
window = open(sys.argv[1], "rb").read()
width, height, tolerance, black_max = (int(a) for a in sys.argv[2:6])
movie = [int(a) for a in sys.argv[6:9]]
def pixel(fx, fy):  # window place, fractions from the top left
    x, y = int(fx * width), int(fy * height)
    return list(window[(y * width + x) * 3:][:3])
# The projector looks at (0.5, 0.5, 5) from (0.5, 1, 10): the quad lies
# left of the middle, about x 0.34..0.55 and y 0.31..0.68 of the window.
points = [((0.44, 0.5), movie), ((0.38, 0.4), movie), ((0.5, 0.62), movie),
          ((0.05, 0.5), [0, 0, 0]), ((0.95, 0.5), [0, 0, 0]), ((0.45, 0.1), [0, 0, 0]), ((0.45, 0.9), [0, 0, 0])]
ok = True
for (fx, fy), want in points:
    got = pixel(fx, fy)
    limit = black_max if want == [0, 0, 0] else tolerance
    print(f"({fx},{fy}) {got} want {want}", end="; ")
    ok = ok and len(got) == 3 and all(abs(g - w) <= limit for g, w in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

end=$((SECONDS + 60))
seen=1
while [ $SECONDS -lt $end ]; do
  take window
  shows && { seen=0; break; }
  sleep 0.2
done
[ $seen -eq 0 ] || fail "the window does not show the quad in the movie's colour on black: $(cat "$home/report")"
report=$(cat "$home/report")
grep -q "LS002\|M016\|M008" "$home/kvn.log" && fail "the show's keystone part was reported: $(grep "LS002\|M016\|M008" "$home/kvn.log")"

terminate_and_check 30
echo "keystone 3D output test: $report"
