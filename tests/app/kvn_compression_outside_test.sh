#!/usr/bin/env bash
# Frame cache files built in the background by a running KVN. The show's
# patch holds the first of 300 pictures of 1920 x 1080 that ffmpeg draws;
# KVN asks whether the folder is a sequence and how to store it, both
# answered with xdotool ("Compress To Hardware": Return). The Capture tab,
# found in the display's pixels once it shows and opened with a click,
# shows the folder's row; its red button, found in the display's pixels,
# suspends the folder (no chunk file starts after the one being written)
# and a second click lets it go on. So that the first click comes while
# chunks are left whatever the machine's speed, the first run's KVN holds
# the creation of the third chunk's file until the test has clicked (a
# preloaded library, kvn_held_create_preload). The chunk files
# end valid (xxd); a second run builds nothing ("re-build" is not logged)
# and plays the pictures from the files, each read back matching a picture
# as ImageMagick decodes it.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh)
# and the holding library.
set -uo pipefail
usage="usage: kvn_compression_outside_test.sh <KVN executable> <source folder> <holding library>"
kvn=${1:?$usage}
source_dir=${2:?$usage}
holder=${3:?$usage}
[ -f "$holder" ] || { echo "compression: no holding library $holder"; exit 1; }
test_name="compression"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
. "$(dirname "$0")/kvn_best_frames.sh"
pixels="python3 $(dirname "$0")/kvn_compression_pixels.py"

frames=300
chunks=$(((frames + 49) / 50))
rate=25
compare_size=160x90
min_psnr=30
black_max=8

read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry 2>/dev/null)"
[ "${screen_width:-0}" -ge 1920 ] && [ "${screen_height:-0}" -ge 1080 ] ||
  fail "the display is smaller than the 1920 x 1080 this test lays its windows out on"

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
port=$((20000 + $$ % 20000))
mkdir -p "$(dirname "$config")"
sed -e "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"
# The main window at the display's top left, the output window right of it.
sed -i -e 's|</Configuration0>|<windows><mainV7 lastposX="0" lastposY="0" lastsizeX="1400" lastsizeY="1000" /></windows></Configuration0>|' "$config"
# Its live sign, once a second with the count of frames drawn, to the test.
reply_to_test

shots=$home/shots
mkdir -p "$shots"
ffmpeg -v error -f lavfi -i "testsrc2=size=1920x1080:rate=$rate" -frames:v $frames "$shots/shot_%04d.png" ||
  fail "ffmpeg cannot draw the pictures"
[ "$(ls "$shots" | wc -l)" -eq $frames ] || fail "ffmpeg drew $(ls "$shots" | wc -l) pictures, not $frames"
# The pictures as ImageMagick decodes them, at the comparison size; made
# meanwhile, for the second run.
mkdir -p "$home/small"
mogrify -path "$home/small" -filter Box -resize "$compare_size!" -depth 8 -format rgb "$shots"/shot_*.png \
  >"$home/mogrify.log" 2>&1 &
reference_pid=$!
work=$home/show
mkdir -p "$work"
(cd "$work" && unzip -q "$demo/demo.kvn") || fail "the demo show does not unpack"
sed -i "s|movie=\"demo.mp4\"|movie=\"$shots/shot_0001.png\"|" "$work/kvn_saved.kvs"
grep -q "shot_0001.png" "$work/kvn_saved.kvs" || fail "the demo's set names no demo.mp4"
(cd "$work" && zip -q -X "$home/sequence.kvn" kvn_saved.kvs) || fail "the show does not pack"

