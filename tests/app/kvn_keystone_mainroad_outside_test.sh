#!/usr/bin/env bash
# The mapping on the main road: the demo's show with a four-colour movie
# (ffmpeg) in patch 1, played by "/kvn/set i 1" from liblo's oscsend. The
# output window, read from the X server with ImageMagick's import, first
# shows the picture as composed (the editor's 1 x 1 grid), then, after
# "/kvn/master/load_keystonefile" of a file whose one 2 x 2 element covers
# the middle of the output mirrored left to right, each colour at the
# corner its texture coordinates name and black outside. The expected
# colours are ffmpeg's own decoding of the movie turned bottom row first
# (vflip), as a texture reads it. A refused keystone file changes nothing.
# Then the same mapping from the show's own keystone part, with a bitmask
# that hides the right half of the output and multisampling asked: the
# left half as before, the right half black.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_mainroad_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_mainroad_outside_test.sh <KVN executable> <source folder>}
test_name="keystone main road"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
# Under openbox, on a display of the test's own, as on an operator's desktop.
start_display_with_window_manager 1920 1080

# Per channel, of 255: the window against ffmpeg's decoding (the output
# window scales the picture, and the movie is YUV 4:2:0).
tolerance=12
black_max=8

make_demo

make_four_colour_movie 4
# ffmpeg's decoding of its first frame, bottom row first.
ffmpeg -v error -i "$demo/four.mp4" -frames:v 1 -vf "vflip,format=rgb24" -f rawvideo "$home/texture.rgb" ||
  fail "ffmpeg cannot decode the movie"

show_with_movie four

# One 2 x 2 warp element around the middle of the output, mirrored.
write_mirrored_keystone "$home/mirrored.kvnkeystone2"
printf 'not a keystone file' >"$home/words.kvnkeystone2"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/four.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"

# shows <case> <file>: the window's picture at the sample points of the
# case against the texture; what was seen goes to $home/report.
#   composed: each quarter's middle shows its own texture place;
#   mirrored: the element's quarters show the mirrored texture, black outside;
#   masked: the same with the right half black.
shows() {
  local size
  size=$(identify -format '%w %h' "$2") || return 1
  convert "$2" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$1" "$home/texture.rgb" "$home/window.rgb" $size "$tolerance" "$black_max" >"$home/report" <<'PY'
import sys
case, texture, window = sys.argv[1], open(sys.argv[2], "rb").read(), open(sys.argv[3], "rb").read()
width, height, tolerance, black_max = (int(a) for a in sys.argv[4:8])
def texel(u, v):  # texture place, v = 0 the bottom row
    x, y = int(u * 640), int(v * 360)
    return list(texture[(y * 640 + x) * 3:][:3])
def pixel(fx, fy):  # window place, fractions from the top left
    x, y = int(fx * width), int(fy * height)
    return list(window[(y * width + x) * 3:][:3])
if case == "composed":
    # Screen (fx, fy) shows texture (fx, 1 - fy).
    points = [((fx, fy), texel(fx, 1 - fy)) for fx, fy in ((0.25, 0.25), (0.75, 0.25), (0.25, 0.75), (0.75, 0.75))]
else:
    # The element spans 0.25..0.75 both ways, u running right to left.
    points = [((fx, fy), texel(1 - (fx - 0.25) * 2, 1 - (fy - 0.25) * 2))
              for fx, fy in ((0.375, 0.375), (0.625, 0.375), (0.375, 0.625), (0.625, 0.625))]
    points += [((fx, fy), [0, 0, 0]) for fx, fy in ((0.1, 0.1), (0.9, 0.1), (0.1, 0.9), (0.9, 0.9), (0.5, 0.15))]
    if case == "masked":
        # The right half of the output is masked away.
        points = [(p, [0, 0, 0] if p[0] > 0.5 else want) for p, want in points]
ok = True
for (fx, fy), want in points:
    got = pixel(fx, fy)
    limit = black_max if want == [0, 0, 0] else tolerance
    print(f"({fx},{fy}) {got} want {want}", end="; ")
    ok = ok and len(got) == 3 and all(abs(g - w) <= limit for g, w in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

wait_for_shows composed 60 || fail "the window does not show the movie as composed: $(cat "$home/report")"
composed=$(cat "$home/report")

oscsend 127.0.0.1 "$in_port" /kvn/master/load_keystonefile s "$home/words.kvnkeystone2" || fail "oscsend failed"
for _ in $(seq 1 100); do grep -q "M016: Cannot read keystone file" "$home/kvn.log" && break; sleep 0.1; done
grep -q "M016: Cannot read keystone file $home/words.kvnkeystone2" "$home/kvn.log" ||
  fail "a file that is no keystone file was not refused with M016"
wait_for_shows composed 5 || fail "a refused keystone file changed the picture: $(cat "$home/report")"

oscsend 127.0.0.1 "$in_port" /kvn/master/load_keystonefile s "$home/mirrored.kvnkeystone2" || fail "oscsend failed"
wait_for_shows mirrored 30 || fail "the loaded mapping does not show: $(cat "$home/report")"
mirrored=$(cat "$home/report")

terminate_and_check 30

# The show again with the mapping as its keystone part: the element, then a
# 64 x 36 mask whose left half lets the picture through (every byte 255)
# and whose right half is 0, as raw LZF literal runs in Base64.
mask=$(python3 -c '
import base64
width, height = 64, 36
pixels = bytearray()
for y in range(height):
    for x in range(width):
        pixels += bytes([255 if x < width // 2 else 0] * 4)
runs = bytearray()
for i in range(0, len(pixels), 32):
    chunk = pixels[i:i + 32]
    runs += bytes([len(chunk) - 1]) + chunk
print(base64.b64encode(bytes(runs)).decode())')
[ -n "$mask" ] || fail "cannot make the mask"
sed -e "s|</KovantaKeystone2File>|<Bitmask width=\"64\" height=\"36\" data=\"$mask\" /></KovantaKeystone2File>|" \
  "$home/mirrored.kvnkeystone2" >"$show/kvn_saved.kvnkeystone2"
grep -q '<Bitmask width="64"' "$show/kvn_saved.kvnkeystone2" || fail "cannot write the show's keystone part"
rm -f "$demo/four.kvn"
(cd "$show" && zip -q -X "$demo/four.kvn" kvn_saved.kvs kvn_saved.kvnkeystone2) || fail "cannot pack the show"
# Fresh settings (the close check counts this run as the first).
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" \
  -e 's|<Configuration0>|<Configuration0><performance keystone_multisampling_size="4" />|' \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q 'keystone_multisampling_size="4"' "$config" || fail "cannot ask for multisampling"

start_kvn "$demo/four.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display (show with a keystone part)"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
wait_for_shows masked 60 || fail "the show's keystone part does not map and mask the picture: $(cat "$home/report")"
masked=$(cat "$home/report")
grep -q "M016\|M008" "$home/kvn.log" && fail "the show's keystone part was reported as unreadable"

terminate_and_check 30
echo "keystone main road test: composed: $composed"
echo "mapped: $mirrored"
echo "show part, masked: $masked"
