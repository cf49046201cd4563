#!/usr/bin/env bash
# Tracks, layers and their managers driven over OSC from outside, on the
# demo show with an effect pack "Tint" on its clip (a Gain slider and a
# colour, red at first). KVN runs from a folder of the test's (a copy of it
# beside the build's resources, the build's system effects and the pack),
# receives on 127.0.0.1 and replies to a listener on 127.0.0.1; commands go
# with liblo's oscsend and the output window is read from the X server
# (ImageMagick's import):
#   /kvn/set i 1 plays the movie, tinted red; the active layer's opacity at 0
#   (in lower case) blacks the window and at 1 shows the movie again;
#   the clip's effect, whose panel was never drawn, takes its slider
#   (.../clip/effect/1/param/1: black at 0) and its colour
#   (.../clip/effect/1/color/1/Green: green comes in);
#   /kvn/trackmanager s info answers with the active track and the list;
#   /kvn/track/1 s preview answers with a 128 x 128 JPEG;
#   the layer's "load" alone empties it (black); "load" with the movie's file
#   to the free slot of layer 2 shows the movie there (its clip's info names
#   the file); layer 2 is emptied and loads the movie again;
#   a value sent to /kvn/track/1/fader is the track's: its info answers it
#   and the crossfade partner, track 2, answers the rest to 1;
#   /kvn/track/1 s CLEAR leaves the window black.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_remote_control_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_remote_control_outside_test.sh <KVN executable> <source folder>}
test_name="remote control"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }

# KVN finds its effects in its own folder.
run=$home/run
make_program_folder "$run"
write_effect_pack "$run" Tint '#version 130
uniform sampler2D kvn_tex_plus_0_kvn;
uniform float kvn_vertslider_Gain_0_1_1_kvn;
uniform vec4 kvn_colorcontrol_Tint_1_0_0_1_kvn;
void main() {
    vec4 c = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st);
    gl_FragColor = vec4(c.rgb * kvn_vertslider_Gain_0_1_1_kvn * kvn_colorcontrol_Tint_1_0_0_1_kvn.rgb, 1.0);
}
'

# The demo's show with the pack as the clip's first effect.
mkdir -p "$home/show"
unzip -q "$demo/demo.kvn" -d "$home/show" || fail "cannot unpack the demo show"
sed -i 's|<Clip movie="demo.mp4">|&<fxbatch><fx name="Tint" /></fxbatch>|' "$home/show/kvn_saved.kvs"
grep -q '<fx name="Tint" />' "$home/show/kvn_saved.kvs" || fail "the demo's show has no clip of demo.mp4"
(cd "$home/show" && zip -q -X "$demo/tinted.kvn" kvn_saved.kvs) || fail "zip failed"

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
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 230 &
listener=$!

start_kvn "$demo/tinted.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# wait_for_colour <awk condition on r g b (channel means) and m (brightest
# channel of any pixel), 0 to 255> <seconds> <what>: the window turns so in
# time.
wait_for_colour() {
  local r g b m end=$((SECONDS + $2))
  while :; do
    take window
    read -r r g b m <<<"$(convert "$home/window.png" -format \
      '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)] %[fx:round(255*maxima)]' info:)"
    [ -n "$m" ] || fail "ImageMagick cannot read a picture"
    awk -v r="$r" -v g="$g" -v b="$b" -v m="$m" "BEGIN { exit !($1) }" && return 0
    [ $SECONDS -lt $end ] || fail "$3 (channel means $r $g $b, brightest $m)"
    sleep 0.1
  done
}
black='m <= 8'
shown='m > 8'

# stays_black <seconds> <what>: every read of the window over that time is
# black.
stays_black() {
  local end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    wait_for_colour "$black" 0 "$2"
    sleep 0.2
  done
}

# ask <address> <arguments...>: sends them and prints the first new reply
# about the address, waiting up to 10 s (nothing when none came).
ask() {
  local line before
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$@"
  for _ in $(seq 1 100); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.1
  done
}

send /kvn/set i 1
wait_for_colour 'r > 30 && g < 4 && b < 4' 60 "the movie does not show tinted red after patch 1 was played"

send /kvn/track/active/layer/active/opacity f 0
wait_for_colour "$black" 5 "the window is not black after the active layer's opacity went to 0"
send /kvn/track/active/layer/active/opacity f 1
wait_for_colour "$shown" 5 "the movie does not show again at opacity 1"

send /kvn/track/1/layer/1/clip/effect/1/param/1 f 0
wait_for_colour "$black" 5 "the clip's effect slider at 0 does not darken the window"
send /kvn/track/1/layer/1/clip/effect/1/param/1 f 1
send /kvn/track/1/layer/1/clip/effect/1/color/1/Green f 1
wait_for_colour 'r > 30 && g > 30 && b < 4' 5 "the Green of the clip's effect colour brings in no green"
grep "could not resolve" "$home/kvn.log" && fail "an address was not resolved"

info=$(ask /kvn/trackmanager s info)
[ -n "$info" ] || fail "no reply to /kvn/trackmanager info: $(cat "$replies")"
# After the address and the frame clock: active track 1, its index as
# "track0", two tracks and their names.
read -r -a words <<<"$info"
[ "${words[*]:3}" = "1 track0 2 track1,track2," ] || fail "unexpected track manager reply: $info"

answer=$(ask /kvn/track/1 s preview)
[ -n "$answer" ] || fail "no reply to /kvn/track/1 preview"
blob=$(awk '{ print $NF }' <<<"$answer")
[ "${blob%%:*}" = blob ] || fail "the preview reply carries no picture: $answer"
file="$home/blob_${blob#blob:}.bin"
format=$(identify -format '%m %wx%h' "$file" 2>/dev/null)
[ "$format" = "JPEG 128x128" ] || fail "the preview is not a 128 x 128 JPEG: '$format'"

send /kvn/track/1/layer/1 s load
wait_for_colour "$black" 5 "the window is not black after the layer's load without a name"
send /kvn/track/1/layer/2 ss load "$demo/demo.mp4"
wait_for_colour "$shown" 30 "the movie does not show after the free layer slot 2 loaded it"
clip_info=$(ask /kvn/track/1/layer/2/clip s info)
[ "${clip_info##* }" = "$demo/demo.mp4" ] || fail "the clip in layer 2 does not play the movie: '$clip_info'"
send /kvn/track/1/layer/2 s load
wait_for_colour "$black" 5 "the window is not black after layer 2's load without a name"
send /kvn/track/1/layer/2 ss load "$demo/demo.mp4"
wait_for_colour "$shown" 30 "the movie does not show again after layer 2 loaded it"

send /kvn/track/1 f 0.25
send /kvn/track/1/fader f 0.6
fader=$(ask /kvn/track/1 s info)
partner=$(ask /kvn/track/2 s info)
awk -v a="${fader##* }" -v b="${partner##* }" 'BEGIN { exit !(a > 0.59 && a < 0.61 && b > 0.39 && b < 0.41) }' ||
  fail "after the fader went to 0.6 the tracks answer '$fader' and '$partner' (0.6 and 0.4 expected)"

send /kvn/track/1 s CLEAR
wait_for_colour "$black" 5 "the window is not black after the track was cleared"
stays_black 2 "the window shows something again after the track was cleared"

grep "could not resolve" "$home/kvn.log" && fail "an address was not resolved"
terminate_and_check 30
echo "remote control test: opacity, the clip's effect, info (${words[*]:3}), a $format preview, loads (also into" \
  "a free slot), the fader and clear seen from outside"
