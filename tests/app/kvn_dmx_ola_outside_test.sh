#!/usr/bin/env bash
# OLA as the lighting console and as the pixel-mapped fixture, on the demo
# show. OLA (olad with its Art-Net and E1.31 plugins) and KVN each run in a
# network namespace of this test, joined by a link on 127.0.100.0/24
# (kvn_ola_peer_network.sh). KVN listens for Art-Net on 127.0.100.2 and for
# sACN universe 2; mapping lines pass DMX 1/1 and 2/1 to the active layer's
# opacity. Levels set with ola_set_dmx black the output window and show the
# movie again (read from the X server with ImageMagick's import):
#   - over Art-Net (OLA universe 1 on Art-Net universe 1);
#   - over sACN (OLA universe 2 on sACN universe 2);
#   - OLA at priority 100 under an sACN sender at 150 does nothing until
#     that sender ends its stream.
# Then the DMX receiver's Art-Net output (a test program in KVN's namespace
# queues blocks for Art-Net universe 3) is recorded by ola_recorder on OLA's
# Art-Net input.
# Arguments: the KVN executable, the source folder (for scripts/demo.sh)
# and the DMX receiver's output program (kvn_dmx_artnet_peer_output).
set -uo pipefail
kvn=${1:?usage: kvn_dmx_ola_outside_test.sh <KVN executable> <source folder> <output program>}
source_dir=${2:?usage: kvn_dmx_ola_outside_test.sh <KVN executable> <source folder> <output program>}
peer_output=${3:?usage: kvn_dmx_ola_outside_test.sh <KVN executable> <source folder> <output program>}
test_name="DMX with OLA"

# The first run makes the network and olad, then runs this script again in
# KVN's namespace; its exit trap removes everything, whatever that run does.
if [ -z "${KVN_OLA_PEER_NETNS:-}" ]; then
  . "$(dirname "$0")/kvn_ola_peer_network.sh"
  ola_make_network
  ola_start
  ola_patch_port "$artnet_device" 1 1
  ola_patch_port "$e131_device" 0 2
  ola_patch_port "$artnet_device" 2 3 -i
  ip netns exec "$ola_kvn_netns" env KVN_OLA_PEER_NETNS="$ola_peer_netns" KVN_OLA_WORK="$ola_work" \
    bash "$0" "$@"
  exit $?
fi

. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

black_max=8
kvn_address=127.0.100.2

# ola <command>...: an OLA tool in OLA's namespace.
ola() { ip netns exec "$KVN_OLA_PEER_NETNS" "$@"; }

make_demo
pick_free_port in_port

# The demo's settings with the test's OSC port, Art-Net on KVN's end of the
# link (taking datagrams from loopback-range senders: OLA's end of the
# link is one), sACN universe 2 on DMX universe 2, and two mapping lines:
# DMX 1/1 and 2/1 pass their values to the opacity.
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" \
  -e "s|</Configuration0>|<io><dmx><artnet open_artnet=\"1\" networkinterface=\"$kvn_address\" receive_local=\"1\" shortname=\"KVN outside\" /><sacn sacn_open=\"1\" sacn_universe_mapping=\"2;2;\" /></dmx></io>\n<dmxmappings><config0><iomapline keyA=\"0\" keyB=\"1\" receiver=\"/kvn/track/active/layer/active/opacity\" type=\"1\" delta=\"0\" time=\"0\" /><iomapline keyA=\"1\" keyB=\"1\" receiver=\"/kvn/track/active/layer/active/opacity\" type=\"1\" delta=\"0\" time=\"0\" /></config0></dmxmappings>\n</Configuration0>|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" && grep -q "open_artnet" "$config" ||
  fail "the demo's settings are not as this test expects"

start_kvn "$demo/demo.kvn"
wait_for_osc "$in_port"
grep -q "Started artnet on $kvn_address" "$home/kvn.log" || fail "Art-Net did not start on $kvn_address"
grep -q "sACN open:OK" "$home/kvn.log" || fail "sACN did not open"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# ola_level <universe> <level>: OLA sets the universe's channel 1 to the
# level (a console repeats its universes: wait_for runs it all along).
ola_level() { ola ola_set_dmx -u "$1" -d "$2" || fail "ola_set_dmx -u $1 -d $2 failed"; }

oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
wait_for shown 60 "the movie does not show after patch 1 was played"

