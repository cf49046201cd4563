#!/usr/bin/env bash
# A show saved into another folder plays the same files, from outside and
# under openbox as on an operator's desktop: KVN starts on the demo's show
# (its set names the movie beside the show), File, Save as.. (clicked and
# chosen with the keys) writes it into a folder of its own; KVN is ended and
# started again with the saved show, patch 1 is played over OSC on
# 127.0.0.1, and the output window, read from the X server, shows the movie.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_show_save_elsewhere_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_show_save_elsewhere_outside_test.sh <KVN executable> <source folder>}
test_name="show saved elsewhere"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
start_display_with_window_manager 1920 1080

# Black: no channel of any pixel above this (of 255).
black_max=8

make_demo
pick_free_port port
mkdir -p "$(dirname "$config")"
sed "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"
unzip -p "$demo/demo.kvn" kvn_saved.kvs | grep -q 'movie="demo.mp4"' ||
  fail "the demo's show does not name its movie beside the show"
elsewhere=$home/elsewhere
mkdir -p "$elsewhere"
saved=$elsewhere/saved1.kvn

start_kvn "$demo/demo.kvn"
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
output=$(find_window "Output Window" 30)
[ -n "$output" ] || fail "no output window"

# File, Save as..: a click on the menu's title at the left end of the
# menu bar, then the fourth item (New Show, Load, Save, Save as..). A menu
# that a busy machine shows late may miss the keys: Escape, and again.
dialog=
for _ in 1 2 3; do
  xdotool windowactivate --sync "$frame" 2>/dev/null
  if wait_for_menu "$frame" 10; then
    xdotool key Down Down Down Down Return
    dialog=$(find_window "Select a Kovanta File" 10)
    [ -n "$dialog" ] && break
  fi
  xdotool key Escape Escape
done
[ -n "$dialog" ] || fail "File, Save as.. opened no file dialog"
save_through_dialog "$dialog" "$saved"
sleep 0.5
movie=$(unzip -p "$saved" kvn_saved.kvs | sed -n 's/.*<Clip movie="\([^"]*\)".*/\1/p' | head -1)
echo "$test_name: the saved set names the movie \"$movie\""
[ "$movie" = "$demo/demo.mp4" ] || fail "the saved set names \"$movie\", not the movie $demo/demo.mp4 outside its folder"
terminate_and_check 10

# The saved show, started again, plays the demo's movie.
start_kvn "$saved"
wait_for_osc "$port"
output=$(find_window "Output Window" 30)
[ -n "$output" ] || fail "no output window with the saved show"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
level=0
deadline=$((SECONDS + 60))
while [ $SECONDS -lt $deadline ]; do
  import -window "$output" "$home/output.png" 2>/dev/null || fail "import cannot read the output window"
  level=$(identify -format '%[fx:round(255*maxima)]' "$home/output.png") || fail "identify cannot read a picture"
  [ "$level" -gt $black_max ] && break
  sleep 0.2
done
grep -E "ME021|ME009" "$home/kvn.log" && fail "the saved show did not find its movie"
[ "$level" -gt $black_max ] || fail "the output window stayed black with the saved show's patch 1"
echo "$test_name: the saved show's patch 1 shows the movie (brightest channel $level)"
# The second run ends normally too; its close writes the second run.
kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 10 s of SIGTERM"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
grep -q 'runcount="2"' "$config" || fail "config.xml was not written by the second close"
