#!/usr/bin/env bash
# A paused movie shows the frame its clip says, from outside. Movies made by
# ffmpeg (2 s, 25 frames a second) carry their frame number (their time in
# frames) as eight black or white stripes in their upper half and their own
# number in the lower half: H.264 with B-frames, HEVC, VP9, ProRes, MJPEG,
# and an H.264 file of variable frame rate whose frames last 40 and 120 ms
# (numbers 0, 1, 4, 5, 8, ...). KVN plays the demo's show with the first
# movie; each movie in turn is loaded into the clip over OSC (liblo's
# oscsend to 127.0.0.1), the clip is held (speed 0) and moved to positions,
# and the output window, read from the X server with ImageMagick's import,
# must settle on the picture whose time span holds the clip's frame
# (round(50 x position)): forwards, one frame back, and for the variable
# rate file targets between its frames. Then (H.264, VP9, MJPEG and the
# variable rate) the clip plays slowly (speed
# 0.01, 4 s a frame: the first picture after the wrap shows for half a
# frame, and it must be read on a loaded machine) over the end of the
# movie: the pictures seen around the loop's wrap follow one another
# without a gap.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_movie_frames_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_movie_frames_outside_test.sh <KVN executable> <source folder>}
test_name="movie frames"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

frames=50
clip=/kvn/track/1/layer/1/clip

make_demo
# movie <index> <file> <ffmpeg output options...>: a frame-numbered movie.
# Stripe i (from the left) of the upper half is white when bit 7 - i of the
# frame number is set; the lower half shows the movie's index the same way.
movie() {
  local index=$1 file=$2
  shift 2
  local bit="mod(floor(if(lt(Y,H/2),round(T*25),$index)/pow(2,7-floor(X*8/W))),2)"
  ffmpeg -v error -y -f lavfi -i "color=black:size=320x180:rate=25:duration=2,format=yuv420p" \
    -vf "geq=lum='255*$bit':cb=128:cr=128${vf_tail:-}" "$@" "$demo/$file" || fail "ffmpeg cannot make $file"
}
movie 1 h264.mp4 -c:v libx264 -bf 2 -g 12 -pix_fmt yuv420p
movie 2 hevc.mp4 -c:v libx265 -x265-params log-level=error -g 12 -pix_fmt yuv420p -tag:v hvc1
movie 3 vp9.webm -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -g 12 -pix_fmt yuv420p
movie 4 prores.mov -c:v prores_ks -profile:v 0
movie 5 mjpeg.avi -c:v mjpeg -q:v 3 -pix_fmt yuvj420p
vf_tail=",select='lt(mod(n,4),2)'" movie 6 vfr.mp4 -fps_mode vfr -c:v libx264 -bf 0 -g 12 -pix_fmt yuv420p
show_with_movie h264

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/h264.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
send /kvn/set i 1

