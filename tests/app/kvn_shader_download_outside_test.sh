#!/usr/bin/env bash
# Shader management and screenshots as an operator meets them, under
# openbox on a display of the test's own with a throw-away home: KVN runs
# from a folder of the test's with its own copy of effects/, on the demo's
# movie (the picture shows as composed); effects/ does not hold the pack
# "Tint" yet.
# The pack repository is a local HTTPS server (python3 http.server with
# ssl, a test authority made by openssl that config.xml's /https/ ca_file
# names) on 127.0.0.1, the stored download source. Ctrl+3 opens "Shader
# Management"; "Update Shaders From" brings Tint.fxpack and
# sub/Deep.fxpack into effects/ and leaves readme.txt and ../Escape.fxpack
# out (never asked for); its progress window's Cancel stops the run before
# the list's end; after OK the show whose master output names Tint
# as its final effect (loaded over OSC) turns the output window red. Two
# Ctrl+Shift+P with virtual capture on give two PNG files whose colours
# match the output window's, with one folder question, which starts in the
# folder stored by the last run.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
test_name="shader download outside test"
kvn=${1:?usage: kvn_shader_download_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_shader_download_outside_test.sh <KVN executable> <source folder>}
. "$(dirname "$0")/kvn_outside_run.sh"
start_display_with_window_manager 1280 1024
fixtures=$source_dir/tests/fixtures/https

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
pick_free_ports port
sed -i "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml"
grep -q "port=\"$port\"" "$demo/config/KVN/config/config.xml" || fail "the demo's settings name no port 7000"
export XDG_CONFIG_HOME=$demo/config
config=$demo/config/KVN/config/config.xml

run=$home/run
make_program_folder "$run"

# The repository: the Tint pack (red only) at its top and in sub/, a list
# that names them beside a text file and a path that climbs out.
repository=$home/repository
mkdir -p "$repository/effects"
write_effect_pack "$repository" Tint '#version 130
uniform sampler2D kvn_tex_plus_0_kvn;
void main() {
    vec4 c = texture2D(kvn_tex_plus_0_kvn, gl_TexCoord[0].st);
    gl_FragColor = vec4(c.r + c.g + c.b, 0.0, 0.0, 1.0);
}
'
mkdir -p "$repository/effects/sub"
cp "$repository/effects/Tint.fxpack" "$repository/effects/sub/Deep.fxpack"
cp "$repository/effects/Tint.fxpack" "$repository/Escape.fxpack"
echo "read me" >"$repository/effects/readme.txt"
for more in 1 2 3 4 5 6; do cp "$repository/effects/Tint.fxpack" "$repository/effects/More$more.fxpack"; done
printf 'Tint.fxpack readme.txt\n../Escape.fxpack\tsub/Deep.fxpack %s\n' "$(echo More{1..6}.fxpack)" \
  >"$repository/effects/fxpack.txt"
bash "$fixtures/kvn_make_test_ca.sh" "$home/certs" || fail "openssl made no test authority"
python3 "$fixtures/kvn_pack_repository.py" "$repository/effects" "$home/certs/server.pem" "$home/certs/server.key" \
  "$home/certs/port" >"$home/repository.log" 2>&1 &
server_pid=$!
eval "set -- $(trap -p EXIT)"
trap "kill $server_pid 2>/dev/null; ${3:-}" EXIT
wait_until 20 test -s "$home/certs/port" || fail "the HTTPS repository did not start: $(cat "$home/repository.log")"
source="127.0.0.1:$(cat "$home/certs/port")/"

