#!/usr/bin/env bash
# Unattended running from outside, one start of KVN under openbox with a
# throw-away home and message boxes on: Ctrl+5 opens "Stability and
# Performance", whose "Set password" asks twice with masked entries and
# writes the private password record; OK closes the dialog. "Go Kiosk
# Mode" asks the password and lays the overlay over the editor; its click
# opens the kiosk dialog, whose "Select show" lists the entry of the
# program folder's kioskmode.xml; "Select" asks the password and runs the
# entry's "dmx 1/5 0.5", which a DMX line passes to /kvn/render/opacity,
# and "info" over OSC reads 0.5. A close request asks "Password needed": a
# wrong password keeps KVN running; the right one brings the program's own
# "Kovanta: Shutdown" box, whose Return ends KVN with status 0.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_unattended_outside_test.sh <KVN executable>}
test_name="unattended running"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
start_display_with_window_manager 1600 1000
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

make_program_folder "$home/program"
cat >"$home/program/kioskmode.xml" <<'KIOSK'
<KioskMode>
  <show EntryTitle="Half light" EntryCommand="dmx 1/5 0.5" EntryDescription="The opacity at one half" />
</KioskMode>
KIOSK
chmod 644 "$home/program/kioskmode.xml"
password="Pa55 word"

pick_free_ports in_port reply_port
write_config "<osc receive=\"1\" sendingreply=\"1\" sendlivesign=\"0\">
  <receiving address=\"2130706433\" port=\"$in_port\" />
  <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" />
  <sending address=\"127.0.0.1\" />
</osc>
<dmxmappings><config0><iomapline keyA=\"0\" keyB=\"5\" receiver=\"/kvn/render/opacity\" type=\"1\" delta=\"0\" time=\"0\" />
</config0></dmxmappings>"
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn
wait_for_osc "$in_port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"

# ask <address>: the value of the next reply to "info" (10 s).
ask() {
  local before line
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$1" s info
  for _ in $(seq 1 100); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then echo "${line##* }"; return 0; fi
    sleep 0.1
  done
}
near() { awk -v v="$1" -v w="$2" 'BEGIN { exit !(v != "" && v - w < 0.001 && w - v < 0.001) }'; }
# active_named <regex>: the active window's name matches.
active_named() { xdotool getactivewindow getwindowname 2>/dev/null | grep -qE "$1"; }
# type_into_active <regex> <text>: waits (10 s) for the active window named
# so, types the text and Return.
type_into_active() {
  wait_until 10 active_named "$1" || fail "no active window named '$1' (active: $(xdotool getactivewindow getwindowname 2>&1))"
  sleep 0.3
  xdotool type --delay 20 "$2"
  xdotool key Return
}
# click_in <window> <x> <y>: a click at the window's client pixel (x, y).
click_in() {
  client_geometry "$1" || fail "window $1 is gone"
  click_at $((X + $2)) $((Y + $3))
}

# Ctrl+5: the Stability and Performance dialog.
xdotool key ctrl+5
stability=$(find_window "Stability and Performance" 20)
[ -n "$stability" ] || fail "Ctrl+5 opened no Stability and Performance dialog"
sleep 0.5  # laid out and drawn
# "Set password" asks twice, each with an empty, untitled masked entry.
click_in "$stability" 77 119
type_into_active '^$' "$password"
type_into_active '^$' "$password"
record=$XDG_CONFIG_HOME/KVN/config/password.key
wait_until 10 test -s "$record" || fail "the two entries wrote no password record"
[ "$(stat -c %a "$record")" = 600 ] || fail "the password record may be read by others: $(stat -c %a "$record")"
grep -q "Pa55" "$record" && fail "the password record holds the password"
wait_until 10 active_named "Stability and Performance" || fail "the Stability dialog is not active again"
click_in "$stability" 153 276  # OK
wait_until 10 sh -c "! xwininfo -id $stability 2>/dev/null | grep -q IsViewable" ||
  fail "OK did not close the Stability and Performance dialog"
echo "$test_name: Ctrl+5 and \"Set password\" wrote a private password record"

