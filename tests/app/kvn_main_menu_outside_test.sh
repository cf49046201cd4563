#!/usr/bin/env bash
# The main menu of a running KVN, driven with xdotool on the demo show:
# (a) while the File menu is held open the frames go on: two reads of the
#     main window 1 s apart differ (the demo movie plays);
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

"$kvn" "$demo/demo.kvn" >"$home/kvn.log" 2>&1 &
pid=$!
for _ in $(seq 1 300); do
  grep -q "Started listening osc on port $port" "$home/kvn.log" && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.1
done
grep -q "Started listening osc on port $port" "$home/kvn.log" || fail "KVN did not listen for OSC within 30 s"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend failed"
sleep 2  # the movie opens and plays
eval "$(xdotool getwindowgeometry --shell "$frame")"
frame_x=$X frame_y=$Y frame_w=$WIDTH frame_h=$HEIGHT

# read_frame <name>: the main window's area as the display shows it.
read_frame() {
  import -window root -crop "${frame_w}x${frame_h}+${frame_x}+${frame_y}" +repage "$home/$1.png" 2>/dev/null ||
    fail "import cannot read the display"
}
# differing <a> <b>: the number of pixels that differ between two reads.
differing() { compare -metric AE "$home/$1.png" "$home/$2.png" null: 2>&1 | cut -d' ' -f1; }
# The File menu's title, at the left end of the menu bar.
open_file_menu() { xdotool mousemove "$((frame_x + 20))" "$((frame_y + 12))" click 1; }
# The id of a visible window of KVN named $1 that is not the main window,
# waiting up to $2 seconds.
find_dialog() {
  local found
  for _ in $(seq 1 $(($2 * 10))); do
    found=$(xdotool search --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | grep -vx "$frame" | head -1)
    if [ -n "$found" ]; then echo "$found"; return 0; fi
    sleep 0.1
  done
}
# type_password <text>: types into the password dialog and presses Return.
type_password() {
  local dialog
  dialog=$(find_dialog "Password needed" 10)
  [ -n "$dialog" ] || fail "no password dialog"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool type --window "$dialog" --delay 20 "$1"
  xdotool key --window "$dialog" Return
  sleep 0.5
}

# (a) The frames go on while the File menu is open.
open_file_menu
sleep 0.5
read_frame menu_open_1
sleep 1
read_frame menu_open_2
changed=$(differing menu_open_1 menu_open_2)
xdotool key Escape
sleep 0.3
[ "${changed:-0}" -gt 0 ] 2>/dev/null || fail "the main window did not change while the File menu was open ($changed pixels)"
echo "$test_name: with the File menu open, $changed pixels of the main window changed in 1 s"

# (b) Ctrl+S with a wrong password changes nothing.
xdotool windowfocus --sync "$frame" 2>/dev/null
xdotool key --window "$frame" ctrl+s
type_password wrong
# The dialog asks again until the right password or Cancel.
dialog=$(find_dialog "Password needed" 5)
[ -n "$dialog" ] || fail "a wrong password did not leave the password dialog asking"
xdotool key --window "$dialog" Escape
sleep 1
cmp -s "$demo/demo.kvn" "$home/demo_before.kvn" || fail "Ctrl+S with a wrong password changed the show file"
echo "$test_name: Ctrl+S with a wrong password left the show file as it was"

# (c) Save as.. with the right password puts the show on the recent list.
saved=$home/saved.kvn
xdotool windowfocus --sync "$frame" 2>/dev/null
xdotool key --window "$frame" ctrl+shift+s
type_password secret
save_dialog=""
for _ in $(seq 1 100); do
  save_dialog=$(xdotool search --onlyvisible --pid "$pid" --name "." 2>/dev/null | grep -vx "$frame" |
    while read -r w; do [ "$(xdotool getwindowname "$w")" != "Output Window" ] && echo "$w"; done | head -1)
  [ -n "$save_dialog" ] && break
  sleep 0.1
done
[ -n "$save_dialog" ] || fail "Save as.. opened no file dialog"
xdotool windowfocus --sync "$save_dialog" 2>/dev/null
sleep 0.5
xdotool key --window "$save_dialog" ctrl+a
xdotool type --window "$save_dialog" --delay 20 "$saved"
xdotool key --window "$save_dialog" Return
for _ in $(seq 1 100); do [ -s "$saved" ] && break; sleep 0.1; done
[ -s "$saved" ] || fail "Save as.. wrote no show at $saved"

# File, Exit (the last item but one), the password, "Shutdown": Yes.
open_file_menu
sleep 0.5
xdotool key Up Up Return
type_password secret
question=$(find_dialog "Shutdown" 10)
[ -n "$question" ] || fail "Exit did not ask \"Shutdown\""
xdotool windowfocus --sync "$question" 2>/dev/null
xdotool key --window "$question" Return
for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 20 s of answering Yes"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
grep -q "mru_showfile0=\"$saved\"" "$config" || fail "config.xml holds no recent show $saved"
echo "$test_name: File, Exit, Yes ended KVN with status 0; config.xml keeps the recent show"
