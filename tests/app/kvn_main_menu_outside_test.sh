#!/usr/bin/env bash
# The main menu of a running KVN, driven with xdotool on the demo show:
# (a) while the File menu is held open (it shows over the main window) the
#     frames go on: a read of the output window differs from the first (the
#     demo movie plays there, drawn by the same frames as the main window);
# (b) with a settings password, Ctrl+S with a wrong password typed leaves the
#     show file as it was, byte for byte;
# (c) Save as.. (the right password typed) puts the saved show on the recent
#     list; File, Exit and "Shutdown" answered Yes end KVN with status 0 and
#     config.xml keeps the recent show.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_main_menu_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_main_menu_outside_test.sh <KVN executable> <source folder>}
test_name="main menu"
. "$(dirname "$0")/kvn_outside_run.sh"

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
# The demo's settings, OSC on a port of the test's own.
port=$((20000 + $$ % 20000))
mkdir -p "$(dirname "$config")"
sed "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"
# The settings password, where the program has always kept it.
mkdir -p "$XDG_CACHE_HOME/KVN"
printf 'secret' >"$XDG_CACHE_HOME/KVN/password.txt"
cp "$demo/demo.kvn" "$home/demo_before.kvn"
# Its live sign, once a second with the count of frames drawn, to the test.
reply_to_test

start_kvn "$demo/demo.kvn"
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
output=$(find_window "Output Window" 30)
[ -n "$output" ] || fail "no output window"
eval "$(xdotool getwindowgeometry --shell "$frame")"
frame_x=$X frame_y=$Y
eval "$(xdotool getwindowgeometry --shell "$output")"
output_area="${WIDTH}x${HEIGHT}+${X}+${Y}"
read_display_area output_0 "$output_area"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
# The movie opens and plays: the output window changes, and changes again.
wait_until 60 area_differs output_0 "$output_area" || fail "patch 1 showed nothing in the output window"
read_display_area output_0 "$output_area"
wait_until 60 area_differs output_0 "$output_area" || fail "the movie of patch 1 does not play"
# Where the File menu drops down, below its title.
menu_area="200x150+${frame_x}+$((frame_y + 30))"
# differing <a> <b>: the number of pixels that differ between two reads.
differing() { compare -metric AE "$home/$1.png" "$home/$2.png" null: 2>&1 | cut -d' ' -f1; }
# The File menu's title, at the left end of the menu bar.
open_file_menu() { xdotool mousemove "$((frame_x + 20))" "$((frame_y + 12))" click 1; }
# type_password <text>: types into the password dialog and presses Return.
type_password() {
  local dialog
  dialog=$(find_window "Password needed" 10)
  [ -n "$dialog" ] || fail "no password dialog"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.5
}

# (a) The frames go on while the File menu is open.
read_display_area menu_closed "$menu_area"
open_file_menu
wait_until 10 area_differs menu_closed "$menu_area"
cp "$home/menu_closed_now.png" "$home/menu_open.png"
read_display_area output_1 "$output_area"
moved=
wait_until 10 area_differs output_1 "$output_area" && moved=1
shown=$(differing menu_closed menu_open)
changed=$(differing output_1 output_1_now)
xdotool key Escape
sleep 0.3
[ "${shown:-0}" -gt 0 ] 2>/dev/null || fail "a click on File showed no menu"
[ -n "$moved" ] || fail "the output window stood still while the File menu was open"
echo "$test_name: with the File menu open, $changed pixels of the output window changed"

# (b) Ctrl+S with a wrong password changes nothing.
xdotool windowfocus --sync "$frame" 2>/dev/null
xdotool key ctrl+s
type_password wrong
gone=0
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "Password needed" 2>/dev/null)" ] && { gone=1; break; }
  sleep 0.1
done
[ "$gone" -eq 1 ] || fail "Return in the password dialog did not end it"
# Ctrl+S returned (its handler asked the password in a dialog of its own):
# frames are drawn again.
wait_for_frames 5 60 "KVN drew no frames after the password dialog"
cmp -s "$demo/demo.kvn" "$home/demo_before.kvn" || fail "Ctrl+S with a wrong password changed the show file"
echo "$test_name: Ctrl+S with a wrong password left the show file as it was"

# (c) Save as.. with the right password puts the show on the recent list.
saved=$home/saved.kvn
xdotool windowfocus --sync "$frame" 2>/dev/null
xdotool key ctrl+shift+s
type_password secret
save_dialog=""
for _ in $(seq 1 100); do
    save_dialog=$(xdotool search --onlyvisible --pid "$pid" --name "." 2>/dev/null | grep -vx -e "$frame" -e "$output" |
    head -1)
  [ -n "$save_dialog" ] && break
  sleep 0.1
done
[ -n "$save_dialog" ] || fail "Save as.. opened no file dialog"
save_through_dialog "$save_dialog" "$saved"

# File, Exit (the last item but one), the password, "Shutdown": Yes.
open_file_menu
sleep 0.5
xdotool key Up Up Return
type_password secret
question=$(find_window "Shutdown" 10)
[ -n "$question" ] || fail "Exit did not ask \"Shutdown\""
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key Return
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 20 s of answering Yes"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
grep -q "mru_showfile0=\"$saved\"" "$config" || fail "config.xml holds no recent show $saved"
echo "$test_name: File, Exit, Yes ended KVN with status 0; config.xml keeps the recent show"
