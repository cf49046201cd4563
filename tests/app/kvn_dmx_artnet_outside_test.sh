#!/usr/bin/env bash
# A lighting console's fader over Art-Net on 127.0.0.1, on the demo show:
# KVN's Art-Net node listens on 127.0.0.1 with a mapping line from DMX 1/1
# to the active layer's opacity. ArtDmx datagrams from a socket of this
# machine move the fader: level 0 blacks the output window, 255 shows the
# movie again (read from the X server with ImageMagick's import). An ArtPoll
# is answered with an ArtPollReply that names the node.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_dmx_artnet_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_dmx_artnet_outside_test.sh <KVN executable> <source folder>}
test_name="DMX Art-Net"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

black_max=8

make_demo
pick_free_port in_port

# The demo's settings with the test's OSC port, Art-Net on 127.0.0.1 and one
# mapping line: DMX universe 1, channel 1 passes its value to the opacity.
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" \
  -e "s|</Configuration0>|<io><dmx><artnet open_artnet=\"1\" networkinterface=\"127.0.0.1\" shortname=\"KVN outside\" /></dmx></io>\n<dmxmappings><config0><iomapline keyA=\"0\" keyB=\"1\" receiver=\"/kvn/track/active/layer/active/opacity\" type=\"1\" delta=\"0\" time=\"0\" /></config0></dmxmappings>\n</Configuration0>|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" && grep -q "open_artnet" "$config" ||
  fail "the demo's settings are not as this test expects"

start_kvn "$demo/demo.kvn"
wait_for_osc "$in_port"
grep -q "Started artnet on 127.0.0.1" "$home/kvn.log" || fail "Art-Net did not start on 127.0.0.1"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# artnet <level>: one ArtDmx to universe 1 with channel 1 at level.
artnet() {
  python3 -c '
import socket, sys
levels = bytes([int(sys.argv[1])]) + bytes(511)
packet = b"Art-Net\0" + bytes([0x00, 0x50, 0, 14, 0, 0, 1, 0, 2, 0]) + levels
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.sendto(packet, ("127.0.0.1", 6454))' "$1" || fail "cannot send an ArtDmx"
}

oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
wait_for shown 60 "the movie does not show after patch 1 was played"

artnet 255
wait_for black 5 "a level of 0 on DMX 1/1 does not black the window" artnet 0
wait_for shown 5 "a level of 255 on DMX 1/1 does not show the movie again" artnet 255

reply=$(python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(5)
s.sendto(b"Art-Net\0" + bytes([0x00, 0x20, 0, 14, 0, 0]), ("127.0.0.1", 6454))
data, _ = s.recvfrom(1024)
print(len(data), data[9], data[26:44].split(b"\0")[0].decode())') || fail "no ArtPollReply"
[ "$reply" = "239 33 KVN outside" ] || fail "unexpected ArtPollReply: $reply"

terminate_and_check 30
echo "DMX Art-Net test: a fader on DMX 1/1 blacked and showed the movie; the poll was answered"
