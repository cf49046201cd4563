#!/usr/bin/env bash
# The Windows settings as an operator meets them, under openbox on a
# two-screen display of the test's own with a throw-away home: the splash
# is painted within 6 s of the start and a key press closes it; Ctrl+4 opens
# "Windows Startup Misc", the page "Window Output" is chosen, the listed
# monitors are ticked and OK pressed. After SIGTERM config.xml holds the
# union of the monitors as the output window's geometry, and at the next
# start the output window opens there.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_windows_dialog_outside_test.sh <KVN executable>}
test_name="Windows settings dialog"
. "$(dirname "$0")/kvn_outside_run.sh"
start_display_with_window_manager 1920 1080 +xinerama -screen 1 1920x1080x24

pick_free_ports in_port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" /></osc>
<windows><misc showsplash=\"1\" /></windows>"

# The splash: painted at once while the start-up goes on, closed by a key.
# It is KVN's visible 640 x 480 window without a name; its picture's blue
# bar lies 220 pixels right of its left edge and 302 below its top.
splash_window() {
  local found X Y WIDTH HEIGHT
  for found in $(xdotool search --all --onlyvisible --pid "$pid" --name '^$' 2>/dev/null); do
    client_geometry "$found" && [ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] && { echo "$found"; return 0; }
  done
}
splash_painted() {
  local X Y WIDTH HEIGHT
  client_geometry "$splash" || return 1
  import -window root -crop "1x1+$((X + 220))+$((Y + 302))" +repage -depth 8 txt:- 2>/dev/null | tail -1 |
    awk '{print $2}' | tr -d '()' | awk -F, '{ exit !($3 > $1 + 50) }'
}
splash_gone() { [ -z "$(splash_window)" ]; }
with_splash=1
started=$SECONDS
start_kvn
splash=
wait_until 6 eval 'splash=$(splash_window); [ -n "$splash" ]' || fail "no splash within 6 s of the start"
wait_until 6 splash_painted || fail "the splash was not painted within 6 s of the start"
shown=$SECONDS
xdotool windowfocus --sync "$splash" 2>/dev/null
xdotool key shift
wait_until 3 splash_gone || fail "a key press did not close the splash"
[ $((SECONDS - shown)) -lt 7 ] || fail "the splash went only after its 8 s"
echo "$test_name: the splash was painted $((shown - started)) s after the start and a key press closed it"
wait_for_osc "$in_port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
click_settle=0.3
xdotool key --clearmodifiers ctrl+4
dialog=$(find_window "Windows Startup Misc" 20)
[ -n "$dialog" ] || fail "Ctrl+4 opened no Windows settings dialog"
bring_forward "$dialog"
client_geometry "$dialog" || fail "no geometry of the dialog"
dialog_x=$X dialog_y=$Y dialog_height=$HEIGHT
# The places of the controls as the dialog lays them out: the tab "Window
# Output", on its page the monitor check boxes side by side, then OK.
click_at $((dialog_x + 178)) $((dialog_y + 23))
monitors=$(xdpyinfo -ext XINERAMA | grep -c "head #")
[ "$monitors" -ge 1 ] || fail "the display lists no monitor"
click_at $((dialog_x + 29)) $((dialog_y + 140))
click_at $((dialog_x + 519)) $((dialog_y + dialog_height - 23))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Windows Startup Misc' >/dev/null 2>&1" ||
  fail "OK did not close the dialog"

terminate_and_check 30
union=$(xdpyinfo -ext XINERAMA | sed -n 's/.*head #[0-9]*: \([0-9]*\)x\([0-9]*\) @ \([0-9-]*\),\([0-9-]*\).*/\3 \4 \1 \2/p' |
  awk 'NR == 1 || $1 < x1 {x1 = $1} NR == 1 || $2 < y1 {y1 = $2}
       NR == 1 || $1 + $3 > x2 {x2 = $1 + $3} NR == 1 || $2 + $4 > y2 {y2 = $2 + $4}
       END {print x1, y1, x2 - x1, y2 - y1}')
read -r ux uy uw uh <<<"$union"
out=$(grep -o '<out [^>]*>' "$config")
for kept in "posX=\"$ux\"" "posY=\"$uy\"" "sizeX=\"$uw\"" "sizeY=\"$uh\"" 'showoutwin="1"' 'removedecoration="1"'; do
  echo "$out" | grep -q "$kept" || fail "config.xml's output window lacks $kept: $out"
done

# The close of the second run is checked by its run count as the first.
sed -i 's/runcount="1"/runcount="0"/' "$config"
start_kvn
wait_for_osc "$in_port"
output=$(find_window "Output Window" 30)
[ -n "$output" ] || fail "no output window at the next start"
wait_until 10 bash -c "client_geometry_is() { xwininfo -id $output | grep -q 'Width: $uw' && xwininfo -id $output | grep -q 'Height: $uh'; }; client_geometry_is" ||
  fail "the output window is not ${uw}x$uh: $(xwininfo -id "$output" | grep -E 'Absolute|Width|Height')"
xwininfo -id "$output" | grep -q "Absolute upper-left X:  $ux" ||
  fail "the output window is not at x $ux: $(xwininfo -id "$output" | grep -E 'Absolute|Width|Height')"
terminate_and_check 30
echo "$test_name: the ticked monitors became the output window's place at the next start"