chunk_files() { find "$shots" -name '__*.kvc' | wc -l; }
part_files() { find "$shots" -name '__*.kvc.part' | wc -l; }
# held_click <x> <y>: a left click at the display's pixel, the pointer resting
# before the press and the button held, so that slow frames on a loaded
# machine see both the press and the release.
held_click() {
  xdotool mousemove --sync "$1" "$2" || fail "xdotool cannot move to $1,$2"
  sleep 0.5
  xdotool mousedown 1 || fail "xdotool cannot press at $1,$2"
  sleep 0.8
  xdotool mouseup 1 || fail "xdotool cannot release at $1,$2"
}
# The row's red button in the upper part of the editor's column: its
# centre on the display into $button_x $button_y.
find_row_button() {
  local box=""
  for _ in $(seq 1 50); do
    read_main_rgb main
    box=$($pixels red_button "$home/main.rgb" "$width" "$height" 0.69 0.5) && break
    sleep 0.2
  done
  [ -n "$box" ] || fail "the Capture tab shows no red row button"
  read -r bx1 by1 bx2 by2 <<<"$box"
  [ $((bx2 - bx1)) -gt 20 ] && [ $((by2 - by1)) -gt 5 ] || fail "the red row button is too small: $box"
  button_x=$((main_x + (bx1 + bx2) / 2))
  button_y=$((main_y + (by1 + by2) / 2))
}

# The third chunk's file waits to be created until $gate exists; $held
# shows that the compression thread waits there.
held_chunk=100
held=$home/held
gate=$home/gate
LD_PRELOAD=$holder KVN_TEST_HOLD_CREATE="/__$held_chunk.kvc.part" KVN_TEST_HOLD_MARK=$held KVN_TEST_HOLD_GATE=$gate \
  start_kvn "$home/sequence.kvn"
wait_for_osc "$port"
find_live_editor_windows
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
question=$(find_window "Image Sequence detected" 30)
[ -n "$question" ] || fail "KVN asked no \"Image Sequence detected\" question"
xdotool windowfocus --sync "$question" key --delay 100 Return || fail "xdotool cannot answer the question"
settings=$(find_window "Compress To Hardware" 30)
[ -n "$settings" ] || fail "KVN showed no \"Compress To Hardware\" dialog"
xdotool windowfocus --sync "$settings" key --delay 100 Return || fail "xdotool cannot answer the dialog"

# The Capture tab, clicked once it shows: the editor's tab bar (across its
# 70 % of the width) then holds six tabs, five of them in the other tabs'
# grey, and the Capture tab is the rightmost.
tab=""
for _ in $(seq 1 100); do
  read_main_rgb main
  tab=$($pixels tabs "$home/main.rgb" "$width" "$height" 0.69) && [ "${tab%% *}" -ge 5 ] && break
  tab=""
  sleep 0.2
done
[ -n "$tab" ] || fail "the editor shows no Capture tab"
read -r _ tab_x tab_y <<<"$tab"
held_click $((main_x + tab_x)) $((main_y + tab_y))
find_row_button
echo "$test_name: the row's button at $button_x,$button_y"

# Suspended while the third chunk is being started: it ends, and no other
# starts.
deadline=$((SECONDS + 300))
until [ -e "$held" ]; do
  [ $SECONDS -lt $deadline ] || fail "the compression thread never reached chunk $held_chunk"
  sleep 0.2
done
[ "$(chunk_files)" -eq $((held_chunk / 50)) ] ||
  fail "$(chunk_files) chunk files before chunk $held_chunk, not $((held_chunk / 50))"