# config.xml: the download source, the test authority, virtual capture on
# and the screenshot folder of the last run.
shots=$home/shots
mkdir -p "$shots"
python3 - "$config" "$source" "$home/certs/ca.pem" "$shots/" <<'PYTHON' || fail "cannot write the settings into $config"
import sys
import xml.etree.ElementTree as tree
path, source, ca_file, shots = sys.argv[1:5]
document = tree.parse(path)
settings = document.getroot().find("Configuration0")
shader = tree.SubElement(settings, "shader", shader_download_source_selected=source)
tree.SubElement(shader, "shader_download_sources", string_array_count="1", item_0=source)
tree.SubElement(settings, "https", ca_file=ca_file)
media = settings.find("media")
if media is None:
    media = tree.SubElement(settings, "media")
virtual = media.find("virtual")
if virtual is None:
    virtual = tree.SubElement(media, "virtual")
virtual.set("open", "1")
render = settings.find("render")
if render is None:
    render = tree.SubElement(settings, "render")
render.set("screenshot_directory", shots)
document.write(path, encoding="UTF-8", xml_declaration=True)
PYTHON

# The demo's show with Tint as its final effect.
work=$home/show
mkdir -p "$work"
unzip -q -o "$demo/demo.kvn" -d "$work" || fail "cannot unpack the demo show"
sed -i 's|<Render />|<Render><RenderOutput><FinalFX name="Tint" /></RenderOutput></Render>|' "$work/kvn_saved.kvs"
grep -q 'FinalFX name="Tint"' "$work/kvn_saved.kvs" || fail "the demo's show has no <Render />"
(cd "$work" && zip -q -X "$demo/Tint.kvn" kvn_saved.kvs) || fail "zip failed"

# Mean of each channel (0 to 255) of a picture: "red green blue".
means() {
  convert "$1" -format '%[fx:round(255*mean.r)] %[fx:round(255*mean.g)] %[fx:round(255*mean.b)]' info: ||
    fail "ImageMagick cannot read $1"
}
# wait_for_means <name> <awk condition on r g b> <what>: takes pictures of
# the output window until the condition holds, at most 60 s.
wait_for_means() {
  local deadline=$((SECONDS + 60)) r g b
  while :; do
    take "$1"
    read -r r g b <<<"$(means "$home/$1.png")"
    awk -v r="$r" -v g="$g" -v b="$b" "BEGIN { exit !($2) }" && { echo "$3: channel means $r $g $b"; return 0; }
    [ $SECONDS -lt $deadline ] || fail "$3 not seen within 60 s (channel means $r $g $b)"
    sleep 0.3
  done
}

kvn=$run/KVN
start_kvn "$demo/demo.kvn"
wait_for_osc "$port"
window=$(find_window "Output Window" 30)
[ -n "$window" ] || fail "no output window on the display"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
wait_for_means composed 'r > 30 && g > 30 && b > 30' "without the pack the picture shows as composed"

frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
xdotool key --clearmodifiers ctrl+3
dialog=$(find_window "Shader Management" 20)
[ -n "$dialog" ] || fail "Ctrl+3 opened no Shader Management dialog"
bring_forward "$dialog"
client_geometry "$dialog" || fail "no geometry of the dialog"
dialog_x=$X dialog_y=$Y dialog_width=$WIDTH dialog_height=$HEIGHT
import -window "$dialog" "$home/shaders.png" 2>/dev/null || fail "import cannot read the dialog"
# "Update Shaders From" at the left of the source row, above OK and Cancel.
click_settle=0.3
click_at $((dialog_x + ${download_x:-80})) $((dialog_y + dialog_height - ${download_from_bottom:-62}))
progress=$(find_window "Downloading, please be patient" 20)
[ -n "$progress" ] || fail "no progress window came with the download"
wait_until 30 test -s "$run/effects/sub/Deep.fxpack" || fail "no pack arrived in effects/: $(ls -R "$run/effects")"
wait_until 30 test -s "$run/effects/Tint.fxpack" || fail "Tint.fxpack did not arrive"
# Its Cancel (bottom centre) asks for no further pack.
client_geometry "$progress" || fail "no geometry of the progress window"
requests_before=$(wc -l <"$home/certs/requests.log")
click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 22))
wait_until 30 bash -c "! xdotool search --onlyvisible --name 'Downloading, please be patient' >/dev/null 2>&1" ||
  fail "Cancel did not end the download run"
