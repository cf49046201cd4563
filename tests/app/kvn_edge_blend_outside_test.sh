#!/usr/bin/env bash
# Edge blending on the main road: the demo's show with a white movie
# (ffmpeg) in patch 1, played by "/kvn/set i 1" from liblo's oscsend, and
# "/kvn/master/load_keystonefile" of a 2 x 1 grid with an overlap of 10 %:
# two warp elements, a soft edge on each side of the seam and a black
# level over each cell without its strip. The output window, read from the
# X server with ImageMagick's import: across each strip the columns follow
# 255 (1 - t), t 0 at the strip's inner edge, and columns at equal
# fractions across the two strips add up to 255. Then
# "/kvn/track/1/layer/1/Opacity f 0" turns the picture black: the black
# levels lift it to 0.15 * 255 = 38 outside the strips, the strips stay 0.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_edge_blend_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_edge_blend_outside_test.sh <KVN executable> <source folder>}
test_name="edge blending"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

# Per channel, of 255 (the output window scales the picture, the movie is YUV).
tolerance=12

make_demo
ffmpeg -v error -y -f lavfi -i color=white:size=640x360:rate=25 -t 4 -c:v libx264 -pix_fmt yuv420p -g 25 \
  "$demo/white.mp4" || fail "ffmpeg cannot make the movie"

show_with_movie white

# element <type> <name> <x1> <x2> <u at x1> <u at x2>: the base element of
# one mapping element over x1..x2 of the output's width and its whole
# height, placed at (0, 0); its grid pivots column-major.
element() {
  printf '<Keystone2Element fopacity="1" iprecision="2" inumpivots="2" iscale="100" keystone_element_name="%s" construction_mode="0" type="%s">' "$2" "$1"
  printf '<Pivot scale="1" transX="0" transY="0" transZ="0" />'
  keystone_pivot "$5" 0 "$3" 0
  keystone_pivot "$5" 1 "$3" 1
  keystone_pivot "$6" 0 "$4" 0
  keystone_pivot "$6" 1 "$4" 1
  printf '</Keystone2Element>'
}
softedge() {
  printf '<Keystone2ElementSoftedge soft_gamma_bw="1" soft_intensity_noise="0" red_shift="0" green_shift="0" blue_shift="0">'
  element 2 "$@"
  printf '</Keystone2ElementSoftedge>'
}
blacklevel() {
  printf '<Keystone2ElementBlacklevel edge_smooth="0" opacity="0.15" power="1.5" saturation="0.2">'
  element 3 "$@"
  printf '</Keystone2ElementBlacklevel>'
}
{
  printf '<KovantaKeystone2File Version="5014">'
  element 0 "Element 1" 0 0.5 0 1
  element 0 "Element 2" 0.5 1 0 1
  softedge "Softedge 1 Right" 0.45 0.5 0 1
  softedge "Softedge 2 Left" 0.5 0.55 1 0
  blacklevel "Black Level 1" 0 0.45 0 1
  blacklevel "Black Level 2" 0.55 1 0 1
  printf '</KovantaKeystone2File>'
} >"$home/blend.kvnkeystone2"
xmllint --noout "$home/blend.kvnkeystone2" || fail "the keystone file is not well-formed"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/white.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
oscsend 127.0.0.1 "$in_port" /kvn/master/load_keystonefile s "$home/blend.kvnkeystone2" || fail "oscsend failed"

# shows <case> <file>: the window's middle row against the case; what was
# seen goes to $home/report.
#   blended: white outside the strips, 255 (1 - t) across them, pairs adding up;
#   black: 38 outside the strips, 0 in them.
shows() {
  local size
  size=$(identify -format '%w %h' "$2") || return 1
  convert "$2" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 "$(dirname "$0")/kvn_edge_blend_pixels.py" "$1" "$home/window.rgb" $size "$tolerance" >"$home/report"
}

wait_for_shows blended 60 || fail "the strips do not blend the two halves: $(cat "$home/report")"
blended=$(cat "$home/report")
grep -q "LS002\|M016\|M012" "$home/kvn.log" && fail "the keystone file was reported as unreadable"

oscsend 127.0.0.1 "$in_port" /kvn/track/1/layer/1/Opacity f 0 || fail "oscsend failed"
wait_for_shows black 30 || fail "the black levels do not lift black outside the strips: $(cat "$home/report")"
black=$(cat "$home/report")

terminate_and_check 30
echo "edge blending test: blended: $blended"
echo "black: $black"
