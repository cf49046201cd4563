#!/usr/bin/env bash
# The Preload tab of a running KVN. A show's bank holds an ffmpeg-made red
# movie in place 20, past the 15 places a bank starts with, and custom tabs
# whose indexes name places that do not exist. KVN receives OSC on
# 127.0.0.1 and replies to a listener on 127.0.0.1; the main window is read
# from the X server (ImageMagick's import):
#   the Preload tab shows the movie's tile: red in the main window;
#   the tile dragged onto a free row of the Layers panel plays the preload:
#   the output window turns red;
#   loading shows with other custom tabs back and forth (the tabs come and
#   go; the tab bar shows the one that appeared last) keeps KVN running,
#   and tab C, which lists place 20 only, shows its tile;
#   "info" is answered for places 1 and 20 and not for 21, 100 or 70000:
#   the tabs' indexes never grow the bank.
# Arguments: the KVN executable and the source folder.
set -uo pipefail
kvn=${1:?usage: kvn_preload_panel_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_preload_panel_outside_test.sh <KVN executable> <source folder>}
test_name="preload panel outside"
. "$source_dir/tests/app/kvn_outside_run.sh"
. "$source_dir/tests/app/kvn_outside_bank_show.sh"
pixels="python3 $source_dir/tests/app/kvn_tracks_layers_pixels.py"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
ffmpeg -v error -f lavfi -i "color=c=red:s=320x240:r=25:d=4" -pix_fmt yuv420p "$home/red.mp4" ||
  fail "ffmpeg cannot make the movie"

# make_show <name> <tabs>: a show whose bank has the red movie in place 20
# (index 19) and the given tab elements.
make_show() {
  write_bank_show "$home/show_$1" 19 red.mp4 Red "$2"
  pack_bank_show "$home/show_$1" "$home/$1.kvn"
}
make_show first '<tab title="A" indexes="19,3,99999,x,-1,65536," /><tab title="B" />'
make_show second '<tab title="C" indexes="70000,19,,100," /><tab title="C" indexes="2," /><tab indexes="4," />'

pick_free_ports in_port reply_port

mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\">|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />\n            <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "sendingreply address=\"127.0.0.1\" port=\"$reply_port\"" "$config" ||
  fail "the demo's settings are not as this test expects"

replies=$home/replies.txt
: >"$replies"
python3 "$source_dir/tests/app/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$home/first.kvn"
wait_for_osc "$in_port"

# answered <place> <seconds>: whether "info" to the place got a reply.
answered() {
  : >"$replies"
  send "/kvn/preload/$1" s info
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "^/kvn/reply /kvn/preload/$1 " "$replies" && return 0
    sleep 0.1
  done
  return 1
}

# The main window, whole.
main=$(find_window "KVN" 10)
[ -n "$main" ] || fail "no main window on the display"
red_in_main() {
  import -window "$main" "$home/main.png" 2>/dev/null || fail "import cannot read the main window"
  local size
  size=$(identify -format '%w %h' "$home/main.png")
  $pixels count "$home/main.png" 0 0 ${size% *} ${size#* } 255 0 0
}
# tile_shows <seconds>: the red tile is drawn (at least 500 red pixels).
tile_shows() {
  local reds end=$((SECONDS + $1))
  while :; do
    reds=$(red_in_main)
    [ "$reds" -ge 500 ] && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.3
  done
}

for _ in $(seq 1 300); do answered 20 1 && break; done
answered 20 2 || fail "place 20 does not answer info: $(cat "$replies")"
tile_shows 30 || fail "the Preload tab shows no red tile ($(red_in_main) red pixels)"
echo "$test_name: the tile of place 20 shows the movie ($(red_in_main) red pixels)"

# The tile dragged onto a free row of the Layers panel (the right-hand
# column's slot list) plays the preload there: the output window turns red.
output=$(find_window "Output Window" 10)
[ -n "$output" ] || fail "no output window on the display"
red_in_output() {
  import -window "$output" "$home/output.png" 2>/dev/null || fail "import cannot read the output window"
  local size
  size=$(identify -format '%w %h' "$home/output.png")
  $pixels count "$home/output.png" 0 0 ${size% *} ${size#* } 255 0 0
}
[ "$(red_in_output)" -lt 100 ] || fail "the output shows red before any play"
eval "$(xdotool getwindowgeometry --shell "$main")"
read -r tile_x0 tile_y0 tile_x1 tile_y1 <<<"$($pixels box "$home/main.png" 0 0 $WIDTH $HEIGHT 255 0 0)"
[ "$tile_x0" != none ] || fail "no red tile to drag"
# The right-hand group opens on its Output tab: show the Layers panel (the
# group's second tab, at (877, 34) of this 1100 x 700 main window).
[ "$WIDTH" -eq 1100 ] && [ "$HEIGHT" -eq 700 ] || fail "the main window is $WIDTH x $HEIGHT, not the 1100 x 700 this test clicks in"
# The group's tab bar and what it shows change when the tab is taken.
group_area="$((WIDTH * 30 / 100 - 10))x$((HEIGHT - 30))+$((X + WIDTH * 70 / 100 + 5))+$((Y + 25))"
read_display_area output_tab "$group_area"
xdotool mousemove $((X + 877)) $((Y + 34)) click 1
wait_until 30 area_differs output_tab "$group_area" || fail "a click on the Layers tab changed nothing"
from_x=$((X + (tile_x0 + tile_x1) / 2)) from_y=$((Y + (tile_y0 + tile_y1) / 2))
to_x=$((X + WIDTH - 40)) to_y=$((Y + HEIGHT / 2))
xdotool mousemove "$from_x" "$from_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for i in $(seq 1 10); do
  xdotool mousemove $((from_x + (to_x - from_x) * i / 10)) $((from_y + (to_y - from_y) * i / 10))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
played=
for _ in $(seq 1 100); do
  [ "$(red_in_output)" -ge 1000 ] && { played=1; break; }
  sleep 0.2
done
[ -n "$played" ] || fail "the tile dropped on a free row of the Layers panel plays nothing ($(red_in_output) red pixels)"
echo "$test_name: the tile dropped on a free row of the Layers panel plays on the output ($(red_in_output) red pixels)"

# Show loads replace the custom tabs; the bank never grows past place 20.
# The tab bar selects a tab that appears, so the last load leaves tab C
# shown, which lists place 20 only.
for show in second first second first second; do
  load_show "$home/$show.kvn"
done
for _ in $(seq 1 300); do answered 20 1 && break; done
tile_shows 30 || fail "after the show loads tab C shows no movie tile ($(red_in_main) red pixels)"
for place in 1 20; do answered "$place" 5 || fail "place $place does not answer info: $(cat "$replies")"; done
for place in 21 100 70000; do
  answered "$place" 2 && fail "place $place past the bank answers info: $(cat "$replies")"
done

terminate_and_check 30
echo "$test_name: the tile stays through show loads; info from places 1 and 20 only"
