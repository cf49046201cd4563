#!/usr/bin/env bash
# The dome correction on the main road: the demo's show with a four-colour
# movie (ffmpeg) in patch 1, played by "/kvn/set i 1" from liblo's oscsend,
# with /windows/domeprojection/ open_on_start set and a mirror warp map (a
# white blend map, a black black-level map) at the render size in the
# settings' domeprojection folder. The output window, read from the X server
# with ImageMagick's import, shows ffmpeg's decoding of the movie mirrored
# left to right (hflip).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_dome_mirror_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_dome_mirror_outside_test.sh <KVN executable> <source folder>}
test_name="dome mirror"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

# Per channel, of 255: the window against ffmpeg's decoding.
tolerance=12
width=640
height=360

make_demo

make_four_colour_movie 4
# What the window must show: ffmpeg's decoding, mirrored.
ffmpeg -v error -i "$demo/four.mp4" -frames:v 1 -vf "hflip,format=rgb24" -f rawvideo "$home/want.rgb" ||
  fail "ffmpeg cannot decode the movie"

show_with_movie four

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" \
  -e "s|<windows>|<windows><domeprojection open_on_start=\"1\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"
grep -q 'open_on_start="1"' "$config" || fail "the demo's settings are not as this test expects"

# The maps, image rows from the top: output pixel (x, r) reads the picture
# at u = 1 - (x + 0.5) / W, v = (r + 0.5) / H (both from the top left);
# a code is (position + 0.5) * 32640 in red-green and blue-alpha.
maps=$XDG_CONFIG_HOME/KVN/domeprojection
mkdir -p "$maps"
python3 - "$width" "$height" "$home" <<'PY' || fail "cannot write the maps"
import sys
w, h, home = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
warp = bytearray()
for r in range(h):
    v = round(((r + 0.5) / h + 0.5) * 32640)
    for x in range(w):
        u = round((1 - (x + 0.5) / w + 0.5) * 32640)
        warp += bytes((u >> 8, u & 255, v >> 8, v & 255))
open(f"{home}/warp.rgba", "wb").write(warp)
PY
convert -size ${width}x${height} -depth 8 "rgba:$home/warp.rgba" "PNG32:$maps/warpmap.png" || fail "no warp map"
convert -size ${width}x${height} xc:white -alpha on "PNG32:$maps/blendmap.png" || fail "no blend map"
convert -size ${width}x${height} xc:black -alpha on "PNG32:$maps/blackadjustmap.png" || fail "no black-level map"

start_kvn "$demo/four.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"

# mirrored <file>: the window at the middles of its quarters against the
# mirrored decoding; what was seen goes to $home/report.
mirrored() {
  local size
  size=$(identify -format '%w %h' "$1") || return 1
  convert "$1" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/want.rgb" "$home/window.rgb" $size "$tolerance" "$width" "$height" >"$home/report" <<'PY'
import sys
want_image, window = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
width, height, tolerance, movie_w, movie_h = (int(a) for a in sys.argv[3:8])
ok = True
for fx, fy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75)):
    x, y = int(fx * width), int(fy * height)
    got = list(window[(y * width + x) * 3:][:3])
    mx, my = int(fx * movie_w), int(fy * movie_h)
    want = list(want_image[(my * movie_w + mx) * 3:][:3])
    print(f"({fx},{fy}) {got} want {want}", end="; ")
    ok = ok and len(got) == 3 and all(abs(g - w) <= tolerance for g, w in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

end=$((SECONDS + 60))
seen=0
while [ $SECONDS -lt $end ]; do
  take window
  if mirrored "$home/window.png"; then seen=1; break; fi
  sleep 0.2
done
[ "$seen" = 1 ] || fail "the window does not show the movie mirrored: $(cat "$home/report")"
mirror_report=$(cat "$home/report")

terminate_and_check 30
echo "$test_name: passed ($mirror_report)"
