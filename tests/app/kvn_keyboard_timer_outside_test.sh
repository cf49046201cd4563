#!/usr/bin/env bash
# The keyboard and timer receivers from outside: KVN under openbox on a
# display of its own, with a throw-away home, TZ=UTC and config lines that
# map the key A to /kvn/render/opacity (passing its value) and the timer's
# "yearly" to /kvn/render/translationx (passing its opposite, 1), and a
# time warp stored to start on 2024-12-31 at 23:59:50 at ten times real
# speed. xdotool types A into the main window: the key's press and release
# pass 1 and then 0, and "info" on the opacity answers 0. Ctrl+T runs the
# warp: about a second later the warped clock reaches the new year and
# "info" on translationx answers 1.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_keyboard_timer_outside_test.sh <KVN executable>}
test_name="keyboard and timer"
. "$(dirname "$0")/kvn_outside_run.sh"
export TZ=UTC
listener=
start_display_with_window_manager 1600 1000
eval "set -- $(trap -p EXIT)"
trap "if [ -n \"\$listener\" ]; then kill \"\$listener\" 2>/dev/null; fi; ${3:-}" EXIT

pick_free_ports in_port reply_port
line() { printf '<iomapline keyA="0" keyB="%s" receiver="%s" delta="0" time="0" type="%s" />' "$1" "$2" "$3"; }
write_config "<osc receive=\"1\" sendingreply=\"1\" sendlivesign=\"0\">
  <receiving address=\"2130706433\" port=\"$in_port\" />
  <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" />
  <sending address=\"127.0.0.1\" />
</osc>
<keyboardmappings><config0>$(line 65 /kvn/render/opacity 1)</config0></keyboardmappings>
<timermappings><config0>$(line 6 /kvn/render/translationx 2)</config0></timermappings>
<io><dialog_timewarp starttimetype=\"1\" startdate=\"1735603200\" starttime=\"23:59:50\" warpspeed=\"10\"
  stepcount=\"1000\" steptype=\"0\" /></io>"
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

before=$(ask /kvn/render/opacity)
[ -n "$before" ] || fail "no reply to /kvn/render/opacity info: $(cat "$replies")"
near "$before" 0 && fail "the opacity is 0 before the key A moved it"
value=
for try in 1 2 3; do
  xdotool key --clearmodifiers a
  for _ in $(seq 1 30); do
    value=$(ask /kvn/render/opacity)
    near "$value" 0 && break 2
    sleep 0.1
  done
done
near "$value" 0 || fail "the key A did not pass its release to the opacity: '$before' then '$value'"

shift_before=$(ask /kvn/render/translationx)
[ -n "$shift_before" ] || fail "no reply to /kvn/render/translationx info"
near "$shift_before" 1 && fail "translationx is 1 before the warp"
xdotool key --clearmodifiers ctrl+t
for _ in $(seq 1 100); do
  value=$(ask /kvn/render/translationx)
  near "$value" 1 && break
  sleep 0.1
done
near "$value" 1 || fail "the warp's new year did not reach translationx: '$shift_before' then '$value'"

terminate_and_check 30
echo "$test_name: the key A drove the opacity to 0 and the warped new year's \"yearly\" moved translationx to 1"
