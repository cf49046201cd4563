#!/usr/bin/env bash
# Still pictures and a movie's colours played from outside: the demo's show
# with a PNG in place of the movie in patch 1, an H.264 movie of the same
# picture whose stream states BT.709 colours in patch 2, and a 16-bit
# greyscale PNG in patch 3. After "/kvn/set i <patch>" (liblo's oscsend to
# 127.0.0.1) the output window, read from the X server with ImageMagick's
# import, shows each: the middle of each of four quarters within 2 levels of
# an outside decoding of the file (ImageMagick's for the pictures, the
# ffmpeg command's RGB decode for the movie), so also the right way up and
# not mirrored.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_picture_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_picture_outside_test.sh <KVN executable> <source folder>}
test_name="still picture"
. "$(dirname "$0")/kvn_outside_run.sh"

tolerance=2

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }

# The picture at the demo's render size: four quarters of one colour each.
picture=$demo/picture.png
convert \( -size 320x180 xc:"rgb(200,40,40)" xc:"rgb(40,200,60)" +append \) \
  \( -size 320x180 xc:"rgb(30,50,210)" xc:"rgb(230,220,70)" +append \) -append "$picture" ||
  fail "convert cannot make the picture"
# The same picture as a movie whose stream states BT.709 colours (as HD
# movies do). The window must show its samples read as BT.709, as the ffmpeg
# command decodes them; read as BT.601 they are 10 to 25 levels off.
movie=$demo/bt709.mp4
ffmpeg -v error -y -loop 1 -i "$picture" -frames:v 5 -c:v libx264 -pix_fmt yuv420p -colorspace bt709 \
  -color_primaries bt709 -color_trc bt709 -color_range tv "$movie" || fail "ffmpeg cannot make the movie"
# Four quarters of grey, 16 bits a sample.
grey=$demo/grey16.png
convert \( -size 320x180 xc:"gray(20%)" xc:"gray(45%)" +append \) \
  \( -size 320x180 xc:"gray(70%)" xc:"gray(95%)" +append \) -append -depth 16 -type Grayscale "$grey" ||
  fail "convert cannot make the grey picture"

# The demo's show with the picture in place of the movie, and two patches
# more like it for the movie and the grey picture.
show=$home/show
mkdir -p "$show"
(cd "$show" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
python3 - "$show/kvn_saved.kvs" <<'PY' || fail "the demo's show is not as this test expects"
import re, sys
text = open(sys.argv[1]).read()
patch = re.search(r"\s*<KovantaPatch_V2_0.*?</KovantaPatch_V2_0>", text, re.S).group(0)
assert 'movie="demo.mp4"' in patch and 'id="000040"' in patch and 'id="000041"' in patch
patches = [patch.replace('movie="demo.mp4"', 'movie="%s"' % name).replace('"00004', '"0000%d' % (4 + i))
           for i, name in enumerate(("picture.png", "bt709.mp4", "grey16.png"))]
open(sys.argv[1], "w").write(text.replace(patch, "".join(patches)))
PY
rm -f "$demo/picture.kvn"
(cd "$show" && zip -q -X "$demo/picture.kvn" kvn_saved.kvs) || fail "cannot pack the show"

# A free UDP port on 127.0.0.1 for the commands.
pick_free_ports in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/picture.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# The outside decodings, as raw RGB rows of 640 x 360.
convert "$picture" -depth 8 "rgb:$home/picture.rgb" || fail "convert cannot decode the picture"
ffmpeg -v error -i "$movie" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$home/bt709.rgb" ||
  fail "ffmpeg cannot decode the movie"
convert "$grey" -depth 8 "rgb:$home/grey16.rgb" || fail "convert cannot decode the grey picture"

# matches <window picture> <decoding>: the middle of every quarter of the
# window's picture within the tolerance of the decoding's; what was seen
# goes to $home/report.
matches() {
  local size
  size=$(identify -format '%w %h' "$1") || return 1
  convert "$1" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$2" "$home/window.rgb" $size "$tolerance" >"$home/report" <<'PY'
import sys
picture, window = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
width, height, tolerance = int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
ok = True
for px, py in ((160, 90), (480, 90), (160, 270), (480, 270)):
    want = picture[(py * 640 + px) * 3:][:3]
    x, y = px * width // 640, py * height // 360
    got = window[(y * width + x) * 3:][:3]
    print(f"({x},{y}) {list(got)} want {list(want)}", end="; ")
    ok = ok and len(got) == 3 and all(abs(g - w) <= tolerance for g, w in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

reports=""
for played in "1 picture PNG" "2 bt709 BT.709 movie" "3 grey16 16-bit grey PNG"; do
  read -r patch decoding what <<<"$played"
  oscsend 127.0.0.1 "$in_port" /kvn/set i "$patch" || fail "oscsend failed"
  shown=1
  end=$((SECONDS + 30))
  while [ $SECONDS -lt $end ]; do
    take window
    if matches "$home/window.png" "$home/$decoding.rgb"; then shown=0; break; fi
    sleep 0.2
  done
  [ $shown -eq 0 ] || fail "the window does not show the $what after patch $patch was played: $(cat "$home/report")"
  reports="$reports
  $what: $(cat "$home/report")"
done

terminate_and_check 30
echo "still picture test: the pictures and the movie show in the output window:$reports"