# read_window: "<movie> <frame>" as the window shows them, "- -" when a
# stripe is neither black nor white (no movie, or between two pictures).
read_window() {
  local levels
  levels=$(import -window "$window" png:- 2>/dev/null |
    convert - -colorspace gray -filter box -resize '8x2!' -depth 8 gray:- | od -An -v -tu1) ||
    fail "the window cannot be read"
  read -r -a levels <<<"$levels"
  [ ${#levels[@]} -eq 16 ] || { echo "- -"; return; }
  local values=(0 0) i
  for i in $(seq 0 15); do
    if [ "${levels[$i]}" -gt 170 ]; then
      values[$((i / 8))]=$((values[i / 8] * 2 + 1))
    elif [ "${levels[$i]}" -lt 85 ]; then
      values[$((i / 8))]=$((values[i / 8] * 2))
    else
      echo "- -"
      return
    fi
  done
  echo "${values[1]} ${values[0]}"
}

# settle <movie> <frame> <what>: the window shows that frame of that movie
# in 4 reads in a row (more than half a second) within 30 s.
settle() {
  local wanted="$1 $2" seen="" same=0 deadline=$((SECONDS + 30)) last=""
  while [ $SECONDS -lt $deadline ]; do
    seen=$(read_window)
    if [ "$seen" = "$wanted" ]; then same=$((same + 1)); else same=0; fi
    [ "$seen" != "$last" ] && { history+=" [$seen]"; last=$seen; }
    if [ $same -ge 4 ]; then return 0; fi
    sleep 0.15
  done
  fail "$3: the window shows movie and frame \"$seen\", not \"$wanted\"; seen:$history"
}

# held_at <movie> <position> <frame>: the held clip moved to position
# shows that frame.
held_at() {
  history=""
  send $clip/Position f "$2"
  settle "$1" "$3" "movie $1 held at position $2"
}

# shows_movie <movie>: waits (at most 30 s) until the window shows any frame
# of that movie: the clip holds its new media, and the settings sent next
# apply to it.
shows_movie() {
  local deadline=$((SECONDS + 30)) seen=""
  while [ $SECONDS -lt $deadline ]; do
    seen=$(read_window)
    [ "${seen%% *}" = "$1" ] && return 0
    sleep 0.1
  done
  fail "the window does not show movie $1 within 30 s of loading it (it shows \"$seen\")"
}

# numbers <movie>: the frame numbers the movie has, in order.
numbers() {
  local n
  for n in $(seq 0 $((frames - 1))); do
    if [ "$1" -ne 6 ] || [ $((n % 4)) -lt 2 ]; then echo "$n"; fi
  done
}

# wraps_in_order <movie>: played slowly from frame 48 over the end, the
# window shows the movie's frames from 48 on, then 0 and 1, none left out.
wraps_in_order() {
  local list=($(numbers "$1")) seen last="" order=() deadline=$((SECONDS + 90)) wrapped=0
  send $clip/Position f 0.96
  settle "$1" 48 "movie $1 before playing over the loop's end"
  send $clip/Speed f 0.501
  while [ $SECONDS -lt $deadline ]; do
    seen=$(read_window)
    read -r movie_seen frame_seen <<<"$seen"
    if [ "$movie_seen" = "$1" ] && [ "$frame_seen" != "$last" ]; then
      order+=("$frame_seen")
      last=$frame_seen
      [ "$frame_seen" -lt 48 ] && wrapped=1
      [ $wrapped -eq 1 ] && [ "$frame_seen" -ge "${list[1]}" ] && [ "$frame_seen" -lt 48 ] && break
    fi
    sleep 0.1
  done
  send $clip/Speed f 0.5
  # The frames seen, each the one after the one before in the movie's list.
  local i position=-1
  for i in "${!list[@]}"; do [ "${list[$i]}" = "${order[0]:-}" ] && position=$i; done
  [ $position -ge 0 ] || fail "movie $1 over the loop's end: frames seen ${order[*]:-none}"
  for seen in "${order[@]}"; do
    [ "$seen" = "${list[$position]}" ] ||
      fail "movie $1 over the loop's end: frames seen ${order[*]}, frame ${list[$position]} left out"
    position=$(((position + 1) % ${#list[@]}))
  done
  [ $wrapped -eq 1 ] || fail "movie $1 did not play over the loop's end within 90 s: frames seen ${order[*]}"
  echo "movie $1 over the loop's end: frames ${order[*]}"
}

files=(- h264.mp4 hevc.mp4 vp9.webm prores.mov mjpeg.avi vfr.mp4)
for index in 1 2 3 4 5 6; do
  [ "$index" -gt 1 ] && send $clip s "$demo/${files[$index]}"
  shows_movie "$index"
  send $clip/Speed f 0.5
  if [ "$index" -eq 6 ]; then
    # Targets between the frames of the variable rate show the frame before.
    held_at 6 0 0
    held_at 6 0.06 1
    held_at 6 0.1 5
    held_at 6 0.54 25
    held_at 6 0.5 25
    held_at 6 0.46 21
    held_at 6 0.98 49
  else
    held_at "$index" 0 0
    held_at "$index" 0.1 5
    held_at "$index" 0.5 25
    held_at "$index" 0.48 24
    held_at "$index" 0.98 49
  fi
  echo "movie $index (${files[$index]}): frames 0, 5, 25, one back and the last shown where held"
  # Over the loop's end: the codecs whose first picture went missing there,
  # and the variable rate.
  case $index in 1 | 3 | 5 | 6) wraps_in_order "$index" ;; esac
done

terminate_and_check 30
echo "movie frames test: every movie showed the frame of its clip's position and played over its end in order"
