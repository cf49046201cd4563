#!/usr/bin/env bash
# KVN_EDID_MGR on this system, which has no display library: started as a
# user starts it, it prints the library's line, shows the "Hardware"
# message (and never its main window), and ends with status 0 once the
# message is answered with Return. Its data folder is left as it was.
# Argument: the KVN_EDID_MGR executable. Needs a display (Xvfb) and xdotool.
set -uo pipefail
tool=${1:?usage: kvn_edid_mgr_outside_test.sh <KVN_EDID_MGR executable>}
test_name="EDID manager without a display library"
. "$(dirname "$0")/../app/kvn_outside_run.sh"
data="$XDG_DATA_HOME/KVN_EDID_MGR"
mkdir -p "$data"
printf 'saved edid' >"$data/Projector.edid"
before=$(ls -la --time-style=+%s.%N "$data")

fail() {
  echo "$test_name: $*"
  echo "--- standard output:"; cat "$home/out.log"
  echo "--- standard error:"; cat "$home/err.log"
  exit 1
}

"$tool" >"$home/out.log" 2>"$home/err.log" &
pid=$!

box=$(find_window "^Hardware$" 30)
[ -n "$box" ] || fail "no Hardware message came within 30 s"
[ "$(cat "$home/out.log")" = "Failed to load ADL library" ] || fail "standard output is not the library's line"
frames=$(xdotool search --all --onlyvisible --pid "$pid" --name "EDID Manager" 2>/dev/null)
[ -z "$frames" ] || fail "the main window is shown behind the message"
# The message box is drawn: its pixels are not all one colour.
colours=$(import -window "$box" -depth 8 -format %k info: 2>/dev/null)
[ -n "$colours" ] && [ "$colours" -gt 2 ] || fail "the Hardware message shows nothing ($colours colours)"

xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
xdotool key --window "$box" Return
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "the tool did not end within 10 s of OK"; fi
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the tool ended with status $status"
[ "$(ls -la --time-style=+%s.%N "$data")" = "$before" ] || fail "the data folder changed"
[ "$(cat "$data/Projector.edid")" = "saved edid" ] || fail "a saved EDID changed"
echo "$test_name: printed its line, showed the Hardware message and ended after OK"
