#!/usr/bin/env bash
# Two KVN processes run one show as two machines on 127.0.0.1 and
# 127.0.0.2, each receiving OSC on its own loopback address at one port and
# broadcasting to the other with "/osc/broadcast/" "timesync" on. The lower
# address leads: 127.0.0.2 logs its master 127.0.0.1 and takes its frame
# rate (25, its own was 30), which its saved configuration holds after it
# closes; 127.0.0.1 takes no master and keeps its rate. (Whether 127.0.0.1
# ever hears 127.0.0.2 depends on which starts broadcasting first: a machine
# that hears its master before its first frame never broadcasts.) SIGTERM
# ends each with status 0.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_sync_two_machines_outside_test.sh <KVN executable>}
root=$(mktemp -d)
leader_pid=
follower_pid=
listeners=
trap '[ -n "$leader_pid" ] && kill -KILL "$leader_pid" 2>/dev/null; [ -n "$follower_pid" ] && kill -KILL "$follower_pid" 2>/dev/null; for p in $listeners; do kill "$p" 2>/dev/null; done; rm -rf "$root"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
fail() {
  echo "Sync of two machines: $*"
  for who in leader follower; do echo "--- KVN output ($who):"; cat "$root/$who/kvn.log"; done
  exit 1
}

# One port free on both loopback addresses.
port=$(python3 -c '
import socket
for _ in range(50):
    a = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    a.bind(("127.0.0.1", 0))
    b = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        b.bind(("127.0.0.2", a.getsockname()[1]))
    except OSError:
        continue
    print(a.getsockname()[1])
    break')
[ -n "$port" ] || fail "no port free on 127.0.0.1 and 127.0.0.2"

# start_machine <name> <receiving address as a number> <broadcast address> <frame rate>:
# KVN with a throw-away home $root/<name>; its pid in <name>_pid. Its OSC
# replies and live sign (once a second, with the count of frames drawn) go
# to a listener on 127.0.0.1 that writes them to $root/<name>/replies.txt.
start_machine() {
  local home=$root/$1 reply_port
  mkdir -p "$home/.config/KVN/config"
  reply_port=$(python3 -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])')
  : >"$home/replies.txt"
  python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 600 >/dev/null 2>&1 &
  listeners="$listeners $!"
  cat >"$home/.config/KVN/config/config.xml" <<CONFIG
<KovantaConfiguration20>
    <Configuration0>
        <osc receive="1" sendingreply="1">
            <receiving address="$2" port="$port" />
            <broadcast timesync="1" address="$3" />
            <sendingreply address="127.0.0.1" port="$reply_port" sendlivesign="1" />
        </osc>
        <performance framerate="$4" />
    </Configuration0>
</KovantaConfiguration20>
CONFIG
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
    "$kvn" >"$home/kvn.log" 2>&1 &
  printf -v "$1_pid" '%s' "$!"
}

# wait_for_line <name> <text>: at most 60 s for <text> in <name>'s output.
wait_for_line() {
  local pid_name=$1_pid
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$until" ]; do
    grep -qF "$2" "$root/$1/kvn.log" && return 0
    kill -0 "${!pid_name}" 2>/dev/null || fail "$1 ended on its own"
    sleep 0.1
  done
  fail "$1 did not log \"$2\" within 60 s"
}

# frames_drawn <name>: the count of frames in the last live sign of <name>
# (empty before the first).
frames_drawn() {
  sed -n 's|^/kvn/reply livesign [0-9-]* \([0-9]*\) .*|\1|p' "$root/$1/replies.txt" | tail -1
}

# wait_for_frames <name> <count>: at most 60 s until <name>'s live signs
# count <count> frames more than the first one after the call.
wait_for_frames() {
  local pid_name=$1_pid first last
  local until=$((SECONDS + 60))
  first=$(frames_drawn "$1")
  while [ "$SECONDS" -lt "$until" ]; do
    kill -0 "${!pid_name}" 2>/dev/null || fail "$1 ended on its own"
    last=$(frames_drawn "$1")
    [ -n "$first" ] || first=$last
    [ -n "$last" ] && [ "$last" -ge $((first + $2)) ] && return 0
    sleep 0.2
  done
  fail "$1 did not draw $2 frames within 60 s (live signs counted ${first:-none} to ${last:-none})"
}

# stop_machine <name>: SIGTERM, status 0 within 30 s.
stop_machine() {
  local pid_name=$1_pid
  local pid=${!pid_name}
  kill -TERM "$pid"
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "$1 did not end within 30 s of SIGTERM"
  wait "$pid"
  local status=$?
  printf -v "$pid_name" '%s' ""
  [ "$status" -eq 0 ] || fail "$1 ended with status $status"
}

start_machine leader 2130706433 127.0.0.2 25
start_machine follower 2130706434 127.0.0.1 30
wait_for_line follower "OSC broadcast: found master: 127.0.0.1"
wait_for_line leader "Started listening osc on port $port"
# Both go on running: each draws 50 more frames (two seconds of the
# leader's, and its time signals reach the follower all along).
wait_for_frames leader 50
wait_for_frames follower 50
grep -qF "found master" "$root/leader/kvn.log" && fail "the leader took a master"
stop_machine follower
stop_machine leader
grep -q 'framerate="25"' "$root/follower/.config/KVN/config/config.xml" ||
  fail "the follower's saved configuration does not hold the leader's frame rate 25"
grep -q 'framerate="25"' "$root/leader/.config/KVN/config/config.xml" ||
  fail "the leader's saved configuration lost its frame rate 25"
echo "Sync of two machines: 127.0.0.2 followed 127.0.0.1 and took its frame rate"
