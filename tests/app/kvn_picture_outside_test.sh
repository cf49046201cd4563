#!/usr/bin/env bash
# A still picture played from outside: the demo's show with a PNG in place
# of the movie in patch 1. After "/kvn/set i 1" (liblo's oscsend to
# 127.0.0.1) the output window, read from the X server with ImageMagick's
# import, shows the picture: the middle of each of its four coloured
# quarters within 2 levels of ImageMagick's own decoding of the file (so
# also the right way up and not mirrored).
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

# The demo's show with the picture in place of the movie.
show=$home/show
mkdir -p "$show"
(cd "$show" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
sed -i 's|movie="demo.mp4"|movie="picture.png"|' "$show/kvn_saved.kvs"
grep -q 'movie="picture.png"' "$show/kvn_saved.kvs" || fail "the demo's show is not as this test expects"
rm -f "$demo/picture.kvn"
(cd "$show" && zip -q -X "$demo/picture.kvn" kvn_saved.kvs) || fail "cannot pack the show"

# A free UDP port on 127.0.0.1 for the commands.
in_port=$(python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
[ -n "$in_port" ] || fail "no free port"
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/picture.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"

# ImageMagick's decoding of the picture, as raw RGB rows.
convert "$picture" -depth 8 "rgb:$home/picture.rgb" || fail "convert cannot decode the picture"

# matches <file>: the middle of every quarter of the window's picture within
# the tolerance of the picture's own; what was seen goes to $home/report.
matches() {
  local size
  size=$(identify -format '%w %h' "$1") || return 1
  convert "$1" -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/picture.rgb" "$home/window.rgb" $size "$tolerance" >"$home/report" <<'PY'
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

shown=1
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  import -window "$window" "$home/window.png" 2>/dev/null || fail "import cannot read window $window"
  if matches "$home/window.png"; then shown=0; break; fi
  sleep 0.2
done
[ $shown -eq 0 ] || fail "the window does not show the picture after patch 1 was played: $(cat "$home/report")"

terminate_and_check 30
echo "still picture test: the PNG shows in the output window: $(cat "$home/report")"
