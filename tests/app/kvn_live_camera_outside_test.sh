#!/usr/bin/env bash
# A live camera played from outside: a fake capture device of KVN_V4L2_FAKE
# ("Stage Cam", 640 x 360 YUYV at 25 frames a second) reads a FIFO that
# ffmpeg fills with SMPTE colour bars, and its opening state is "known", so
# KVN opens it at start-up. "/kvn/track/1/layer/1 ss load Stage Cam"
# (liblo's oscsend to 127.0.0.1) plays it in the demo's show: the output
# window, read from the X server with ImageMagick's import, shows ffmpeg's
# own RGB decode of the same frame (PSNR over the whole picture), so also
# the right way up and in the right colours. Then Ctrl+2 over the main
# window opens "Media Settings"; its fifth page, "Live Devices", lists the
# camera (picture media_live.png) and OK stores the page: after SIGTERM
# config.xml holds the camera "known" with the size it was opened at, and
# the page's options.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_live_camera_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_live_camera_outside_test.sh <KVN executable> <source folder>}
test_name="live camera"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

min_psnr=28
make_demo

# The camera's frames: SMPTE bars as the device delivers them, through a
# FIFO that ffmpeg keeps filling (at most two minutes).
feed=$home/camera.fifo
mkfifo "$feed" || fail "cannot make the FIFO"
ffmpeg -v error -re -f lavfi -i "smptebars=size=640x360:rate=25" -t 120 -pix_fmt yuyv422 -f rawvideo -y "$feed" \
  >"$home/feed.log" 2>&1 &
feeder=$!
trap 'kill "$feeder" 2>/dev/null; if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -rf "$home"' EXIT
export KVN_V4L2_FAKE="Stage Cam,640,360,25,YUYV,$feed"
start_display_with_window_manager 1920 1080

# ffmpeg's own RGB of one frame of the same bars.
ffmpeg -v error -f lavfi -i "smptebars=size=640x360:rate=25" -frames:v 1 -pix_fmt yuyv422 -f rawvideo \
  -y "$home/frame.yuyv" || fail "ffmpeg cannot make the reference frame"
ffmpeg -v error -f rawvideo -pix_fmt yuyv422 -s 640x360 -i "$home/frame.yuyv" -f rawvideo -pix_fmt rgb24 \
  -y "$home/frame.rgb" || fail "ffmpeg cannot decode the reference frame"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"
# The camera is known, and its YUV samples travel as they are.
python3 - "$config" <<'PYTHON' || fail "cannot mark the camera known in $config"
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
node = tree.getroot().find("Configuration0")
for name in ("media", "live"):
    child = node.find(name)
    node = child if child is not None else ET.SubElement(node, name)
node.set("allow_yuv", "1")
ET.SubElement(node, "Stage_Cam").set("opening_state", "known")
tree.write(sys.argv[1])
PYTHON

start_kvn "$demo/demo.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"
send /kvn/set i 1
send /kvn/track/1/layer/1 ss load "Stage Cam"

# psnr <window picture>: the PSNR in dB of the picture (scaled to 640 x 360)
# against ffmpeg's decode; what was seen goes to $home/report.
psnr() {
  convert "$1" -resize '640x360!' -depth 8 "rgb:$home/window.rgb" || return 1
  python3 - "$home/frame.rgb" "$home/window.rgb" <<'PY'
import math, sys
want, got = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
if len(want) != len(got):
    print(0)
    sys.exit(0)
error = sum((a - b) ** 2 for a, b in zip(want, got)) / len(want)
print(round(99.0 if error == 0 else 10 * math.log10(255 * 255 / error), 1))
PY
}

shown=1
seen=""
end=$((SECONDS + 40))
while [ $SECONDS -lt $end ]; do
  take window
  seen=$(psnr "$home/window.png")
  if python3 -c "import sys; sys.exit(0 if float('${seen:-0}') >= $min_psnr else 1)"; then shown=0; break; fi
  sleep 0.3
done
[ $shown -eq 0 ] || fail "the output window does not show the camera's bars (PSNR $seen dB, goal $min_psnr): \
$(grep -i "live\|stage\|ME0" "$home/kvn.log" | tail -5)"
grep -q "ME016" "$home/kvn.log" && fail "the camera's name reached the media factory (ME016)"

# The page "Live Devices", the fifth: Ctrl+Page Down from the first.
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
xdotool key --clearmodifiers ctrl+2
dialog=$(find_window "Media Settings" 20)
[ -n "$dialog" ] || fail "Ctrl+2 opened no Media Settings dialog"
bring_forward "$dialog"
for _ in 1 2 3 4; do xdotool key --clearmodifiers ctrl+Next; sleep 0.2; done
import -window "$dialog" "$home/media_live.png" 2>/dev/null || fail "import cannot read the dialog"
client_geometry "$dialog" || fail "no geometry of the dialog"
click_settle=0.3
click_at $((X + WIDTH / 2 - 49)) $((Y + HEIGHT - 28))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Media Settings' >/dev/null 2>&1" ||
  fail "OK did not close the dialog"

terminate_and_check 30
camera=$(grep -o '<Stage_Cam [^>]*>' "$config")
for kept in 'opening_state="known"' 'size_w="640"' 'size_h="360"'; do
  echo "$camera" | grep -q "$kept" || fail "config.xml's camera settings lack $kept: $camera"
done
live=$(grep -o '<live [^>]*>' "$config")
for kept in 'allow_yuv="1"' 'try_visionrgb_dma="0"' 'liveframe_quick_redraw="0"'; do
  echo "$live" | grep -q "$kept" || fail "config.xml's live settings lack $kept: $live"
done
echo "$test_name: the output window shows the camera's SMPTE bars at $seen dB PSNR; OK on the page \"Live Devices\" kept it known"
