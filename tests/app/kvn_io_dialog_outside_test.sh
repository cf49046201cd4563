#!/usr/bin/env bash
# The External IO dialog driven as an operator does, under openbox on a
# display of the test's own, with a throw-away home and OSC on 127.0.0.1:
# Ctrl+1 on the main window opens "Midi,Keyboard,DMX" on the DMX receiver;
# "+" adds a line, "1/5" is typed as its event and /kvn/render/opacity as
# its target (a new line passes the value), "Apply" hands it to the
# receiver and Cancel closes the dialog. Then liblo's oscsend simulates
# "dmx 1/5 0" and "info" on /kvn/render/opacity answers 0 to a listener on
# 127.0.0.1; after SIGTERM config.xml holds the line.
# Keys go by the dialog's focus order: the receiver choice has the focus
# when the dialog opens, and Tab walks the page's controls in the order
# they were made.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_io_dialog_outside_test.sh <KVN executable>}
test_name="IO dialog"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
start_display_with_window_manager 1600 1000
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

pick_free_ports in_port reply_port
write_config "<osc receive=\"1\" sendingreply=\"1\" sendlivesign=\"0\">
  <receiving address=\"2130706433\" port=\"$in_port\" />
  <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" />
  <sending address=\"127.0.0.1\" />
</osc>"
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn
wait_for_osc "$in_port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"

# Clicks (at points of the dialog's own area) rest 0.3 s after.
click_settle=0.3
# type_text <text>: replaces the focused field's text.
type_text() {
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 30 "$1"
  sleep 0.2
}

xdotool key --clearmodifiers ctrl+1
dialog=$(find_window "Midi,Keyboard,DMX" 20)
[ -n "$dialog" ] || fail "Ctrl+1 opened no External IO dialog"
bring_forward "$dialog"
client_geometry "$dialog" || fail "no geometry of the dialog"
dialog_x=$X dialog_y=$Y
# The places of the controls in the dialog as its content lays it out
# (its size follows the tallest page; the event list takes the height the
# first page has to spare): "+" in the button grid under the event list,
# the learn field, the "Receiver" field, "Apply" (left of "Show Javascript
# Console" in its row) and "Cancel"; "+", "Apply" and "Cancel" counted from
# the dialog's bottom edge.
[ "$WIDTH" -gt 900 ] && [ "$HEIGHT" -gt 450 ] || fail "the dialog is ${WIDTH}x$HEIGHT, smaller than its content"
click_at $((dialog_x + 199)) $((dialog_y + HEIGHT - 119))
click_at $((dialog_x + 523)) $((dialog_y + 80))
type_text "1/5"
click_at $((dialog_x + 689)) $((dialog_y + 149))
type_text "/kvn/render/opacity"
click_at $((dialog_x + 591)) $((dialog_y + HEIGHT - 71))
click_at $((dialog_x + 575)) $((dialog_y + HEIGHT - 22))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Midi,Keyboard,DMX' >/dev/null 2>&1" ||
  fail "Cancel did not close the dialog"

# ask <address> <arguments...>: sends them and prints the first new reply
# about the address, waiting up to 10 s (nothing when none came).
ask() {
  local line before
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$@"
  for _ in $(seq 1 100); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then echo "$line"; return 0; fi
    sleep 0.1
  done
}

is_zero() { awk -v v="$1" 'BEGIN { exit !(v != "" && v + 0 == 0) }'; }

before=$(ask /kvn/render/opacity s info)
is_zero "${before##* }" && fail "the opacity is 0 before DMX 1/5 moved it"
[ -n "$before" ] || fail "no reply to /kvn/render/opacity info: $(cat "$replies")"
send /kvn/io/simulate s "dmx 1/5 0"
value=
for _ in $(seq 1 50); do
  value=$(ask /kvn/render/opacity s info)
  is_zero "${value##* }" && break
  sleep 0.1
done
is_zero "${value##* }" || fail "DMX 1/5 at 0 did not reach the opacity: '$before' then '$value'"

terminate_and_check 30
grep -q '<iomapline keyA="0" keyB="5" receiver="/kvn/render/opacity"' "$config" ||
  fail "config.xml holds no line for DMX 1/5: $(grep -o '<dmxmappings>.*' "$config" | head -c 400)"
echo "$test_name: a line typed into the dialog drove the opacity from DMX 1/5 and was kept in config.xml"