held_click "$button_x" "$button_y"
touch "$gate"
deadline=$((SECONDS + 300))
until [ -n "$(find "$shots" -name "__$held_chunk.kvc")" ] && [ "$(part_files)" -eq 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "the chunk being written did not end"
  sleep 0.2
done
written=$(chunk_files)
[ "$written" -eq $((held_chunk / 50 + 1)) ] ||
  fail "$written chunk files once the folder was suspended, not $((held_chunk / 50 + 1))"
# Nothing to wait for: no chunk may start from now on, while KVN draws
# 100 more frames (its compression thread looks for work every 10 ms).
wait_for_frames 100 120 "KVN stopped drawing while the folder was suspended"
[ "$(part_files)" -eq 0 ] && [ "$(chunk_files)" -eq "$written" ] ||
  fail "a chunk started while the folder was suspended ($written files before, $(chunk_files) after)"
echo "$test_name: suspended with $written of $chunks chunk files"

# Running again: the next chunk starts, and every chunk ends written.
held_click "$button_x" "$button_y"
deadline=$((SECONDS + 30))
while [ "$(part_files)" -eq 0 ] && [ "$(chunk_files)" -eq "$written" ]; do
  [ $SECONDS -lt $deadline ] || fail "no chunk started after the second click"
  sleep 0.2
done
deadline=$((SECONDS + 480))
while [ "$(chunk_files)" -lt $chunks ] || [ "$(part_files)" -gt 0 ]; do
  [ $SECONDS -lt $deadline ] || fail "only $(chunk_files) of $chunks chunk files were written"
  sleep 0.5
done
for first in $(seq 0 50 $((frames - 1))); do
  file=$(find "$shots" -name "__$first.kvc" | head -n 1)
  [ -n "$file" ] && [ -f "$file" ] || fail "no chunk file __$first.kvc"
  [ "$(xxd -l 7 -p "$file")" = "6b6f76616e7461" ] || fail "$file does not start with the cache file magic"
  [ "$(xxd -s 52 -l 4 -p "$file")" = "6b766e36" ] || fail "$file is not tagged kvn6"
  count=$(od -An -t d4 -j 44 -N 4 --endian=little "$file" | tr -d ' ')
  [ "$count" -eq $((frames - first < 50 ? frames - first : 50)) ] || fail "$file counts $count frames"
done
grep -q "corrupt or missing cache, re-build" "$home/kvn.log" || fail "the first run built no chunk"
terminate_and_check 60

# The second run plays the files: nothing is built, no question is asked.
sed -i 's/runcount="1"/runcount="0"/' "$config"
start_kvn "$home/sequence.kvn"
wait_for_osc "$port"
find_live_editor_windows
window=$(find_window "Output Window" 10)
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
deadline=$((SECONDS + 60))
while :; do
  import -window "$window" "$home/first.png" 2>/dev/null || fail "import cannot read the output window"
  [ "$(identify -format '%[fx:round(255*maxima)]' "$home/first.png")" -gt $black_max ] && break
  [ $SECONDS -lt $deadline ] || fail "the output window stays black in the second run"
  sleep 0.2
done
[ -z "$(find_window "Compress To Hardware" 1)" ] || fail "the second run asked how to store the pictures again"
# The pictures play on: a read differs from the first.
output_moved() {
  import -window "$window" "$home/now.png" 2>/dev/null || fail "import cannot read the output window"
  awk -v count="$(compare -metric AE "$home/first.png" "$home/now.png" null: 2>&1 | cut -d' ' -f1)" \
    'BEGIN { exit !(count + 0 > 0) }'
}
wait_until 60 output_moved || fail "the output window stands still in the second run"
pictures=()
for i in 0 1 2 3 4; do
  import -window "$window" "$home/picture_$i.png" 2>/dev/null || fail "import cannot read the output window"
  pictures+=("$home/picture_$i.png")
  sleep 0.3
done
wait "$reference_pid" || { cat "$home/mogrify.log"; fail "mogrify cannot read the pictures"; }
cat "$home/small"/shot_*.rgb >"$home/frames.rgb"
mapfile -t matches < <(best_frames "$home/frames.rgb" 0 "${pictures[@]}")
[ ${#matches[@]} -eq ${#pictures[@]} ] || fail "ffmpeg cannot compare the pictures"
for i in "${!matches[@]}"; do
  read -r frame psnr <<<"${matches[$i]}"
  awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p > m) }' ||
    fail "picture $i matches no picture of the sequence: closest frame $frame at $psnr dB"
  echo "$test_name: picture $i is frame $frame ($psnr dB)"
done
! grep -q "re-build" "$home/kvn.log" || fail "the second run built chunks again"
terminate_and_check 60
echo "$test_name: passed"
