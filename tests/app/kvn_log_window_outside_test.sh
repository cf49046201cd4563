#!/usr/bin/env bash
# The log window fetched with Ctrl+Shift, on a display of its own under
# openbox as on an operator's desktop:
# (a) with the log window closed, Ctrl+Shift held over the main window
#     opens it next to the pointer;
# (b) closed again with its "Log" menu's Ctrl+W, a quick Ctrl+Shift+X (a
#     shortcut's chord, as Ctrl+Shift+S is) leaves it closed.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_log_window_outside_test.sh <KVN executable>}
test_name="log window"
. "$(dirname "$0")/kvn_outside_run.sh"

start_display_with_window_manager 1400 900
start_kvn
frame=$(find_window " - 64 Bit" 60)
[ -n "$frame" ] || fail "no main window"
eval "$(xdotool getwindowgeometry --shell "$frame")"
pointer_x=$((X + WIDTH / 2)) pointer_y=$((Y + HEIGHT / 2))
xdotool mousemove "$pointer_x" "$pointer_y"

# log_window_shown: the id of the visible log window, empty when closed.
log_window_shown() { xdotool search --all --onlyvisible --pid "$pid" --name "Log Window" 2>/dev/null | head -1; }
[ -z "$(log_window_shown)" ] || fail "the log window is open at start"

# (a) Ctrl+Shift held opens the closed log window at the pointer.
xdotool keydown ctrl+shift
log=
for _ in $(seq 1 100); do
  log=$(log_window_shown)
  [ -n "$log" ] && break
  sleep 0.1
done
# Where it came to rest while the keys were still held.
sleep 0.3
[ -n "$log" ] && eval "$(xdotool getwindowgeometry --shell "$log")"
xdotool keyup ctrl+shift
[ -n "$log" ] || fail "holding Ctrl+Shift for 10 s did not open the closed log window"
# The frame's corner 10 pixels right of and below the pointer; openbox's
# decoration may sit in between.
dx=$((X - pointer_x)) dy=$((Y - pointer_y))
if [ "$dx" -lt 0 ] || [ "$dx" -gt 60 ] || [ "$dy" -lt 0 ] || [ "$dy" -gt 60 ]; then
  fail "the log window opened at $X,$Y, not next to the pointer at $pointer_x,$pointer_y"
fi
echo "$test_name: Ctrl+Shift opened the closed log window at $X,$Y (pointer at $pointer_x,$pointer_y)"

# (b) Its menu's Ctrl+W closes it; a shortcut's quick chord does not open it.
xdotool windowactivate --sync "$log" 2>/dev/null
xdotool key ctrl+w
for _ in $(seq 1 50); do [ -z "$(log_window_shown)" ] && break; sleep 0.1; done
[ -z "$(log_window_shown)" ] || fail "Ctrl+W (Log, Close) left the log window open"
xdotool mousemove "$pointer_x" "$pointer_y"
xdotool key ctrl+shift+x
for _ in $(seq 1 15); do
  [ -z "$(log_window_shown)" ] || fail "a quick Ctrl+Shift+X opened the log window"
  sleep 0.1
done
echo "$test_name: Ctrl+W closed it; a quick Ctrl+Shift+X left it closed"

terminate_and_check 30
