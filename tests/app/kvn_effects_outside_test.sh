#!/usr/bin/env bash
# Effect packs in a running KVN. KVN works in its own folder: a copy of it
# runs from a folder of the test's beside the build's resources, whose
# effects/ holds the build's system effects and packs made here, on the
# demo's movie with a show whose master output names the pack "Tint" as its
# final effect. The output window's pixels are read from the X server
# (ImageMagick's import): the pack tints the picture red; oscsend moves its
# slider (/kvn/render/effect/1/param/1: the picture goes black and comes
# back) and its colour (/kvn/render/effect/1/color/1/Green: green comes in).
# Ctrl+S saves the show with those values below FinalFX, and the next run
# of the saved show is yellow from the start, without a message.
# A second run names a broken pack: the picture stays as composed and the
# log says FX003.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
test_name="effects outside test"
kvn=${1:?usage: kvn_effects_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_effects_outside_test.sh <KVN executable> <source folder>}
. "$(dirname "$0")/kvn_outside_run.sh"

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
port=$((20000 + $$ % 20000))
sed -i "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml"
grep -q "port=\"$port\"" "$demo/config/KVN/config/config.xml" || fail "the demo's settings name no port 7000"
export XDG_CONFIG_HOME=$demo/config
config=$demo/config/KVN/config/config.xml
cp "$config" "$home/config.xml.start"

# The program's folder: a copy of KVN, the build's resources, the build's
# system effects and the test's packs.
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
write_effect_pack "$run" Broken 'uniform float kvn_milis_kvn;
void main() {}
'

# show <final effect>: the demo's show with that final effect.
show() {
  local work=$home/show_$1
  mkdir -p "$work"
  unzip -q -o "$demo/demo.kvn" -d "$work" || fail "cannot unpack the demo show"
  sed -i "s|<Render />|<Render><RenderOutput><FinalFX name=\"$1\" /></RenderOutput></Render>|" "$work/kvn_saved.kvs"
  grep -q "FinalFX name=\"$1\"" "$work/kvn_saved.kvs" || fail "the demo's show has no <Render />"
  (cd "$work" && zip -q -X "$demo/$1.kvn" kvn_saved.kvs) || fail "zip failed"
}

# Mean of each channel (0 to 255) of a picture: "red green blue".
means() {
  convert "$home/$1.png" -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]' info: ||
    fail "ImageMagick cannot read a picture"
}
# wait_for_means <name> <awk condition on r g b> <what>: takes pictures
# until the condition holds, at most 60 s.
wait_for_means() {
  local deadline=$((SECONDS + 60)) r g b
  while :; do
    take "$1"
    read -r r g b <<<"$(means "$1")"
    awk -v r="$r" -v g="$g" -v b="$b" "BEGIN { exit !($2) }" && { echo "$3: channel means $r $g $b"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "$3 not seen within 60 s (channel means $r $g $b)"
    sleep 0.3
  done
}

start_in_run() {
  "$run/KVN" "$1" >"$home/kvn.log" 2>&1 &
  pid=$!
}
play() {
  wait_for_osc "$port"
  window=$(find_window "Output Window" 10)
  [ -n "$window" ] || fail "no output window on the display"
  oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
}

show Tint
start_in_run "$demo/Tint.kvn"
play
wait_for_means tinted 'r > 30 && g < 4 && b < 4' "the Tint pack shows only red"
oscsend 127.0.0.1 "$port" /kvn/render/effect/1/param/1 f 0 || fail "oscsend failed"
wait_for_means dark 'r < 4 && g < 4 && b < 4' "the Gain slider at 0 darkens the picture"
oscsend 127.0.0.1 "$port" /kvn/render/effect/1/param/1 f 1 || fail "oscsend failed"
oscsend 127.0.0.1 "$port" /kvn/render/effect/1/color/1/Green f 1 || fail "oscsend failed"
wait_for_means yellow 'r > 30 && g > 30 && b < 4' "the colour's Green brings in green"
grep -q "FX00" "$home/kvn.log" && fail "an effect was reported missing or broken"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
xdotool windowfocus --sync "$frame"
xdotool key ctrl+s
saved_final_fx() { unzip -p "$demo/Tint.kvn" kvn_saved.kvs 2>/dev/null | tr -d '\n' | grep -o '<FinalFX name="Tint"[^/>]*/>\|<FinalFX name="Tint">.*</FinalFX>'; }
deadline=$((SECONDS + 30))
until saved_final_fx | grep -q '<ColorPicker'; do
  [ $SECONDS -lt $deadline ] || fail "Ctrl+S wrote no parameter values below FinalFX: $(saved_final_fx | head -c 300)"
  sleep 0.2
done
terminate_and_check 30

cp "$home/config.xml.start" "$config"
start_in_run "$demo/Tint.kvn"
play
wait_for_means restored 'r > 30 && g > 30 && b < 4' "the saved show brings back the slider and the colour"
terminate_and_check 30

show Broken
cp "$home/config.xml.start" "$config"
start_in_run "$demo/Broken.kvn"
play
wait_for_means composed 'r > 30 && g > 30 && b > 30' "a broken final effect leaves the picture as composed"
grep -q "FX003: Shader cannot be loaded Broken" "$home/kvn.log" || fail "the broken pack was not reported"
terminate_and_check 30
echo "$test_name: passed"
