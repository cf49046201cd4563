#!/usr/bin/env bash
# A HAP movie played from outside: the demo's show with a 640 x 360 Hap Q
# movie (ffmpeg-made) in patch 1. After "/kvn/set i 1" (liblo's oscsend to
# 127.0.0.1) the output window, read from the X server with ImageMagick's
# import, shows the movie: each of 24 pictures is within a mean difference
# of 10 levels of some frame of ffmpeg's own decode of the file (so also the
# right way up and in its colours), several different frames are seen, and
# no movie decoder thread ("ffdecoder_") plays it: the HAP kind does.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_hap_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_hap_outside_test.sh <KVN executable> <source folder>}
test_name="HAP movie"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

pictures_wanted=24
max_mean_difference=10
compare_size=64x36

make_demo
ffmpeg -v error -y -f lavfi -i "testsrc=size=640x360:rate=25" -t 4 -c:v hap -format hap_q -chunks 4 \
  "$demo/hapq.mov" || fail "ffmpeg cannot make the HAP movie"
ffprobe -v error -select_streams v:0 -show_entries stream=codec_tag_string -of csv=p=0 "$demo/hapq.mov" |
  grep -q HapY || fail "the movie is no HapY movie"

show=$home/show
mkdir -p "$show"
(cd "$show" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
sed -i 's|movie="demo.mp4"|movie="hapq.mov"|' "$show/kvn_saved.kvs"
grep -q 'movie="hapq.mov"' "$show/kvn_saved.kvs" || fail "the demo's show is not as this test expects"
(cd "$show" && zip -q -X "$demo/hapq.kvn" kvn_saved.kvs) || fail "cannot pack the show"

# ffmpeg's decode of every frame at the comparison size.
ffmpeg -v error -i "$demo/hapq.mov" -vf "scale=$compare_size:flags=area,format=rgb24" -f rawvideo \
  "$home/frames.rgb" || fail "ffmpeg cannot decode the HAP movie"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/hapq.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"

# take_rgb <index>: the window's pixels at the comparison size as raw RGB.
take_rgb() {
  take "window_$1"
  convert "$home/window_$1.png" -filter box -resize "$compare_size!" -depth 8 "rgb:$home/window_$1.rgb" ||
    fail "convert cannot read a picture"
}

# closest <pictures...>: per picture "<frame> <mean difference>" of the
# nearest frame of ffmpeg's decode.
closest() {
  python3 - "$home/frames.rgb" "$compare_size" "$@" <<'PY'
import sys
frames, size = open(sys.argv[1], "rb").read(), sys.argv[2].split("x")
n = int(size[0]) * int(size[1]) * 3
count = len(frames) // n
for name in sys.argv[3:]:
    picture = open(name, "rb").read()
    best = min(
        (sum(abs(a - b) for a, b in zip(picture, frames[f * n:(f + 1) * n])) / n, f) for f in range(count))
    print(best[1], round(best[0], 2))
PY
}

# The window shows anything but black first (opening the movie and the
# first frames take a while on a busy machine).
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  take_rgb 0
  [ "$(identify -format '%[fx:round(255*maxima)]' "$home/window_0.png")" -gt 8 ] && break
  sleep 0.2
done

grep -q "^ffdecoder_" /proc/"$pid"/task/*/comm 2>/dev/null && fail "a movie decoder thread plays the HAP movie"

summary=""
matched=0
for attempt in 1 2 3; do
  pictures=()
  for i in $(seq 1 $pictures_wanted); do
    take_rgb "$i"
    pictures+=("$home/window_$i.rgb")
    sleep 0.1
  done
  mapfile -t matches < <(closest "${pictures[@]}")
  [ ${#matches[@]} -eq $pictures_wanted ] || fail "the pictures cannot be compared"
  summary=""
  matched=0
  frames=()
  for match in "${matches[@]}"; do
    read -r frame difference <<<"$match"
    summary+=" $frame ($difference)"
    frames+=("$frame")
    awk -v d="$difference" -v m="$max_mean_difference" 'BEGIN { exit !(d < m) }' && matched=$((matched + 1))
  done
  echo "attempt $attempt: closest frames (mean difference):$summary"
  [ $matched -eq $pictures_wanted ] && break
done
[ $matched -eq $pictures_wanted ] ||
  fail "$matched of $pictures_wanted pictures are frames of the movie:$summary (mean difference below $max_mean_difference wanted)"
distinct=$(printf '%s\n' "${frames[@]}" | sort -u | wc -l)
[ "$distinct" -ge 3 ] || fail "the picture does not move: frames$summary"
grep -q "^ffdecoder_" /proc/"$pid"/task/*/comm 2>/dev/null && fail "a movie decoder thread plays the HAP movie"

terminate_and_check 30
echo "HAP movie test: $pictures_wanted pictures are frames of the movie:$summary"