# The receiver posts changes only: both universes go to 255 while the
# opacity, set to 0 over OSC, blacks the window; each level taken shows
# the movie again.
send /kvn/track/active/layer/active/opacity f 0
wait_for black 10 "opacity 0 over OSC does not black the window"
wait_for shown 10 "OLA's level 255 on Art-Net universe 1 does not show the movie" ola_level 1 255
send /kvn/track/active/layer/active/opacity f 0
wait_for black 10 "opacity 0 over OSC does not black the window"
wait_for shown 10 "OLA's level 255 on sACN universe 2 does not show the movie" ola_level 2 255
wait_for black 10 "OLA's level 0 on Art-Net universe 1 does not black the window" ola_level 1 0
wait_for shown 10 "OLA's level 255 on Art-Net universe 1 does not show the movie again" ola_level 1 255
wait_for black 10 "OLA's level 0 on sACN universe 2 does not black the window" ola_level 2 0
wait_for shown 10 "OLA's level 255 on sACN universe 2 does not show the movie again" ola_level 2 255

# An sACN sender at priority 150 holds universe 2 at 255 (unicast to
# 127.0.0.1, every 100 ms) until the file $stop appears (60 s at most), then
# ends its stream. OLA's levels here go at priority 100 with
# ola_streaming_client: OLA's 0 blacks the window first, and the sender's
# 255 shows the movie once it holds the universe.
wait_for black 10 "OLA's level 0 on sACN universe 2 does not black the window" ola_level 2 0
stop=$home/desk.stop
python3 -c '
import os, socket, sys, time
def packet(sequence, options):
    slots = bytes([255]) + bytes(511)
    frame = bytearray(638)
    frame[0:16] = bytes([0, 0x10, 0, 0]) + b"ASC-E1.17\0\0\0"
    frame[16:18] = (0x7000 | (638 - 16)).to_bytes(2, "big")
    frame[18:22] = (4).to_bytes(4, "big")
    frame[22:38] = bytes(range(1, 17))
    frame[38:40] = (0x7000 | (638 - 38)).to_bytes(2, "big")
    frame[40:44] = (2).to_bytes(4, "big")
    frame[44:64] = b"KVN test desk".ljust(20, b"\0")
    frame[108] = 150
    frame[111] = sequence & 0xFF
    frame[112] = options
    frame[113:115] = (2).to_bytes(2, "big")
    frame[115:117] = (0x7000 | (638 - 115)).to_bytes(2, "big")
    frame[117:125] = bytes([2, 0xA1, 0, 0, 0, 1]) + (513).to_bytes(2, "big")
    frame[125] = 0
    frame[126:638] = slots
    return bytes(frame)
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
end = time.time() + 60
sequence = 0
while time.time() < end and not os.path.exists(sys.argv[1]):
    s.sendto(packet(sequence, 0), ("127.0.0.1", 5568))
    sequence += 1
    time.sleep(0.1)
for _ in range(3):
    s.sendto(packet(sequence, 0x40), ("127.0.0.1", 5568))
    sequence += 1' "$stop" &
desk=$!
wait_for shown 30 "the sACN sender at priority 150 does not show the movie over OLA's 0 at 100"
# While the sender at 150 lasts, OLA's 0 at 100 changes nothing.
for _ in 1 2 3 4 5; do
  ola ola_streaming_client --priority 100 -u 2 -d 0 || fail "ola_streaming_client failed"
  level=$(brightest)
  [ "$level" -gt $black_max ] || fail "OLA at priority 100 blacked the window under a sender at 150"
  sleep 0.3
done
touch "$stop"
wait "$desk" || fail "the sACN sender at priority 150 failed"
wait_for black 10 "OLA's level 0 does not take over once the sender at 150 ended its stream" ola_level 2 0

terminate_and_check 30

# The DMX receiver's Art-Net output, recorded by OLA on its Art-Net input
# (OLA universe 3 on Art-Net universe 3).
recording=$KVN_OLA_WORK/universe3.show
# ola_recorder records until interrupted (its --duration bounds playback).
ola timeout -s INT 7 ola_recorder -r "$recording" -u 3 >"$home/recorder.log" 2>&1 &
recorder=$!
# The recorder writes its file's header once it is connected to olad, then
# registers for the universe.
recording_begun() { [ -s "$recording" ]; }
wait_until 5 recording_begun || { cat "$home/recorder.log"; fail "ola_recorder did not begin $recording within 5 s"; }
KVN_ARTNET_PEER_INTERFACE=$kvn_address KVN_ARTNET_PEER_SECONDS=3 "$peer_output" >"$home/peer.log" 2>&1 ||
  { cat "$home/peer.log"; fail "the DMX receiver's output program failed"; }
wait "$recorder"
[ $? -eq 124 ] || { cat "$home/recorder.log"; fail "ola_recorder ended before it was interrupted"; }
expected="3 11,22,33,0,0,0,0,0,0,200,0,"
grep -q "^$expected" "$recording" ||
  { cat "$home/recorder.log"; head -c 400 "$recording"; fail "OLA did not record the queued blocks on Art-Net universe 3"; }

echo "DMX with OLA test: OLA's Art-Net and sACN levels moved the opacity, priority 150 held over OLA's 100," \
  "and OLA recorded KVN's Art-Net output"
