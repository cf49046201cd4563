#!/usr/bin/env bash
# KVN started where OpenGL cannot be set up (a display without GLX, managed
# by openbox) ends cleanly: it logs the coded message "S046: Cannot set up
# OpenGL: ...", shows it in an error box, and once the box is answered
# ends with a failure status of its own, not by a signal, and writes no
# crash report.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_no_opengl_outside_test.sh <KVN executable>}
test_name="no OpenGL test"
. "$(dirname "$0")/kvn_outside_run.sh"

start_display_with_window_manager 1280 720 -extension GLX
if xdpyinfo 2>/dev/null | grep -q GLX; then fail "the display $DISPLAY offers GLX"; fi
write_config ""
start_kvn

box=$(find_window "^Error$" 60)
[ -n "$box" ] || fail "KVN showed no error box (it is $(kill -0 "$pid" 2>/dev/null && echo running || echo gone))"
grep -q "S046: Cannot set up OpenGL: " "$home/kvn.log" || fail "no S046 message in the log"

# The box answered as a user does: focused, then Return on its OK button.
answered=$SECONDS
deadline=$((SECONDS + 30))
while kill -0 "$pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  xdotool windowactivate --sync "$box" key Return 2>/dev/null
  sleep 0.5
done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of the box being answered"
wait "$pid"
status=$?
pid=
[ "$status" -ne 0 ] || fail "KVN ended with status 0 although it could not start"
# bash's status of a process that a signal ended: 128 + the signal.
if [ "$status" -gt 128 ] && [ "$status" -le 192 ]; then fail "KVN ended by signal $((status - 128))"; fi
check_no_sanitizer_report
if [ -d "$XDG_CACHE_HOME/KVN/minidumps" ] && [ -n "$(ls -A "$XDG_CACHE_HOME/KVN/minidumps")" ]; then
  fail "a crash report was written"
fi
echo "$test_name: S046 logged and shown in a box; KVN ended with status $status $((SECONDS - answered)) s after the box was answered"
