#!/usr/bin/env bash
# KVN on the demo show (its own display, under openbox) under an OSC flood
# on 127.0.0.1, as a runaway peer sends it: bursts of 100 "load" commands of the demo's movie to the 8
# layers of track 1 (each burst reaches the program within one frame), then
# 20,000 seeded messages of the program's own addresses with arguments
# picked at random, one in five changed at the byte level
# (kvn_osc_flood.py). The program's threads (/proc/PID/status) stay within
# 60 of what it had while playing the demo (a decoder per layer and
# what the flood left playing; a decoder per replaced clip made 400 and
# more), it still answers, and SIGTERM ends it within 10 s.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_osc_flood_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_osc_flood_outside_test.sh <KVN executable> <source folder>}
test_name="OSC flood"
. "$(dirname "$0")/kvn_outside_run.sh"

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
pick_free_ports in_port
mkdir -p "$(dirname "$config")"
sed "s|port=\"7000\"|port=\"$in_port\"|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings hold no OSC port"

start_display_with_window_manager 1280 800
start_kvn "$demo/demo.kvn"
wait_for_osc "$in_port"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend could not send"

threads() { sed -n 's/^Threads:[[:space:]]*//p' "/proc/$pid/status"; }
# A log line asked for after the patch: the patch was taken before it.
oscsend 127.0.0.1 "$in_port" /kvn/log s "patch 1 asked for" || fail "oscsend could not send"
wait_until 20 grep -q "patch 1 asked for" "$home/kvn.log" || fail "KVN did not take the patch"
before=$(threads)
peak=$before
limit=$((before + 60))

# watch <seconds>: the highest thread count seen over that time, every 0.05 s.
watch() {
  local end=$((SECONDS + $1)) now
  while [ $SECONDS -lt $end ]; do
    kill -0 "$pid" 2>/dev/null || fail "KVN ended under the flood"
    now=$(threads)
    [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.05
  done
}

python3 - "$in_port" "$demo/demo.mp4" <<'BURSTS' || fail "the bursts could not be sent"
import socket, struct, sys, time
port, movie = int(sys.argv[1]), sys.argv[2]
def padded(data):
    return data + b"\0" * (4 - len(data) % 4)
def load(layer):
    return (padded(f"/kvn/track/1/layer/{layer}".encode()) + padded(b",ss") + padded(b"load") +
            padded(movie.encode()))
with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
    for burst in range(3):
        for i in range(100):
            s.sendto(load(i % 8 + 1), ("127.0.0.1", port))
        time.sleep(1)
BURSTS
watch 3
[ "$peak" -le "$limit" ] || fail "$peak threads after bursts of loads (before them $before, at most $limit)"

python3 "$(dirname "$0")/kvn_osc_flood.py" "$in_port" 93 20000 "$demo/demo.mp4" "$demo/demo.kvn" "$demo" \
  /nonexistent/x.mp4 >/dev/null || fail "the flood could not be sent"
watch 3
[ "$peak" -le "$limit" ] || fail "$peak threads after the flood (before it $before, at most $limit)"

# Still answering.
oscsend 127.0.0.1 "$in_port" /kvn/log s "flood over" || fail "oscsend could not send"
wait_until 20 grep -q "flood over" "$home/kvn.log" || fail "KVN no longer answers after the flood"

terminate_and_check 10
echo "$test_name: passed (threads $before before, at most $peak under the flood)"
