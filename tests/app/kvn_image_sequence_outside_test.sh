#!/usr/bin/env bash
# A numbered picture sequence played by a running KVN. The show's patch
# holds the first of 50 pictures that ffmpeg draws (a moving test picture
# with a running counter, 25 a second); KVN asks once whether the folder is
# a sequence, the question is answered Yes with xdotool, patch 1 is played
# with liblo's oscsend and the output window is read from the X server
# (ImageMagick's import): every picture read is identified among the files
# and the frames advance at 25 a second (within 3 frames over 2 s, plus
# the frames that pass while the X server is read: on a loaded machine a
# read can take a good part of a second, and its picture is from some time
# within it).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_image_sequence_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_image_sequence_outside_test.sh <KVN executable> <source folder>}
test_name="image sequence"
. "$(dirname "$0")/kvn_outside_run.sh"

# A read-back is taken as a picture of the sequence when its PSNR against
# that picture (both at the comparison size) is at least this.
min_psnr=22
black_max=8
compare_size=160x90
frames=50
rate=25
tolerance=3

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
port=$((20000 + $$ % 20000))
mkdir -p "$(dirname "$config")"
sed -e "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"

# The pictures, and the show whose patch plays the first of them.
shots=$home/shots
mkdir -p "$shots"
ffmpeg -v error -f lavfi -i "testsrc2=size=320x180:rate=$rate:duration=2" "$shots/shot_%04d.png" ||
  fail "ffmpeg cannot draw the pictures"
[ "$(ls "$shots" | wc -l)" -eq $frames ] || fail "ffmpeg drew $(ls "$shots" | wc -l) pictures, not $frames"
ffmpeg -v error -i "$shots/shot_%04d.png" -vf "scale=$compare_size:flags=area,format=rgb24" -f rawvideo \
  "$home/frames.rgb" || fail "ffmpeg cannot read the pictures"
work=$home/show
mkdir -p "$work"
(cd "$work" && unzip -q "$demo/demo.kvn") || fail "the demo show does not unpack"
sed -i "s|movie=\"demo.mp4\"|movie=\"$shots/shot_0001.png\"|" "$work/kvn_saved.kvs"
grep -q "shot_0001.png" "$work/kvn_saved.kvs" || fail "the demo's set names no demo.mp4"
(cd "$work" && zip -q -X "$home/sequence.kvn" kvn_saved.kvs) || fail "the show does not pack"

. "$(dirname "$0")/kvn_best_frames.sh"

start_kvn "$home/sequence.kvn"
wait_for_osc "$port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"

# The question comes when the patch opens the picture: Yes.
question=$(find_window "Image Sequence detected" 30)
[ -n "$question" ] || fail "KVN asked no \"Image Sequence detected\" question"
xdotool windowfocus --sync "$question" key --delay 100 Return || fail "xdotool cannot answer the question"
# Then how its frames are stored: "Import" packs them into cache files in
# the background while they play from memory.
settings=$(find_window "Compress To Hardware" 30)
[ -n "$settings" ] || fail "KVN showed no \"Compress To Hardware\" dialog"
xdotool windowfocus --sync "$settings" key --delay 100 Return || fail "xdotool cannot answer the dialog"

# take_timed <name>: the window's pixels, the time halfway through the read and
# half the time the read took.
take_timed() {
  local before after
  before=$(date +%s.%N)
  take "$1"
  after=$(date +%s.%N)
  awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f %.3f\n", (a + b) / 2, (b - a) / 2 }'
}

deadline=$((SECONDS + 60))
while :; do
  take_timed first >/dev/null
  [ "$(brightest first)" -gt $black_max ] && break
  [ $SECONDS -lt $deadline ] || fail "the output window stays black after patch 1 was played"
  sleep 0.2
done
# Once the first pass has decoded every picture, the frames run at their
# rate: the window is read until it has shown a picture of the sequence's
# second half and then one of its first half again (it went round once),
# then pictures over 2 s, each against the first.
went_round() {
  local frame psnr
  take_timed round >/dev/null
  read -r frame psnr <<<"$(best_frames "$home/frames.rgb" 0 "$home/round.png")"
  [ -n "$frame" ] && awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }' || return 1
  seen_round+=" $frame"
  if [ "$frame" -ge $((frames / 2)) ]; then
    late=1
    return 1
  fi
  [ -n "$late" ]
}
late= seen_round=
wait_until 60 went_round || fail "the sequence did not go round once within 60 s: frames$seen_round"
pictures=()
times=()
spreads=()
end=$(awk -v t="$(date +%s.%N)" 'BEGIN { printf "%.3f\n", t + 2 }')
while :; do
  i=${#pictures[@]}
  read -r mid spread <<<"$(take_timed "picture_$i")"
  times+=("$mid")
  spreads+=("$spread")
  pictures+=("$home/picture_$i.png")
  awk -v t="$(date +%s.%N)" -v e="$end" 'BEGIN { exit !(t >= e) }' && break
  sleep 0.15
done
mapfile -t matches < <(best_frames "$home/frames.rgb" 0 "${pictures[@]}")
[ ${#matches[@]} -eq ${#pictures[@]} ] || fail "ffmpeg cannot compare the pictures"
summary=""
read -r first_frame _ <<<"${matches[0]}"
for i in "${!matches[@]}"; do
  read -r frame psnr <<<"${matches[$i]}"
  summary+=" $frame ($psnr dB)"
  awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }' ||
    fail "picture $i is no picture of the sequence: closest$summary"
  off=$(awk -v f0="$first_frame" -v f="$frame" -v t0="${times[0]}" -v t="${times[$i]}" -v r=$rate -v n=$frames '
    BEGIN { want = (f0 + (t - t0) * r) % n; d = f - want; d -= n * int(d / n); if (d > n / 2) d -= n; if (d < -n / 2) d += n;
            printf "%d\n", (d < 0 ? -d : d) + 0.5 }')
  allowed=$(awk -v t=$tolerance -v a="${spreads[0]}" -v b="${spreads[$i]}" -v r=$rate \
    'BEGIN { x = t + (a + b) * r; printf "%d\n", (x == int(x)) ? x : int(x) + 1 }')
  [ "$off" -le "$allowed" ] ||
    fail "picture $i is $off frames from where 25 a second puts it (allowed $allowed): frames$summary"
done
echo "$test_name: ${#pictures[@]} pictures over 2 s at ${times[*]}, frames$summary"
[ -z "$(find_window "Image Sequence detected" 1)" ] || fail "the question was asked again"

# The imported sequence is packed meanwhile into its one chunk file, which
# starts with the cache file's magic.
deadline=$((SECONDS + 90))
chunk=""
while [ -z "$chunk" ]; do
  chunk=$(find "$home" "$demo" -name '__0.kvc' 2>/dev/null | head -1)
  [ -n "$chunk" ] || [ $SECONDS -lt $deadline ] || fail "no frame cache file __0.kvc was written"
  [ -n "$chunk" ] || sleep 0.5
done
magic=$(xxd -l 7 -p "$chunk")
[ "$magic" = "6b6f76616e7461" ] || fail "$chunk does not start with the cache file magic: $magic"

terminate_and_check 30
grep -q 'internal_externalcodec="read_as_img_sequence"' "$config" ||
  fail "the folder's answer is not kept in config.xml"
echo "$test_name: passed"
