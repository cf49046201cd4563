#!/usr/bin/env bash
# Loads asked for over OSC that must not stop KVN: a set file and a show
# file that are not there (a load by name never waits in a file dialog), a
# set file nested 50,000 elements deep and a keystone file nested 100,000
# deep (either would exhaust the XML parser's stack), and a show whose
# playlist part is cut short (a show loads whole or not at all), then a show
# whose preload bank shows its progress pop-up while it loads. KVN runs as a user starts it, with a throw-away home,
# receiving OSC on 127.0.0.1 and sending its replies and live sign to
# 127.0.0.1. Each load is refused with its coded message, KVN goes on
# answering, and SIGTERM ends it with status 0 and no crash report.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_remote_load_test.sh <KVN executable>}
test_name="remote load test"
. "$(dirname "$0")/kvn_outside_run.sh"
listener=
script_listener=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; for p in $listener $script_listener; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

# Three free UDP ports on 127.0.0.1: commands in, replies out, and the
# messages of a DMX mapping line's script.
pick_free_ports in_port reply_port script_port

# Every datagram KVN sends to the reply port, one line each ("livesign" or
# "reply"), for at most two minutes.
replies=$home/replies.txt
: >"$replies"
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", int(sys.argv[1])))
s.settimeout(0.5)
end = time.time() + 120
with open(sys.argv[2], "a") as out:
    while time.time() < end:
        try:
            data, _ = s.recvfrom(65536)
        except socket.timeout:
            continue
        out.write(("livesign" if b"livesign" in data else "reply") + "\n")
        out.flush()' "$reply_port" "$replies" &
listener=$!
livesigns() { grep -c '^livesign$' "$replies"; }

