#!/usr/bin/env bash
# Art-Net set up in the External IO dialog as an operator does, under
# openbox on a display of the test's own, with a throw-away home and the
# network card 127.0.0.1 stored: Ctrl+1 opens "Midi,Keyboard,DMX", the
# "DMX/Art-Net" tab is chosen, "Open Art-Net" ticked, a short name typed
# and "Connect" pressed; its box "Change Art-Net IP Address" is answered,
# then Cancel closes the dialog. An ArtPoll sent to 127.0.0.1:6454 is
# answered with that short name, and after SIGTERM config.xml keeps what
# "Connect" wrote.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_io_dialog_artnet_outside_test.sh <KVN executable>}
test_name="IO dialog Art-Net"
. "$(dirname "$0")/kvn_outside_run.sh"
start_display_with_window_manager 1600 1000

pick_free_ports in_port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" /></osc>
<io><dmx><artnet networkinterface=\"127.0.0.1\" open_artnet=\"0\" /></dmx></io>"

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
[ "$WIDTH" -gt 900 ] && [ "$HEIGHT" -gt 450 ] || fail "the dialog is ${WIDTH}x$HEIGHT, smaller than its content"
# The places of the controls as the dialog lays them out: the second tab,
# then on its page "Open Art-Net", the short name field and "Connect".
click_at $((dialog_x + 290)) $((dialog_y + 15))
click_at $((dialog_x + 68)) $((dialog_y + 350))
click_at $((dialog_x + 183)) $((dialog_y + 434))
type_text "Dialog node"
click_at $((dialog_x + 531)) $((dialog_y + 350))
box=$(find_window "Change Art-Net IP Address" 20)
[ -n "$box" ] || fail "Connect showed no box: $(grep -i "art-net\|artnet" "$home/kvn.log" | tail -5)"
grep -q "Started artnet on 127.0.0.1" "$home/kvn.log" || fail "Connect did not start Art-Net on 127.0.0.1"
bring_forward "$box"
xdotool key --clearmodifiers Return
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Change Art-Net IP Address' >/dev/null 2>&1" ||
  fail "the box did not close"
bring_forward "$dialog"
click_at $((dialog_x + 575)) $((dialog_y + HEIGHT - 22))
wait_until 10 bash -c "! xdotool search --onlyvisible --name 'Midi,Keyboard,DMX' >/dev/null 2>&1" ||
  fail "Cancel did not close the dialog"

reply=$(python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(5)
s.sendto(b"Art-Net\0" + bytes([0x00, 0x20, 0, 14, 0, 0]), ("127.0.0.1", 6454))
data, _ = s.recvfrom(1024)
print(data[26:44].split(b"\0")[0].decode())') || fail "no ArtPollReply"
[ "$reply" = "Dialog node" ] || fail "the ArtPollReply names '$reply', not the short name typed in the dialog"

terminate_and_check 30
for kept in 'shortname="Dialog node"' 'open_artnet="1"' 'networkinterface="127.0.0.1"'; do
  grep -q "$kept" "$config" || fail "config.xml lost $kept: $(grep -o '<artnet[^>]*>' "$config")"
done
echo "$test_name: Connect in the dialog started Art-Net under the typed short name and kept its settings"
