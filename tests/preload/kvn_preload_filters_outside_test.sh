#!/usr/bin/env bash
# The Preload tab's display filters in a running KVN. A show's bank holds an
# ffmpeg-made red 320x240 movie in place 1, and its main tab's filters come
# with the bank's tabs. KVN receives OSC on 127.0.0.1; the main window is
# read from the X server (ImageMagick's import):
#   a filter Include Width More than 100 shows the movie's tile: red;
#   a filter Include Width More than 1000 hides it;
#   with the place tagged "live", the tag patterns "(,live" show it: the
#   broken "(" matches nothing and "live" still counts;
#   a broken tag pattern beside a tag text of 3,000 bytes hides it and
#   leaves KVN running; the first show loaded again shows the tile again.
# Arguments: the KVN executable and the source folder.
set -uo pipefail
kvn=${1:?usage: kvn_preload_filters_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_preload_filters_outside_test.sh <KVN executable> <source folder>}
test_name="preload filters outside"
. "$source_dir/tests/app/kvn_outside_run.sh"
. "$source_dir/tests/app/kvn_outside_bank_show.sh"
pixels="python3 $source_dir/tests/app/kvn_tracks_layers_pixels.py"
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -rf "$home"' EXIT

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
ffmpeg -v error -f lavfi -i "color=c=red:s=320x240:r=25:d=4" -pix_fmt yuv420p "$home/red.mp4" ||
  fail "ffmpeg cannot make the movie"

# make_show <name> <filters> [<tags>]: a show whose bank has the red movie in
# place 1 (with the tags) and the given filter elements in its main tab.
make_show() {
  write_bank_show "$home/show_$1" 0 red.mp4 Red "" "$2" "${3:-}"
  pack_bank_show "$home/show_$1" "$home/$1.kvn"
}
long_tags=$(python3 -c 'print("\u00e9" * 1500)')
make_show shown '<filter var_width="100" filter_by="2" />'
make_show hidden '<filter var_width="1000" filter_by="2" />'
make_show tagged '<filter filter_by="5" tag_text="(,live" />' live
make_show broken "<filter filter_by=\"5\" tag_text=\"([,${long_tags}\" /><filter filter_by=\"5\" tag_text=\"[\" />"

pick_free_ports in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"
# Its live sign, once a second with the count of frames drawn, to the test.
reply_to_test

start_kvn "$home/shown.kvn"
wait_for_osc "$in_port"

main=$(find_window "KVN" 10)
[ -n "$main" ] || fail "no main window on the display"
red_in_main() {
  import -window "$main" "$home/main.png" 2>/dev/null || fail "import cannot read the main window"
  local size
  size=$(identify -format '%w %h' "$home/main.png")
  $pixels count "$home/main.png" 0 0 ${size% *} ${size#* } 255 0 0
}
# tile_is <shown|hidden> <seconds>: the red tile is drawn (at least 500 red
# pixels) or not (fewer than 100).
tile_is() {
  local reds end=$((SECONDS + $2))
  while :; do
    reds=$(red_in_main)
    if [ "$1" = shown ]; then [ "$reds" -ge 500 ] && return 0; else [ "$reds" -lt 100 ] && return 0; fi
    [ $SECONDS -lt $end ] || return 1
    sleep 0.3
  done
}
# load <show>: loads it over OSC, until the main window's title names it;
# KVN must stay.
load() { load_show "$home/$1.kvn"; }

tile_is shown 60 || fail "Width More than 100 shows no red tile ($(red_in_main) red pixels)"
echo "$test_name: Width More than 100 shows the tile ($(red_in_main) red pixels)"
load hidden
tile_is hidden 30 || fail "Width More than 1000 still shows the tile ($(red_in_main) red pixels)"
echo "$test_name: Width More than 1000 hides the tile ($(red_in_main) red pixels)"
load tagged
tile_is shown 30 || fail "the tag patterns (,live hide the tile tagged live ($(red_in_main) red pixels)"
echo "$test_name: the tag patterns (,live show the tile tagged live ($(red_in_main) red pixels)"
load broken
tile_is hidden 30 || fail "broken tag patterns show the tile ($(red_in_main) red pixels)"
wait_for_frames 10 60 "KVN did not go on drawing under broken tag patterns"
echo "$test_name: a broken pattern and a 3,000-byte tag text hide the tile, KVN runs"
load shown
tile_is shown 30 || fail "the first show again shows no red tile ($(red_in_main) red pixels)"

terminate_and_check 30
echo "$test_name: filters loaded with the bank's tabs show and hide the tile"