# A DMX mapping line whose script sends a message each time it is compiled:
# at the start and whenever a loaded set or show starts the scripts anew.
# Its bytes and a NUL as an LZF stream of literal runs, in Base64, as the
# settings keep it.
line_script=$(python3 -c '
import base64, sys
data = sys.argv[1].encode() + b"\0"
out = bytearray()
for at in range(0, len(data), 32):
    out.append(len(data[at:at + 32]) - 1)
    out += data[at:at + 32]
print(base64.b64encode(bytes(out)).decode())' "kvn.send_osc('127.0.0.1', $script_port, '/kvn/scripts', 'i', 1);")
write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" /></osc>
<dmxmappings><config0><iomapline keyA=\"0\" keyB=\"5\" receiver=\"\" type=\"1\" delta=\"0\" time=\"0\" script=\"$line_script\" /></config0></dmxmappings>"
oscdump -L "$script_port" >"$home/scripts.txt" 2>&1 &
script_listener=$!

# A set file of 50,000 nested elements (about 350 kB).
python3 -c '
import sys
depth = 50000
sys.stdout.write("<KovantaSet_V2_0>" + "<a>" * depth + "</a>" * depth + "</KovantaSet_V2_0>")' >"$home/deep.kvs"
# A keystone file of 100,000 nested elements (about 700 kB).
python3 -c '
import sys
depth = 100000
sys.stdout.write("<KovantaKeystone2File Version=\"5014\">" + "<a>" * depth + "</a>" * depth + "</KovantaKeystone2File>")' \
  >"$home/deep.kvnkeystone2"
# A show archive whose playlist part is cut short.
python3 -c '
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as show:
    show.writestr("kvn_saved.kvnplaylist", "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><Kovanta")' \
  "$home/cut.kvn"
# A show whose preload bank holds 20 clips of a short movie: more loads wait
# than the bank loads without its progress pop-up.
ffmpeg -v error -f lavfi -i testsrc=size=64x36:rate=25 -t 1 -pix_fmt yuv420p "$home/short.mp4" ||
  fail "ffmpeg cannot make the movie"
python3 -c '
import sys, zipfile
def clip(place):
    return (f"<clipdescription place=\"{place}\" comment=\"clip {place}\"><Clip movie=\"{sys.argv[2]}\">"
            f"<InnerWidget id=\"{100 + 2 * place:06d}\" /></Clip><Layer clipid=\"{100 + 2 * place:06d}\" "
            f"positioninstack=\"0\"><InnerWidget id=\"{101 + 2 * place:06d}\" /></Layer></clipdescription>")
with zipfile.ZipFile(sys.argv[1], "w") as show:
    show.writestr("kvn_saved.kvs", "<KovantaSet_V2_0><Environment><Tracks /><Render /></Environment></KovantaSet_V2_0>")
    show.writestr("kvn_saved.kvnpreload", "<kovanta_preload_file version=\"5014\">"
                  + "".join(clip(place) for place in range(20)) + "<tabs><first_tab /></tabs></kovanta_preload_file>")' \
  "$home/bank20.kvn" "$home/short.mp4"

start_kvn
for _ in $(seq 1 600); do
  [ "$(livesigns)" -ge 1 ] && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended on its own"
  sleep 0.1
done
[ "$(livesigns)" -ge 1 ] || fail "no live sign within 60 s of the start"
# Each start of the scripts compiles the mapping line, which sends once.
reinits() { grep -c "/kvn/scripts" "$home/scripts.txt"; }
wait_until 20 bash -c "[ \$(grep -c /kvn/scripts '$home/scripts.txt') -ge 1 ]" ||
  fail "the mapping line's script sent nothing at the start: $(cat "$home/scripts.txt")"
reinits_before=$(reinits)

send /kvn/master/load_showfile s "$home/missing.kvs"
send /kvn/master/load_showfile s "$home/missing.kvn"
send /kvn/master/load_showfile s "$home/deep.kvs"
send /kvn/master/load_keystonefile s "$home/deep.kvnkeystone2"
send /kvn/master/load_showfile s "$home/cut.kvn"
send /kvn/master/load_showfile s "$home/bank20.kvn"

refused="LS012: Refused to load show file by remote request, not an existing regular file:"
deep_keystone="M016: Cannot read keystone file $home/deep.kvnkeystone2: its elements nest deeper than 256 levels"
cut_show="LS009: Cannot load the show file $home/cut.kvn: its part kvn_saved.kvnplaylist does not load; nothing was changed"
# Every load reported (at most 60 s), KVN running all along.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || fail "KVN ended after the remote loads"
  grep -q "Cannot load set: its elements nest deeper than 256 levels" "$home/kvn.log" &&
    grep -qF "$deep_keystone" "$home/kvn.log" && grep -qF "$cut_show" "$home/kvn.log" &&
    grep -qF "Project base path set to $home" "$home/kvn.log" && break
  sleep 0.1
done

# KVN still draws and answers: new live signs, and a reply to a question.
before=$(livesigns)
send /kvn/set s info
for _ in $(seq 1 100); do
  [ "$(livesigns)" -ge $((before + 2)) ] && grep -q '^reply$' "$replies" && break
  sleep 0.1
done
[ "$(livesigns)" -ge $((before + 2)) ] || fail "no live sign for 10 s after the remote loads"
grep -q '^reply$' "$replies" || fail "no reply to /kvn/set s info"

grep -q "$refused $home/missing.kvs (from 127.0.0.1:" "$home/kvn.log" || fail "the missing set file was not refused"
grep -q "$refused $home/missing.kvn (from 127.0.0.1:" "$home/kvn.log" || fail "the missing show file was not refused"
grep -q "Cannot load set: its elements nest deeper than 256 levels" "$home/kvn.log" ||
  fail "the deep set file was not refused"
grep -qF "$deep_keystone" "$home/kvn.log" || fail "the deep keystone file was not refused"
grep -qF "$cut_show" "$home/kvn.log" || fail "the show with a cut playlist was not refused whole"
grep -qF "Project base path set to $home" "$home/kvn.log" || fail "the show of 20 preload clips did not load"
grep -q "OSC remote load of the show file $home/missing.kvs from 127.0.0.1" "$home/kvn.log" ||
  fail "the sender of the remote load was not logged"
# Only the set and the show that loaded start the scripts anew; a refused show
# keeps the running scripts as they were.
wait_until 10 bash -c "[ \$(grep -c /kvn/scripts '$home/scripts.txt') -ge $((reinits_before + 2)) ]"
reinits=$(reinits)
[ "$reinits" -eq $((reinits_before + 2)) ] ||
  fail "the script engine started anew $((reinits - reinits_before)) times for one set and one show"

terminate_and_check 30
echo "remote load test: five remote loads refused, a bank of 20 clips loaded, KVN kept answering, SIGTERM ended it with status 0"
