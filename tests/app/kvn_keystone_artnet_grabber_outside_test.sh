#!/usr/bin/env bash
# An Art-Net grabber on the main road: the demo's show with a movie of one
# colour (ffmpeg) in patch 1, played by "/kvn/set i 1" from liblo's oscsend,
# Art-Net on 127.0.0.1, and "/kvn/master/load_keystonefile" of a mapping of
# one warp element over the whole output and an Art-Net grabber of 2 x 1
# pixels (RGB) over its middle, sending from universe 2, channel 5. A
# socket of the test on 127.0.0.1:6454 receives KVN's ArtDmx datagrams:
# universe 2 carries the movie's colour on channels 5..10.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_keystone_artnet_grabber_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_keystone_artnet_grabber_outside_test.sh <KVN executable> <source folder>}
test_name="keystone Art-Net grabber"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

# Per channel, of 255 (the movie is YUV).
tolerance=12
want_r=200
want_g=60
want_b=20

make_demo
ffmpeg -v error -y -f lavfi -i "color=0xC83C14:size=640x360:rate=25" -t 4 -c:v libx264 -pix_fmt yuv420p -g 25 \
  "$demo/colour.mp4" || fail "ffmpeg cannot make the movie"
show_with_movie colour

# element <type> <name> <x1> <y1> <x2> <y2>: a base element over the
# rectangle, placed at (0, 0); its grid pivots column-major.
element() {
  printf '<Keystone2Element fopacity="1" iprecision="2" inumpivots="2" iscale="100" keystone_element_name="%s" construction_mode="0" type="%s">' "$2" "$1"
  printf '<Pivot scale="1" transX="0" transY="0" transZ="0" />'
  keystone_pivot 0 0 "$3" "$4"
  keystone_pivot 0 1 "$3" "$6"
  keystone_pivot 1 0 "$5" "$4"
  keystone_pivot 1 1 "$5" "$6"
  printf '</Keystone2Element>'
}
{
  printf '<KovantaKeystone2File Version="5014">'
  element 0 "Element 1" 0 0 1 1
  printf '<Keystone2Grabber_ARTNET dmx_offset="4" artnet_universe_start_value="2" artnet_output_type="0" size_x="2" size_y="1">'
  printf '<ColorMatrixControl damp_up="0" damp_down="0" />'
  element 5 "Strip" 0.4 0.4 0.6 0.6
  printf '</Keystone2Grabber_ARTNET>'
  printf '</KovantaKeystone2File>'
} >"$home/grabber.kvnkeystone2"
xmllint --noout "$home/grabber.kvnkeystone2" || fail "the keystone file is not well-formed"

pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" \
  -e "s|</Configuration0>|<io><dmx><artnet open_artnet=\"1\" networkinterface=\"127.0.0.1\" shortname=\"KVN grabber\" /></dmx></io>\n</Configuration0>|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" && grep -q "open_artnet" "$config" ||
  fail "the demo's settings are not as this test expects"

start_kvn "$demo/colour.kvn"
wait_for_osc "$in_port"
grep -q "Started artnet on 127.0.0.1" "$home/kvn.log" || fail "Art-Net did not start on 127.0.0.1"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
oscsend 127.0.0.1 "$in_port" /kvn/master/load_keystonefile s "$home/grabber.kvnkeystone2" || fail "oscsend failed"

# Listens on the Art-Net port beside KVN (broadcasts reach both) until
# universe 2 carries the colour on channels 5..10 or the time is up; prints
# the last levels of universe 2 seen.
received=$(python3 - "$want_r" "$want_g" "$want_b" "$tolerance" <<'PY'
import socket, sys, time
want = [int(v) for v in sys.argv[1:4]] * 2
tolerance = int(sys.argv[4])
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("", 6454))
s.settimeout(1.0)
end = time.time() + 60
last = "no ArtDmx for universe 2"
while time.time() < end:
    try:
        data, sender = s.recvfrom(2048)
    except socket.timeout:
        continue
    if len(data) < 18 or data[:8] != b"Art-Net\0" or data[8:10] != bytes([0x00, 0x50]):
        continue
    if data[14] != 2 or data[15] != 0:
        continue
    length = data[16] * 256 + data[17]
    levels = data[18:18 + length]
    got = list(levels[4:10])
    last = "length %d, channels 5..10 %s, channels 1..4 %s" % (length, got, list(levels[0:4]))
    if length == 512 and all(abs(a - b) <= tolerance for a, b in zip(got, want)) and not any(levels[0:4]):
        print("ok " + last)
        sys.exit(0)
print(last)
sys.exit(1)
PY
) || fail "universe 2 does not carry the grabbed colour: $received"
grep -q "LS002\|M016\|M012" "$home/kvn.log" && fail "the keystone file was reported as unreadable"

terminate_and_check 30
echo "keystone Art-Net grabber test: $received"
