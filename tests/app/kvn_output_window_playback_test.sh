#!/usr/bin/env bash
# The output window of a running KVN shows the movie a patch plays. KVN is
# started as scripts/demo.sh starts it (the demo's movie, show and
# settings, in a throw-away home), patch 1 is played with liblo's oscsend,
# and the window's pixels are read from the X server (ImageMagick's
# import): each picture is close to some frame of ffmpeg's decode of the
# movie scaled to the window, several different frames are seen, and the
# window goes black once the layer's opacity is set to 0.
# With --window-manager, KVN runs on a display of the test's own managed
# by openbox, as on an operator's desktop; without, on the test display
# with no window manager.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh)
# and optionally --window-manager.
set -uo pipefail
usage="usage: kvn_output_window_playback_test.sh <KVN executable> <source folder> [--window-manager]"
kvn=${1:?$usage}
source_dir=${2:?$usage}
test_name="output window playback test"
. "$(dirname "$0")/kvn_outside_run.sh"
case ${3:-} in
  --window-manager) start_display_with_window_manager 1920 1080 ;;
  "") ;;
  *) echo "$usage"; exit 2 ;;
esac

# A picture is taken as a frame of the movie when its PSNR against that
# frame (RGB, both at the comparison size) is at least this. The window's
# pictures measure about 26.5 dB against their frames; neighbouring frames
# of the movie are about 18.5 dB apart; a black window is about 3.5 dB from
# any frame, and one tinted dark red about 4.6 dB.
min_psnr=22
# Black: no channel of any pixel above this (of 255).
black_max=8
compare_size=160x90
pictures_wanted=5

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
# A port of the test's own, so that nothing else listening on the demo's is
# disturbed.
port=$((20000 + $$ % 20000))
sed -i "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml"
grep -q "port=\"$port\"" "$demo/config/KVN/config/config.xml" || fail "the demo's settings name no port 7000"

# ffmpeg's decode of the movie at the comparison size, every frame.
ffmpeg -v error -i "$demo/demo.mp4" -vf "scale=$compare_size:flags=area,format=rgb24" -f rawvideo \
  "$home/frames.rgb" || fail "ffmpeg cannot decode the demo movie"

. "$(dirname "$0")/kvn_best_frames.sh"

export HOME=$home XDG_CONFIG_HOME=$demo/config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
"$kvn" "$demo/demo.kvn" >"$home/kvn.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q "Started listening osc on port $port" "$home/kvn.log" && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.1
done
grep -q "Started listening osc on port $port" "$home/kvn.log" || fail "KVN did not listen for OSC within 30 s"

window=""
for _ in $(seq 1 50); do
  window=$(xdotool search --all --onlyvisible --pid "$pid" --name "Output Window" 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no output window on the display"

oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
played=$SECONDS

# Waits for the window to show anything, then takes pictures in batches a
# few tenths of a second apart until every picture of a batch is a frame of
# the movie (at most 60 s in all: on a busy machine opening the movie and
# reading the display take a while).
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  take "first"
  [ "$(brightest first)" -gt $black_max ] && break
  sleep 0.2
done
echo "$((SECONDS - played)) s after playing patch 1, the window shows a picture"
frames=()
summary=""
while :; do
  pictures=()
  for i in $(seq 1 $pictures_wanted); do
    take "picture_$i"
    pictures+=("$home/picture_$i.png")
    sleep 0.3
  done
  mapfile -t matches < <(best_frames "$home/frames.rgb" 1 "${pictures[@]}")
  [ ${#matches[@]} -eq $pictures_wanted ] || fail "ffmpeg cannot compare the pictures"
  frames=()
  summary=""
  for match in "${matches[@]}"; do
    read -r frame psnr <<<"$match"
    summary+=" $frame ($psnr dB)"
    awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }' && frames+=("$frame")
  done
  echo "$((SECONDS - played)) s after playing patch 1, closest frames:$summary"
  [ ${#frames[@]} -eq $pictures_wanted ] && break
  [ $SECONDS -lt $deadline ] ||
    fail "the output window does not show the movie: closest frames of the last pictures:$summary (at least $min_psnr dB wanted)"
done
seen=$((SECONDS - played))
distinct=$(printf '%s\n' "${frames[@]}" | sort -u | wc -l)
[ "$distinct" -ge 3 ] || fail "the picture does not move: frames$summary"

oscsend 127.0.0.1 "$port" /kvn/track/1/layer/1/Opacity f 0 || fail "oscsend failed"
level=""
for _ in $(seq 1 40); do
  take "faded"
  level=$(brightest faded)
  [ "$level" -le $black_max ] && break
  sleep 0.25
done
[ "$level" -le $black_max ] || fail "the window is not black 10 s after the opacity went to 0 (brightest channel $level)"

kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of SIGTERM"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "output window playback test: frames$summary of the movie seen ${seen} s after patch 1 was played, black after the opacity went to 0"