# One request a second: without the cancel two more would come within 3 s
# (one may have been on its way while the click was made).
more_requests() { [ "$(wc -l <"$home/certs/requests.log")" -gt $((requests_before + 1)) ]; }
if wait_until 3 more_requests; then
  fail "Cancel did not stop the run: $(tr '\n' ' ' <"$home/certs/requests.log")"
fi
[ -e "$run/effects/readme.txt" ] && fail "readme.txt was downloaded"
[ -e "$run/Escape.fxpack" ] && fail "a pack path that climbs out of effects/ was written"
grep -q "Escape" "$home/certs/requests.log" && fail "a pack path that climbs out was asked for"
grep -q "Refused effect pack path ../Escape.fxpack" "$home/kvn.log" || fail "the refused pack path was not reported"
import -window "$dialog" "$home/shaders_after.png" 2>/dev/null || fail "import cannot read the dialog"
click_at $((dialog_x + dialog_width / 2 - ${ok_from_centre:-49})) $((dialog_y + dialog_height - ${ok_from_bottom:-24}))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Shader Management' >/dev/null 2>&1" ||
  fail "OK did not close the dialog"
# The show that names Tint as its final effect, loaded over OSC.
in_port=$port
load_show "$demo/Tint.kvn"
send /kvn/set i 1
wait_for_means tinted 'r > 30 && g < 4 && b < 4' "the downloaded Tint pack, the show's final effect, shows only red"

# Two screenshots: the folder question only at the first.
bring_forward "$frame"
xdotool key --clearmodifiers ctrl+shift+p
chooser=$(find_window "Select directory for screenshot" 20)
[ -n "$chooser" ] || fail "the first Ctrl+Shift+P asked for no folder"
bring_forward "$chooser"
# The question starts in the stored folder: Return takes it.
xdotool key Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Select directory for screenshot' >/dev/null 2>&1" ||
  fail "Return did not take the folder the question started in"
pictures_at_least() { [ "$(find "$shots" -name '*.png' | wc -l)" -ge "$1" ]; }
wait_until 30 pictures_at_least 1 || fail "the first screenshot wrote no PNG file: $(ls -la "$shots")"
bring_forward "$frame"
xdotool key --clearmodifiers ctrl+shift+p
wait_until 30 pictures_at_least 2 || fail "the second screenshot wrote no PNG file: $(ls -la "$shots")"
[ -n "$(find_window "Select directory for screenshot" 2)" ] && fail "the second Ctrl+Shift+P asked for the folder again"
# The output window shows the master output through the demo's mapping,
# beside black: its lit pixels have the colour of the screenshots.
lit_means() {
  convert "$1" -depth 8 "rgb:$home/lit.rgb" || fail "ImageMagick cannot read $1"
  python3 - "$home/lit.rgb" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
lit = [data[i:i + 3] for i in range(0, len(data) - 2, 3) if max(data[i:i + 3]) > 40]
print(*(round(sum(p[c] for p in lit) / max(len(lit), 1)) for c in range(3)))
PYTHON
}
take output
read -r wr wg wb <<<"$(lit_means "$home/output.png")"
for picture in "$shots"/*.png; do
  read -r r g b <<<"$(means "$picture")"
  awk -v r="$r" -v g="$g" -v b="$b" -v wr="$wr" -v wg="$wg" -v wb="$wb" \
    'function d(a, b) { return a > b ? a - b : b - a } BEGIN { exit !(d(r, wr) < 30 && d(g, wg) < 8 && d(b, wb) < 8) }' ||
    fail "$picture ($r $g $b) does not match the output window's picture ($wr $wg $wb)"
  echo "$(basename "$picture"): channel means $r $g $b, the output window's picture $wr $wg $wb"
done
terminate_and_check 30
echo "$test_name: passed"
