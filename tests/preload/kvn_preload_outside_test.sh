#!/usr/bin/env bash
# A preload played from outside. The demo's movie waits in place 1 of a
# show's preload bank (15 places); KVN receives on 127.0.0.1 and replies to
# a listener on 127.0.0.1, commands go with liblo's oscsend and the output
# window is read from the X server (ImageMagick's import):
#   nothing plays before the trigger: the window stays black;
#   /kvn/preload/1/trigger f 1 shows the movie, f 0 (the release) blacks
#   it out again;
#   "info" is answered for places 1, 2 (empty) and 15, and not for 16 or
#   65536, also after triggers sent to places far past the bank (which
#   must not make it grow).
# Arguments: the KVN executable and the source folder (for scripts/demo.sh
# and the outside-run helpers).
set -uo pipefail
kvn=${1:?usage: kvn_preload_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_preload_outside_test.sh <KVN executable> <source folder>}
test_name="preload outside"
. "$source_dir/tests/app/kvn_outside_run.sh"
. "$source_dir/tests/app/kvn_outside_bank_show.sh"
listener=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; if [ -n "$listener" ]; then kill "$listener" 2>/dev/null; fi; rm -rf "$home"' EXIT

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }

# The show: the demo's movie in place 1 of the bank, an empty set.
work=$home/show
write_bank_show "$work" 0 demo.mp4 Demo
pack_bank_show "$work" "$home/preload.kvn"
cp "$demo/demo.mp4" "$home/demo.mp4"

# Two free UDP ports on 127.0.0.1: commands in, replies out.
pick_free_ports in_port reply_port

mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\">|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />\n            <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />|" \
  "$demo/config/KVN/config/config.xml" >"$config"
grep -q "sendingreply address=\"127.0.0.1\" port=\"$reply_port\"" "$config" ||
  fail "the demo's settings are not as this test expects"

replies=$home/replies.txt
: >"$replies"
python3 "$source_dir/tests/app/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$home/preload.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"


# answered <place> <seconds>: whether "info" to the place got a reply.
answered() {
  : >"$replies"
  send "/kvn/preload/$1" s info
  for _ in $(seq 1 $(($2 * 10))); do
    grep -q "^/kvn/reply /kvn/preload/$1 " "$replies" && return 0
    sleep 0.1
  done
  return 1
}

# The bank's media loads one place a frame after the show: wait until
# place 1 answers, then make sure nothing plays by itself.
for _ in $(seq 1 300); do answered 1 1 && break; done
answered 1 2 || fail "place 1 does not answer info: $(cat "$replies")"
stays_black 3 "the window shows something before any trigger"

send /kvn/preload/1/trigger f 1
wait_for shown 60 "the movie does not show after /kvn/preload/1/trigger"
send /kvn/preload/1/trigger f 0
wait_for black 10 "the window is not black after the trigger's release"

# Places past the bank name nothing, and messages to them add no places.
for place in 16 100 65535 65536 99999; do send "/kvn/preload/$place/trigger" f 1; done
for place in 1 2 15; do
  answered "$place" 5 || fail "place $place does not answer info: $(cat "$replies")"
done
for place in 16 65536; do
  answered "$place" 2 && fail "place $place past the bank answers info: $(cat "$replies")"
done
stays_black 1 "triggers past the bank played something"

terminate_and_check 30
echo "$test_name: black until the trigger, the movie on it, black at the release; info from places 1, 2 and 15 only"
