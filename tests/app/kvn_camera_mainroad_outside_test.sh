#!/usr/bin/env bash
# The virtual camera from outside: KVN started on the demo's show with its
# camera not kept internal plays patch 1 (oscsend on 127.0.0.1), and
# `camfeed --frames 2 --out -` read by ffmpeg gives a frame of the movie,
# upright: close to some frame of ffmpeg's own decode, and not to that frame
# upside down. Then patch 2, a still four-colour movie, with a mapping
# loaded over OSC that mirrors it into the middle of the output: with the
# Capture menu's "Record before keystone" ticked (as it starts) the camera
# gives the composed picture, not the mapped one the output window shows;
# unticked through the menu (xdotool), it gives what the window shows.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh) and
# the camfeed executable.
set -uo pipefail
kvn=${1:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
source_dir=${2:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
camfeed=${3:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
test_name="camera main road test"
. "$(dirname "$0")/kvn_outside_run.sh"
block=/dev/shm/{82307015-D903-4C42-8DD9-82E4C4C66A77}
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$home"
  rm -f "$block" "/dev/shm/sem.{82307015-D903-4C42-8DD9-82E4C4C66A77}.mutex"
}
trap cleanup EXIT
fail() {
  echo "camera main road test: $*"
  echo "--- KVN output:"
  cat "$home/kvn.log" 2>/dev/null
  echo "--- camfeed output:"
  cat "$home/camfeed.log" 2>/dev/null
  exit 1
}

# A camera picture is taken as a frame of the movie when its PSNR against
# that frame (RGB, both at the comparison size) is at least this; the same
# picture turned upside down must stay well below it.
min_psnr=20
compare_size=160x90
camera_width=320
camera_height=180

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
port=$((20000 + $$ % 20000))
config=$demo/config/KVN/config/config.xml
sed -i -e "s/port=\"7000\"/port=\"$port\"/" \
  -e 's|<Configuration0>|<Configuration0>\n        <media><virtual open="1" pure_internal="0" /></media>|' "$config"
grep -q 'pure_internal="0"' "$config" || fail "cannot turn the camera on in the demo's settings"
# The camera size both sides read.
mkdir -p "$demo/config/orvanetic"
printf '[media/virtual]\nwidth=%d\nheight=%d\n' $camera_width $camera_height >"$demo/config/orvanetic/KVNBase.conf"

ffmpeg -v error -i "$demo/demo.mp4" -vf "scale=$compare_size:flags=area,format=rgb24" -f rawvideo \
  "$home/frames.rgb" || fail "ffmpeg cannot decode the demo movie"
. "$(dirname "$0")/kvn_best_frames.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

# Patch 2: the four-colour movie, added to the demo's show.
make_four_colour_movie 4
show=$home/show
mkdir -p "$show"
(cd "$show" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
python3 - "$show/kvn_saved.kvs" <<'PY' || fail "the demo's show is not as this test expects"
import re, sys
text = open(sys.argv[1]).read()
patch = re.search(r"\n *<KovantaPatch_V2_0 .*?</KovantaPatch_V2_0>", text, re.S)
if not patch:
    sys.exit(1)
second = patch.group(0).replace('title="Demo"', 'title="Four"').replace('movie="demo.mp4"', 'movie="four.mp4"')
open(sys.argv[1], "w").write(text[:patch.end()] + second + text[patch.end():])
PY
rm -f "$demo/demo.kvn"
(cd "$show" && zip -q -X "$demo/demo.kvn" kvn_saved.kvs) || fail "cannot pack the show"
# One 2 x 2 warp element around the middle of the output, mirrored.
write_mirrored_keystone "$home/mirrored.kvnkeystone2"

export HOME=$home XDG_CONFIG_HOME=$demo/config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
# Both sides use the camera block's usual name.
unset KVN_CAMERA_BLOCK
rm -f "$block"
"$kvn" "$demo/demo.kvn" >"$home/kvn.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q "Started listening osc on port $port" "$home/kvn.log" && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.1
done
grep -q "Started listening osc on port $port" "$home/kvn.log" || fail "KVN did not listen for OSC within 30 s"
[ -e "$block" ] || fail "KVN made no camera block"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"

# take_camera <name>: the last of two camera frames, upright (rows top
# first) and upside down.
take_camera() {
  "$camfeed" --frames 2 --out - 2>"$home/camfeed.log" |
    ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s ${camera_width}x${camera_height} -i - -vf vflip \
      -update 1 "$home/$1.png" || fail "camfeed into ffmpeg failed"
  ffmpeg -v error -y -i "$home/$1.png" -vf vflip "$home/$1_flipped.png" || fail "ffmpeg cannot turn a picture"
}

deadline=$((SECONDS + 60))
summary=""
while :; do
  take_camera camera
  if [ "$(brightest camera)" -gt 8 ]; then
    mapfile -t matches < <(best_frames "$home/frames.rgb" 1 "$home/camera.png" "$home/camera_flipped.png")
    [ ${#matches[@]} -eq 2 ] || fail "ffmpeg cannot compare the pictures"
    read -r frame psnr <<<"${matches[0]}"
    read -r flipped_frame flipped_psnr <<<"${matches[1]}"
    summary="frame $frame ($psnr dB), upside down frame $flipped_frame ($flipped_psnr dB)"
    awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }' && break
  fi
  [ $SECONDS -lt $deadline ] || fail "the camera does not give the movie within 60 s: ${summary:-only black}"
  sleep 0.5
done
awk -v p="$psnr" -v f="$flipped_psnr" 'BEGIN { exit !(p >= f + 3) }' ||
  fail "the camera's picture is not upright: $summary"

# The mapped output against the composed picture.
oscsend 127.0.0.1 "$port" /kvn/set i 2 || fail "oscsend failed"
oscsend 127.0.0.1 "$port" /kvn/master/load_keystonefile s "$home/mirrored.kvnkeystone2" || fail "oscsend failed"
window_of() {
  local found
  for _ in $(seq 1 100); do
    found=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
}
output=$(window_of "Output Window")
[ -n "$output" ] || fail "no output window"
frame=$(window_of " - 64 Bit")
[ -n "$frame" ] || fail "no main window"
# psnr <a> <b>: the PSNR of two pictures, both at the comparison size.
psnr() {
  ffmpeg -v error -i "$home/$1.png" -i "$home/$2.png" -filter_complex \
    "[0:v]scale=$compare_size:flags=area,format=rgb24[a];[1:v]scale=$compare_size:flags=area,format=rgb24[b];[a][b]psnr=stats_file=$home/psnr.txt" \
    -f null - || fail "ffmpeg cannot compare $1 and $2"
  awk '{ for (i = 1; i <= NF; ++i) { split($i, f, ":"); if (f[1] == "psnr_avg") p = f[2] } }
       END { if (p == "inf") p = 99; print p }' "$home/psnr.txt"
}
above() { awk -v p="$1" -v m="$2" 'BEGIN { exit !(p >= m) }'; }
# A picture is taken as the other at this PSNR; composed and mapped are far
# apart (the mapped one is black around its middle half).
same_psnr=25
cp "$home/four.png" "$home/composed.png"
# mapped_in_window: the output window shows the mapping (far from the
# composed picture).
deadline=$((SECONDS + 60))
while :; do
  import -window "$output" "$home/window.png" 2>/dev/null || fail "import cannot read the output window"
  window_psnr=$(psnr window composed)
  [ "$(brightest window)" -gt 100 ] && ! above "$window_psnr" 15 && break
  [ $SECONDS -lt $deadline ] || fail "the output window does not show the mapping within 60 s (against composed: $window_psnr dB)"
  sleep 0.2
done
# camera_shows <picture> <seconds>: until the camera's frame is within
# $same_psnr of the picture; its PSNR in $seen.
camera_shows() {
  local end=$((SECONDS + $2))
  while :; do
    take_camera camera
    seen=$(psnr camera "$1")
    above "$seen" $same_psnr && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
camera_shows composed 30 ||
  fail "with Record before keystone ticked the camera does not give the composed picture ($seen dB)"
before_keystone="composed picture at $seen dB"

# Untick Record before keystone: the Capture menu is the sixth of the menu
# bar, the item its third, the second that the keys reach (End Capturing is
# disabled while nothing is recorded).
eval "$(xdotool getwindowgeometry --shell "$frame")"
# Where the File menu drops down, below its title.
menu_area="200x150+$X+$((Y + 30))"
import -window root -crop "$menu_area" +repage "$home/menu_closed.png" 2>/dev/null || fail "import cannot read the display"
# open_file_menu: clicks the File menu's title until the menu shows (a
# click the busy program has not yet taken is given again).
open_file_menu() {
  local end
  for _ in 1 2 3; do
    xdotool mousemove "$((X + 20))" "$((Y + 12))" click 1
    end=$((SECONDS + 10))
    while [ $SECONDS -lt $end ]; do
      import -window root -crop "$menu_area" +repage "$home/menu.png" 2>/dev/null || fail "import cannot read the display"
      [ "$(compare -metric AE "$home/menu_closed.png" "$home/menu.png" null: 2>&1 | cut -d' ' -f1)" -gt 500 ] && return 0
      sleep 0.1
    done
  done
  fail "the File menu does not open"
}
open_file_menu
xdotool key Right Right Right Right Right Down Down Return
deadline=$((SECONDS + 30))
while :; do
  import -window "$output" "$home/window.png" 2>/dev/null || fail "import cannot read the output window"
  camera_shows window 0 && break
  [ $SECONDS -lt $deadline ] ||
    fail "with Record before keystone unticked the camera does not give the mapped output window ($seen dB)"
done
echo "camera main road test: Record before keystone ticked: $before_keystone; unticked: the output window at $seen dB"

kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of SIGTERM"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "camera main road test: the camera gives the movie upright: $summary"
