#!/usr/bin/env bash
# Movie sound heard from outside: a JACK server of the test's own (the
# dummy backend, no sound card) and the demo's show with a movie whose
# sound is a 1 kHz tone on the left channel only. KVN opens its default
# audio output on that server; after "/kvn/set i 1" (liblo's oscsend to
# 127.0.0.1) jack_rec records KVN's two output ports: the tone is on
# output 0 and output 1 stays silent.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_audio_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_audio_outside_test.sh <KVN executable> <source folder>}
test_name="audio output"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

jack_pid=
# jackd is asked to stop so that it takes its shared memory with it.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$jack_pid" ] && kill -TERM "$jack_pid" 2>/dev/null && wait "$jack_pid"; rm -rf "$home"' EXIT
export JACK_DEFAULT_SERVER=kvn_outside_audio_$$ JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >"$home/jackd.log" 2>&1 &
jack_pid=$!
for _ in $(seq 1 100); do
  jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
jack_lsp >/dev/null 2>&1 || { cat "$home/jackd.log"; fail "jackd's dummy server did not start"; }

make_demo
ffmpeg -v error -y -f lavfi -i "color=c=gray:s=320x180:r=25:d=20" -f lavfi -i "sine=frequency=1000:sample_rate=44100:d=20" \
  -f lavfi -i "anullsrc=channel_layout=mono:sample_rate=44100" \
  -filter_complex "[1:a][2:a]amerge=inputs=2[a]" -map 0:v -map "[a]" -t 20 -c:v libx264 -pix_fmt yuv420p \
  -c:a aac -ac 2 "$demo/tone.mp4" || fail "ffmpeg cannot make the movie"
show_with_movie tone
pick_free_port in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"

start_kvn "$demo/tone.kvn"
wait_for_osc "$in_port"
ports=$(jack_lsp | grep -v '^system:' | grep -i 'out' | head -2)
[ "$(echo "$ports" | wc -l)" -eq 2 ] || fail "KVN has no two output ports on the JACK server: $(jack_lsp)"
oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
# analyse: the recording's two channels; passes when the tone is on output 0
# only. What was heard goes to $home/report.
analyse() {
  /usr/bin/python3 - "$home/heard.wav" >"$home/report" <<'PY'
import sys, wave
import numpy as np
w = wave.open(sys.argv[1])
data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).reshape(-1, w.getnchannels()).astype(float)
rate = w.getframerate()
left, right = data[:, 0], data[:, 1]
spectrum = np.abs(np.fft.rfft(left))
peak = np.fft.rfftfreq(len(left), 1.0 / rate)[np.argmax(spectrum)]
rms_left, rms_right = np.sqrt(np.mean(left ** 2)), np.sqrt(np.mean(right ** 2))
print(f"output 0: rms {rms_left:.0f}, peak {peak:.0f} Hz; output 1: rms {rms_right:.0f}")
sys.exit(0 if rms_left > 200 and abs(peak - 1000) < 20 and rms_right < 50 else 1)
PY
}

# Records two seconds at a time until the movie's sound arrives (at most
# 40 s: opening the movie takes a while on a busy machine).
heard=1
end=$((SECONDS + 40))
while [ $SECONDS -lt $end ]; do
  # shellcheck disable=SC2086
  timeout 20 jack_rec -f "$home/heard.wav" -d 2 -b 16 $ports >"$home/jack_rec.log" 2>&1 ||
    { cat "$home/jack_rec.log"; fail "jack_rec failed"; }
  if analyse; then heard=0; break; fi
done
[ $heard -eq 0 ] || fail "the tone is not heard on output 0 alone: $(cat "$home/report")"
terminate_and_check 30
echo "audio output test: $(cat "$home/report")"