# "Go Kiosk Mode", the File menu's last row, asks the password.
bring_forward "$frame"
client_geometry "$frame"
main_x=$X main_y=$Y main_width=$WIDTH main_height=$HEIGHT
click_at $((main_x + 20)) $((main_y + 12))
xdotool key Up Return
type_into_active "Password needed" "$password"

# open_kiosk_dialog: the pointer rests on the overlay until a frame has
# taken it there (the overlay brightens under it), then clicks; the "Kiosk
# Mode" dialog in $kiosk.
point_x=$((main_x + 40)) point_y=$((main_y + main_height - 40))
pixel_at_point() {
  import -window root -crop "1x1+${point_x}+${point_y}" +repage -depth 8 txt:- 2>/dev/null | tail -1 | awk '{print $2}'
}
# overlay_drawn: the point shows the overlay's red over the grey.
overlay_drawn() {
  pixel_at_point | tr -d '()' | awk -F, '{ exit !($1 > $2 + 30) }'
}
open_kiosk_dialog() {
  local unhovered
  xdotool mousemove $((main_x + main_width + 100)) $((main_y + 200))  # off the main window
  wait_until 10 overlay_drawn || fail "no kiosk overlay at the main window's bottom left within 10 s"
  unhovered=$(pixel_at_point)
  xdotool mousemove "$point_x" "$point_y"
  wait_until 10 sh -c "[ \"\$(import -window root -crop 1x1+${point_x}+${point_y} +repage -depth 8 txt:- 2>/dev/null | tail -1 | awk '{print \$2}')\" != '$unhovered' ]" ||
    fail "no kiosk overlay brightened under the pointer within 10 s"
  xdotool click 1
  kiosk=$(find_window "Kiosk Mode" 20)
  [ -n "$kiosk" ] || fail "a click on the overlay opened no Kiosk Mode dialog"
  sleep 0.5  # laid out and drawn
}
open_kiosk_dialog
before=$(ask /kvn/render/opacity)
[ -n "$before" ] || fail "no reply to /kvn/render/opacity info: $(cat "$replies")"
near "$before" 0.5 && fail "the opacity is 0.5 before the kiosk entry ran"
# "Select show" lists the entry, its description shown; "Select" asks the
# password, runs the entry and closes the dialog.
click_in "$kiosk" 160 298
type_into_active "Password needed" "$password"
wait_until 10 sh -c "! xwininfo -id $kiosk 2>/dev/null | grep -q IsViewable" || fail "Select did not close the kiosk dialog"
value=
for _ in $(seq 1 50); do
  value=$(ask /kvn/render/opacity)
  near "$value" 0.5 && break
  sleep 0.1
done
near "$value" 0.5 || fail "the kiosk entry did not move the opacity to 0.5: '$before' then '$value'"
echo "$test_name: the kiosk entry of kioskmode.xml, selected with the password, set the opacity to $value"

# close_request: Alt+F4 to the main window, as openbox passes it on.
close_request() {
  bring_forward "$frame"
  xdotool key alt+F4
}
close_request
type_into_active "Password needed" "wrong words"
no_password_dialog() { [ -z "$(find_window "Password needed" 1)" ]; }
wait_until 10 no_password_dialog || fail "the password dialog stayed after the wrong password"
kill -0 "$pid" 2>/dev/null || fail "a wrong password let KVN close"
[ -z "$(find_window "Kovanta: Shutdown" 1)" ] || fail "a wrong password brought the Shutdown box"
close_request
type_into_active "Password needed" "$password"
shutdown_box=$(find_window "Kovanta: Shutdown" 10)
[ -n "$shutdown_box" ] || fail "the right password brought no \"Kovanta: Shutdown\" box"
wait_until 10 active_named "Kovanta: Shutdown" || fail "the Shutdown box is not active"
xdotool key Return
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Return on the Shutdown box did not end KVN within 10 s"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
check_no_sanitizer_report
grep -q 'runcount="1"' "$config" || fail "config.xml was not written by the close"
echo "$test_name: a wrong password kept KVN running; the right one and Return on \"Kovanta: Shutdown\" ended it with status 0"
