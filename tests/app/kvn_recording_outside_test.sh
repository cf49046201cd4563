#!/usr/bin/env bash
# Recording from outside, under openbox on a display of the test's own: KVN
# on the demo's show with a still four-colour movie, its camera not kept
# internal (camera size 160 x 90, 25 frames a second). Ctrl+Shift+A, a
# file name without extension typed into "Avi file to write to", "Video
# Compression" confirmed with Return; a few seconds later Ctrl+Shift+B.
# ffprobe reads the file with ".avi" appended: the camera's size, the
# frame rate setting, a frame count that fits the time recorded; a recorded
# frame is the output window's picture scaled to that size (PSNR).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_recording_outside_test.sh <KVN> <source folder>}
source_dir=${2:?usage: kvn_recording_outside_test.sh <KVN> <source folder>}
test_name="recording test"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
camera_width=160
camera_height=90
rate=25
min_psnr=25
block_name=kvn_recording_test_$$
export KVN_CAMERA_BLOCK=$block_name
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -f /dev/shm/$block_name /dev/shm/sem.$block_name*; rm -rf "$home"' EXIT

start_display_with_window_manager 1280 800

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
make_four_colour_movie 60
show_with_movie four
pick_free_port port
config=$demo/config/KVN/config/config.xml
python3 - "$config" "$port" "$rate" <<'PY' || fail "cannot set the demo's settings"
import sys, xml.etree.ElementTree as ET
path, port, rate = sys.argv[1:4]
tree = ET.parse(path)
root = tree.getroot().find("Configuration0")
def element(*names):
    node = root
    for name in names:
        child = node.find(name)
        node = child if child is not None else ET.SubElement(node, name)
    return node
element("media", "virtual").set("open", "1")
element("media", "virtual").set("pure_internal", "0")
element("performance").set("framerate", rate)
element("windows", "misc").set("showsplash", "0")
for node in tree.getroot().iter():
    if node.get("port") == "7000":
        node.set("port", port)
tree.write(path)
PY
mkdir -p "$demo/config/orvanetic"
printf '[media/virtual]\nwidth=%d\nheight=%d\n' $camera_width $camera_height >"$demo/config/orvanetic/KVNBase.conf"
export XDG_CONFIG_HOME=$demo/config
config=$XDG_CONFIG_HOME/KVN/config/config.xml

cd "$home" || fail "no home"
start_kvn "$demo/four.kvn"
wait_for_osc "$port"
send_play() { oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"; }
send_play
main=$(find_window " - 64 Bit" 30)
[ -n "$main" ] || fail "no main window"
output=$(find_window "Output Window" 30)
[ -n "$output" ] || fail "no output window"
# The output window shows the movie.
wait_until 60 bash -c "import -window $output '$home/window.png' 2>/dev/null && \
  [ \"\$(convert '$home/window.png' -format '%[fx:int(255*maxima)]' info:)\" -gt 100 ]" ||
  fail "the output window does not show the movie within 60 s"

bring_forward "$main"
xdotool key --clearmodifiers ctrl+shift+a
dialog=$(find_window "Avi file to write to" 30)
[ -n "$dialog" ] || fail "Ctrl+Shift+A opened no file dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$home/rehearsal"
xdotool key Return
compression=$(find_window "Video Compression" 30)
[ -n "$compression" ] || fail "no Video Compression dialog after the file dialog"
xdotool windowactivate --sync "$compression" 2>/dev/null
sleep 0.5
xdotool key Return
avi=$home/rehearsal.avi
wait_until 30 test -s "$avi" || fail "no $avi after Video Compression"
started=$SECONDS
# Frames are written: the file grows past its header.
wait_until 60 bash -c "[ \$(stat -c %s '$avi') -gt 200000 ]" || fail "$avi does not grow"
sleep 3
bring_forward "$main"
xdotool key --clearmodifiers ctrl+shift+b
# The file is closed with its index (the chunk "idx1" at its end).
wait_until 30 bash -c "tail -c 100000 '$avi' | grep -qa idx1" || fail "$avi was not closed with its index"
probe() {
  ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=width,height,r_frame_rate,nb_read_frames -of default=nw=1 "$avi" 2>/dev/null
}
recorded=$((SECONDS - started))
info=$(probe)
grep -qx "width=$camera_width" <<<"$info" || fail "the recording is not $camera_width wide: $info"
grep -qx "height=$camera_height" <<<"$info" || fail "the recording is not $camera_height high: $info"
grep -qx "r_frame_rate=$rate/1" <<<"$info" || fail "the recording's rate is not $rate/1: $info"
frames=$(sed -n 's/^nb_read_frames=//p' <<<"$info")
[ "${frames:-0}" -ge 5 ] || fail "the recording holds ${frames:-no} frames: $info"
[ "$frames" -le $(((recorded + 2) * rate)) ] ||
  fail "the recording holds $frames frames, more than $((recorded + 2)) s at $rate a second"

# The last recorded frame against the output window scaled to the camera
# size (the movie stands still); the window raised, so that no other
# window covers it.
xdotool windowactivate --sync "$output" 2>/dev/null || xdotool windowraise "$output"
sleep 1
import -window "$output" "$home/window.png" 2>/dev/null || fail "import cannot read the output window"
ffmpeg -v error -y -sseof -1 -i "$avi" -update 1 -frames:v 1 "$home/recorded.png" ||
  fail "ffmpeg cannot read a frame of $avi"
ffmpeg -v error -i "$home/recorded.png" -i "$home/window.png" -filter_complex \
  "[0:v]format=rgb24[a];[1:v]scale=${camera_width}x${camera_height}:flags=area,format=rgb24[b];[a][b]psnr=stats_file=$home/psnr.txt" \
  -f null - || fail "ffmpeg cannot compare the pictures"
psnr=$(awk '{ for (i = 1; i <= NF; ++i) { split($i, f, ":"); if (f[1] == "psnr_avg") p = f[2] } }
            END { if (p == "inf") p = 99; print p }' "$home/psnr.txt")
awk -v p="$psnr" -v m="$min_psnr" 'BEGIN { exit !(p >= m) }' ||
  fail "the recorded frame is not the output window's picture: $psnr dB"

grep -qE "ME04[12]|Capture AVI FAILED|Stopping Capture Avi failed" "$home/kvn.log" && fail "a recording error was logged"
kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of SIGTERM"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "recording test: $frames frames of ${camera_width}x$camera_height at $rate/1 in about $recorded s; a frame against the output window: $psnr dB"
