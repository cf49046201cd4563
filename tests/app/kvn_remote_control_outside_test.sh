#!/usr/bin/env bash
# Tracks, layers and their managers driven over OSC from outside, on the
# demo show. KVN receives on 127.0.0.1 and replies to a listener on
# 127.0.0.1; commands go with liblo's oscsend and the output window is read
# from the X server (ImageMagick's import):
#   /kvn/set i 1 plays the movie; the active layer's opacity at 0 (in lower
#   case) blacks the window and at 1 shows the movie again;
#   /kvn/trackmanager s info answers with the active track and the list;
#   /kvn/track/1 s preview answers with a 128 x 128 JPEG;
#   the layer's "load" alone empties it (black), "load" with the movie's
#   file shows the movie again; /kvn/track/1 s CLEAR leaves the window black.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_remote_control_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_remote_control_outside_test.sh <KVN executable> <source folder>}
test_name="remote control"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

# Black: no channel of any pixel above this (of 255).
black_max=8

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }

# Two free UDP ports on 127.0.0.1: commands in, replies out.
pick_free_ports in_port reply_port

# The demo's settings with the test's ports and replies to the listener.
mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\">|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />\n            <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "sendingreply address=\"127.0.0.1\" port=\"$reply_port\"" "$config" ||
  fail "the demo's settings are not as this test expects"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$demo/demo.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

send() { oscsend 127.0.0.1 "$in_port" "$@" || fail "oscsend $* failed"; }

# brightest: the brightest channel of any pixel of the window now (0 to 255).
brightest() {
  import -window "$window" "$home/window.png" 2>/dev/null || fail "import cannot read window $window"
  identify -format '%[fx:round(255*maxima)]' "$home/window.png" || fail "identify cannot read a picture"
}

# wait_for <shown|black> <seconds> <what>: the window turns so in time.
wait_for() {
  local level end=$((SECONDS + $2))
  while :; do
    level=$(brightest)
    if [ "$1" = black ] && [ "$level" -le $black_max ]; then return 0; fi
    if [ "$1" = shown ] && [ "$level" -gt $black_max ]; then return 0; fi
    [ $SECONDS -lt $end ] || fail "$3 (brightest channel $level)"
    sleep 0.1
  done
}

# stays_black <seconds>: every read of the window over that time is black.
stays_black() {
  local level end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    level=$(brightest)
    [ "$level" -le $black_max ] || fail "$2 (brightest channel $level)"
    sleep 0.2
  done
}

# reply_to <address> <seconds>: the last reply line about address, waiting.
reply_to() {
  local line
  for _ in $(seq 1 $(($2 * 10))); do
    line=$(grep "^/kvn/reply $1 " "$replies" | tail -1)
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.1
  done
}

send /kvn/set i 1
wait_for shown 60 "the movie does not show after patch 1 was played"

send /kvn/track/active/layer/active/opacity f 0
wait_for black 5 "the window is not black after the active layer's opacity went to 0"
send /kvn/track/active/layer/active/opacity f 1
wait_for shown 5 "the movie does not show again at opacity 1"

send /kvn/trackmanager s info
info=$(reply_to /kvn/trackmanager 10)
[ -n "$info" ] || fail "no reply to /kvn/trackmanager info: $(cat "$replies")"
# After the address and the frame clock: active track 1, its index as
# "track0", two tracks and their names.
read -r -a words <<<"$info"
[ "${words[*]:3}" = "1 track0 2 track1,track2," ] || fail "unexpected track manager reply: $info"

send /kvn/track/1 s preview
answer=$(reply_to /kvn/track/1 10)
[ -n "$answer" ] || fail "no reply to /kvn/track/1 preview"
blob=$(awk '{ print $NF }' <<<"$answer")
[ "${blob%%:*}" = blob ] || fail "the preview reply carries no picture: $answer"
file="$home/blob_${blob#blob:}.bin"
format=$(identify -format '%m %wx%h' "$file" 2>/dev/null)
[ "$format" = "JPEG 128x128" ] || fail "the preview is not a 128 x 128 JPEG: '$format'"

send /kvn/track/1/layer/1 s load
wait_for black 5 "the window is not black after the layer's load without a name"
send /kvn/track/1/layer/1 ss load "$demo/demo.mp4"
wait_for shown 30 "the movie does not show again after the layer loaded it"

send /kvn/track/1 s CLEAR
wait_for black 5 "the window is not black after the track was cleared"
stays_black 2 "the window shows something again after the track was cleared"

terminate_and_check 30
echo "remote control test: opacity, info (${words[*]:3}), a $format preview, load and clear seen from outside"
