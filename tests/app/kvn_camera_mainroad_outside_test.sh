#!/usr/bin/env bash
# The virtual camera from outside: KVN started on the demo's show with its
# camera not kept internal plays patch 1 (oscsend on 127.0.0.1), and
# `camfeed --frames 2 --out -` read by ffmpeg gives a frame of the movie,
# upright: close to some frame of ffmpeg's own decode, and not to that frame
# upside down.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh) and
# the camfeed executable.
set -uo pipefail
kvn=${1:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
source_dir=${2:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
camfeed=${3:?usage: kvn_camera_mainroad_outside_test.sh <KVN> <source folder> <camfeed>}
home=$(mktemp -d)
pid=""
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

# take <name>: the last of two camera frames, upright (rows top first) and
# upside down.
take() {
  "$camfeed" --frames 2 --out - 2>"$home/camfeed.log" |
    ffmpeg -v error -y -f rawvideo -pix_fmt bgra -s ${camera_width}x${camera_height} -i - -vf vflip \
      -update 1 "$home/$1.png" || fail "camfeed into ffmpeg failed"
  ffmpeg -v error -y -i "$home/$1.png" -vf vflip "$home/$1_flipped.png" || fail "ffmpeg cannot turn a picture"
}
brightest() { identify -format '%[fx:round(255*maxima)]' "$home/$1.png" || fail "identify cannot read a picture"; }

deadline=$((SECONDS + 60))
summary=""
while :; do
  take camera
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

kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of SIGTERM"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "camera main road test: the camera gives the movie upright: $summary"
