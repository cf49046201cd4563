#!/usr/bin/env bash
# Simulated IO events sent over OSC on 127.0.0.1, as another machine or a
# show-control desk sends them: "/kvn/io/simulate" with a text reaches the
# receivers, whose errors (no such receiver, too few words) appear in the
# log as the peer's. With "/osc/broadcast/" "distribute_io_events" on, KVN
# drops received simulate texts, so nothing is logged; in neither run does
# KVN send a simulate text back. KVN runs twice with a throw-away home and
# SIGTERM ends each run with status 0.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_io_simulate_outside_test.sh <KVN executable>}
test_name="IO simulate test"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$listener" ] && kill "$listener" 2>/dev/null; rm -rf "$home"' EXIT

pick_free_ports in_port reply_port

# Every datagram KVN sends to the reply port, one line each.
replies=$home/replies.txt
: >"$replies"
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.settimeout(0.5)
end = time.time() + 150
with open(sys.argv[2], "a") as out:
    while time.time() < end:
        try:
            data, _ = s.recvfrom(65536)
        except socket.timeout:
            continue
        kind = "simulate" if b"/kvn/io/simulate" in data else ("livesign" if b"livesign" in data else "other")
        out.write(kind + "\n")
        out.flush()' "$reply_port" "$replies" &
listener=$!
livesigns() { grep -c '^livesign$' "$replies"; }

# One run of KVN; $1: distribute_io_events (0 or 1).
run_kvn() {
  write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" /><broadcast distribute_io_events=\"$1\" /></osc>"
  : >"$home/kvn.log"
  : >"$replies"
  start_kvn
  for _ in $(seq 1 600); do
    [ "$(livesigns)" -ge 1 ] && break
    kill -0 "$pid" 2>/dev/null || fail "KVN ended on its own"
    sleep 0.1
  done
  [ "$(livesigns)" -ge 1 ] || fail "no live sign within 60 s of the start"
  send /kvn/io/simulate s "nosuchdevice 1/5 0.5, midi"
  send /kvn/io/simulate s "dmx"
  # Two more live signs: the texts have been dispatched.
  local before
  before=$(livesigns)
  for _ in $(seq 1 100); do
    [ "$(livesigns)" -ge $((before + 2)) ] && break
    sleep 0.1
  done
  [ "$(livesigns)" -ge $((before + 2)) ] || fail "no live sign for 10 s after the simulate texts"
  grep -q '^simulate$' "$replies" && fail "KVN sent a simulate text back"
}

run_kvn 0
grep -q "simulate event: cannot read receiver nosuchdevice" "$home/kvn.log" || fail "the unknown receiver was not reported"
[ "$(grep -c "simulate event: not enough arguments" "$home/kvn.log")" -eq 2 ] ||
  fail "the two texts of too few words were not reported"
terminate_and_check 30

run_kvn 1
grep -q "simulate event:" "$home/kvn.log" && fail "a simulate text was handled while distributing IO events"
terminate_and_check 30
echo "IO simulate test: simulate texts reached the receivers, were dropped while distributing, nothing was sent back"
