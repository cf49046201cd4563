#!/usr/bin/env bash
# KVN built with AddressSanitizer and UBSan, driven as a peer drives it: it
# starts with a throw-away home on the demo show, patch 1 is played over OSC
# (liblo's oscsend to 127.0.0.1), a table of malformed datagrams and
# commands, a seeded flood and 200 PDF loads arrive, and SIGTERM ends it. It must end with
# status 0 and without any sanitizer report. Run on a display with the
# sanitizer options of scripts/test_sanitized.sh set.
# Arguments: the KVN executable, the repository root.
set -uo pipefail
kvn=${1:?usage: kvn_sanitized_show_test.sh <KVN executable> <repository root>}
root=${2:?usage: kvn_sanitized_show_test.sh <KVN executable> <repository root>}
test_name="sanitized show test"
. "$(dirname "$0")/kvn_outside_run.sh"
log=$home/kvn.log

# The demo show and its settings; OSC on a port that is free now.
bash "$root/scripts/demo.sh" --make-only "$home/demo" >/dev/null || fail "the demo show was not made"
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$XDG_CONFIG_HOME/KVN/config"
sed "s/port=\"7000\"/port=\"$port\"/" "$home/demo/config/KVN/config/config.xml" >"$XDG_CONFIG_HOME/KVN/config/config.xml"
grep -q "port=\"$port\"" "$XDG_CONFIG_HOME/KVN/config/config.xml" || fail "the demo settings hold no OSC port"
# Its live sign, once a second with the count of frames drawn, to the test.
reply_to_test

"$kvn" "$home/demo/demo.kvn" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
  grep -q "Started listening osc on port $port" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.1
done
grep -q "Started listening osc on port $port" "$log" || fail "KVN did not listen for OSC within 120 s"

oscsend 127.0.0.1 "$port" /kvn/set i 1 || fail "oscsend could not send"
wait_for_frames 10 120 "KVN did not go on drawing after playing patch 1"

# Malformed datagrams and odd commands, one per line: the bytes in Python's
# notation. Each is refused with a log line or does nothing.
python3 - "$port" <<'DATAGRAMS' || fail "the datagrams could not be sent"
import socket, sys
port = int(sys.argv[1])
table = [
    b"",                                              # empty
    b"/kvn/a\0",                                      # size not a multiple of four
    b"/kvn/set\0\0\0\0,f\0\0",                        # argument past the end
    b"/kvn/a\0\0,[i\0\0\0\0\1",                       # unclosed array
    b"#bundle\0" + b"\0" * 8 + b"\0\0\1\0",           # element past the end
    b"#bundle\0" + b"\0" * 8 + b"\xff\xff\xff\xf0",   # negative element size
    b"/kvn/midi\0\0\0,TTTT\0\0\0",                    # MIDI without its integers
    b"\x7f" * 65504,                                  # address not terminated
    b"/kvn/set\0\0\0\0,s\0\0info\0\0\0\0",            # a sound query
    b"/kvn/set\0\0\0\0,i\0\0\x7f\xff\xff\xff",        # a patch far past the end
    b"/kvn/track/1/mode\0\0\0,ss\0select\0\0wiperight\0\0\0",
    b"/kvn/track/99/layer/99/Opacity\0\0,f\0\0\0\0\0\0",
]
with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
    for datagram in table:
        s.sendto(datagram, ("127.0.0.1", port))
DATAGRAMS

# A seeded flood of the program's own addresses with random arguments, one
# in five changed at the byte level, loads of the demo's movie among them.
python3 "$root/tests/app/kvn_osc_flood.py" "$port" 93 5000 "$home/demo/demo.mp4" "$home/demo/demo.kvn" \
  "$home/demo" >/dev/null || fail "the flood could not be sent"

# A set file of 50,000 nested elements, loaded remotely: refused before it
# is parsed, and the program goes on.
python3 -c "print('<KovantaSet_V2_0>' + '<a>' * 50000 + '</a>' * 50000 + '</KovantaSet_V2_0>')" >"$home/deep.kvs"
oscsend 127.0.0.1 "$port" /kvn/master/load_showfile s "$home/deep.kvs"
for _ in $(seq 1 100); do grep -q "nest deeper than" "$log" && break; sleep 0.1; done
grep -q "nest deeper than" "$log" || fail "the deep set file was not refused"

# Two PDFs loaded into layer 1 in turn, two hundred loads in quick
# succession, each replacing the other: each load's page thread hands the
# pooled textures back to the GUI thread, which alone releases GL objects (a
# page task that let go of them last once freed textures the GUI thread was
# reusing).
python3 "$root/tests/app/kvn_make_pdf.py" "$home/slides1.pdf" || fail "cannot write the PDF"
cp "$home/slides1.pdf" "$home/slides2.pdf"
for load in $(seq 1 200); do
  oscsend 127.0.0.1 "$port" /kvn/track/1/layer/1 ss load "$home/slides$((load % 2 + 1)).pdf" ||
    fail "oscsend could not send"
  sleep 0.05
done

# Every load taken (each frame takes all that arrived), and KVN draws on.
wait_for_frames 10 120 "KVN did not go on drawing after the datagrams and the PDF loads"
grep -q "IO024: Malformed OSC packet from 127.0.0.1:" "$log" || fail "the malformed datagrams were not logged"

kill -TERM "$pid"
for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 60 s of SIGTERM"
wait "$pid"
status=$?
pid=""
if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer" "$log"; then
  fail "a sanitizer report"
fi
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "sanitized show test: patch 1 played, $(grep -c 'IO024' "$log") IO024 lines, SIGTERM ended KVN with status 0"
