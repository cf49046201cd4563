#!/usr/bin/env bash
# Touch cursors, text over TCP and the absent devices from outside: KVN
# under openbox on a display of its own, with a throw-away home, a mapping
# line that passes TUIO tap 0's x to /kvn/render/translationx, the TCP text
# input on 127.0.0.1, and open_wii and the Enttec widget's connectonstart
# on with neither device attached. oscsend sends "/tuio/2Dcur" "alive" and
# "set" messages and "info" on translationx answers the cursor's x; a line
# written with socat to the TCP port sets the opacity; the log tells that
# no Wii remote and no FTDI device were found, and KVN runs on.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_tuio_tcp_wii_outside_test.sh <KVN executable>}
test_name="TUIO, TCP text and devices"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
start_display_with_window_manager 1600 1000
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

pick_free_ports in_port reply_port tcp_port
write_config "<osc receive=\"1\" sendingreply=\"1\" sendlivesign=\"0\">
  <receiving address=\"2130706433\" port=\"$in_port\" />
  <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" />
  <sending address=\"127.0.0.1\" />
</osc>
<tuiomappings><config0><iomapline keyA=\"0\" keyB=\"0\" receiver=\"/kvn/render/translationx\" delta=\"0\" time=\"0\" type=\"1\" /></config0></tuiomappings>
<io><tcpgeneric tcpgeneric_open=\"1\" tcpgeneric_port=\"$tcp_port\" tcpgeneric_bind_address=\"127.0.0.1\" />
  <wii open_wii=\"1\" polling_wait=\"10\" /><dmx connectonstart=\"1\" /></io>"
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn
wait_for_osc "$in_port"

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

grep -q "IO010: Could not open Wii device" "$home/kvn.log" || fail "no IO010 line: $(grep -i wii "$home/kvn.log")"
grep -q "Looking for Devices  - 0 Found" "$home/kvn.log" ||
  fail "no Enttec search line: $(grep -i "enttec\|ftdi" "$home/kvn.log")"

before=$(ask /kvn/render/translationx)
[ -n "$before" ] || fail "no reply to /kvn/render/translationx info: $(cat "$replies")"
near "$before" 0.75 && fail "translationx is 0.75 before any cursor"
value=
for _ in $(seq 1 30); do
  send /tuio/2Dcur si alive 5
  send /tuio/2Dcur sifffff set 5 0.75 0.5 0 0 0
  value=$(ask /kvn/render/translationx)
  near "$value" 0.75 && break
  sleep 0.1
done
near "$value" 0.75 || fail "the cursor's x did not reach translationx: '$before' then '$value'"

opacity=$(ask /kvn/render/opacity)
[ -n "$opacity" ] || fail "no reply to /kvn/render/opacity info"
near "$opacity" 0.25 && fail "the opacity is 0.25 before the TCP line"
for _ in $(seq 1 30); do
  printf '/kvn/render/opacity 0.25\n' | socat -u - "TCP:127.0.0.1:$tcp_port" || fail "socat cannot reach the TCP port"
  opacity=$(ask /kvn/render/opacity)
  near "$opacity" 0.25 && break
  sleep 0.1
done
near "$opacity" 0.25 || fail "the TCP line did not set the opacity: '$opacity'"

terminate_and_check 30
echo "$test_name: a TUIO cursor moved translationx, a TCP line set the opacity, and KVN ran on without devices"
