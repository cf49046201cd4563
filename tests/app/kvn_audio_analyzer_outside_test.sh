#!/usr/bin/env bash
# The audio analyzer from outside: a JACK server of the test's own (the
# dummy backend), KVN under openbox with a throw-away home, playing a show
# whose movie's sound is a sox-made click track at 120 bpm (each click a
# 100 Hz tone under the first band slider) and whose analyzer file listens
# to output channel 1 with two sliders. liblo's oscsend asks "info": slider
# 0 ("/kvn/audiochannel0") answers well above slider 1, and with automatic
# detection the beat slider's phase advances at soundstretch's tempo of the
# same track. xdotool right-clicks the graph and chooses "Create new
# slider": "/kvn/audiochannel2" answers; the show saved with Ctrl+Shift+S
# holds an analyzer file of three sliders.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_audio_analyzer_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_audio_analyzer_outside_test.sh <KVN executable> <source folder>}
test_name="audio analyzer"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"
start_display_with_window_manager 1600 1000

jack_pid=
listener=
eval "set -- $(trap -p EXIT)"
# jackd is asked to stop so that it takes its shared memory with it.
trap "[ -n \"\$listener\" ] && kill \"\$listener\" 2>/dev/null; [ -n \"\$pid\" ] && kill -KILL \"\$pid\" 2>/dev/null;
  [ -n \"\$jack_pid\" ] && kill -TERM \"\$jack_pid\" 2>/dev/null && wait \"\$jack_pid\"; ${3:-}" EXIT
export JACK_DEFAULT_SERVER=kvn_outside_analyzer_$$ JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 1024 >"$home/jackd.log" 2>&1 &
jack_pid=$!
wait_until 10 jack_lsp >/dev/null 2>&1 || { cat "$home/jackd.log"; fail "jackd's dummy server did not start"; }

# The click track: a 0.1 s tone of 100 Hz every half second, 60 s.
make_demo
sox -n -r 44100 -c 1 -b 16 "$home/click.wav" synth 0.1 sine 100 fade 0.01 0.1 0.02 pad 0 0.4 repeat 119 ||
  fail "sox cannot make the click track"
tempo=$(soundstretch "$home/click.wav" -bpm 2>&1 | sed -n 's/.*Detected BPM rate \([0-9.]*\).*/\1/p')
[ -n "$tempo" ] || fail "soundstretch found no tempo in the click track"
ffmpeg -v error -y -f lavfi -i "color=c=gray:s=320x180:r=25:d=60" -i "$home/click.wav" -map 0:v -map 1:a -t 60 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac -ac 2 "$demo/click.mp4" || fail "ffmpeg cannot make the movie"
show_with_movie click
# The analyzer file: output side, its first channel; slider 0 over the
# 100 Hz tone, slider 1 high above it.
cat >"$show/kvn_saved.audioanalyzer" <<'XML'
<kovanta_audioanalyzer_file Version="5014"><AudioSliderContainer AnalyzerDevice="1" AnalyzerChannel="0" AnalyzerDimmer="2000" AnalyzerSoftness="1"><Audioslider AnalyzerSliderWidth="0.05" AnalyzerSliderPosition="0.115" AnalyzerSliderSensitivity="0.5" LocalID="0" /><Audioslider AnalyzerSliderWidth="0.05" AnalyzerSliderPosition="0.75" AnalyzerSliderSensitivity="0.5" LocalID="1" /></AudioSliderContainer></kovanta_audioanalyzer_file>
XML
(cd "$show" && zip -q -X "$demo/click.kvn" kvn_saved.audioanalyzer) || fail "cannot pack the analyzer file"

pick_free_ports in_port reply_port
mkdir -p "$(dirname "$config")"
sed -e "s|<osc receive=\"1\">|<osc receive=\"1\" sendingreply=\"1\" sendlivesign=\"0\"><sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" />|" \
  -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 170 &
listener=$!

start_kvn "$demo/click.kvn"
wait_for_osc "$in_port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
output=$(find_window "Output Window" 30)
bring_forward "$frame"
send /kvn/set i 1

# ask <address>: the value of the next reply to "info" (5 s).
ask() {
  local before line
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$1" s info
  for _ in $(seq 1 50); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then echo "${line##* }"; return 0; fi
    sleep 0.1
  done
}
client_geometry "$frame" || fail "cannot read the main window's place"
main_x=$X main_y=$Y

# The Live Editor tab, where the analyzer's panel docks above the clips.
click 383 630

# The band sliders: over 40 answers each (a click sounds a fifth of the
# time), slider 0 under the tone rises well above slider 1.
high0=0 high1=0
for _ in $(seq 1 40); do
  v0=$(ask /kvn/audiochannel0)
  v1=$(ask /kvn/audiochannel1)
  high0=$(awk -v a="$high0" -v b="${v0:-0}" 'BEGIN { print (b > a ? b : a) }')
  high1=$(awk -v a="$high1" -v b="${v1:-0}" 'BEGIN { print (b > a ? b : a) }')
  sleep 0.05
done
awk -v a="$high0" -v b="$high1" 'BEGIN { exit !(a > 0.5 && b < a / 4) }' ||
  fail "slider 0 did not rise well above slider 1: highest $high0 and $high1"
echo "$test_name: band sliders' highest values $high0 (under the clicks) and $high1"

# The beat slider's phase over about three seconds: the sum of its steps
# (each under half a beat) over the time they took, in beats per minute.
ask_fast() {
  local before line
  before=$(grep -c "^/kvn/reply $1 " "$replies")
  send "$1" s info
  for _ in $(seq 1 250); do
    line=$(grep "^/kvn/reply $1 " "$replies" | sed -n "$((before + 1))p")
    if [ -n "$line" ]; then echo "${line##* }"; return 0; fi
    sleep 0.02
  done
}
phase_tempo() {
  : >"$home/phase.txt"
  for _ in $(seq 1 30); do
    local t0 value t1
    t0=$(date +%s.%N)
    value=$(ask_fast /kvn/beatslider)
    t1=$(date +%s.%N)
    [ -n "$value" ] && echo "$t0 $t1 $value" >>"$home/phase.txt"
  done
  awk '{ t = ($1 + $2) / 2; if (NR > 1) { d = $3 - p; if (d < 0) d += 1; sum += d } else first = t; p = $3; last = t }
       END { if (last > first) printf "%.1f", 60 * sum / (last - first) }' "$home/phase.txt"
}
measured=
end=$((SECONDS + 50))
while [ $SECONDS -lt $end ]; do
  measured=$(phase_tempo)
  awk -v m="${measured:-0}" -v t="$tempo" 'BEGIN { exit !(m - t < 6 && t - m < 6) }' && break
done
awk -v m="${measured:-0}" -v t="$tempo" 'BEGIN { exit !(m - t < 6 && t - m < 6) }' ||
  fail "the beat slider's phase runs at $measured bpm, soundstretch finds $tempo"
echo "$test_name: the beat phase runs at $measured bpm (soundstretch: $tempo)"

# A right-click on the graph between the two sliders, "Create new slider".
click 329 102 3
click 359 109
created=$(ask /kvn/audiochannel2)
[ -n "$created" ] || fail "no answer from /kvn/audiochannel2 after \"Create new slider\""

# The show saved under a new name holds the analyzer file with three sliders.
saved=$home/saved.kvn
xdotool windowfocus --sync "$frame" 2>/dev/null
xdotool key ctrl+shift+s
save_dialog=
for _ in $(seq 1 100); do
  save_dialog=$(xdotool search --onlyvisible --pid "$pid" --name "." 2>/dev/null | grep -vx -e "$frame" -e "${output:-none}" | head -1)
  [ -n "$save_dialog" ] && break
  sleep 0.1
done
[ -n "$save_dialog" ] || fail "Save as.. opened no file dialog"
save_through_dialog "$save_dialog" "$saved"
wait_until 10 unzip -l "$saved" kvn_saved.audioanalyzer >/dev/null 2>&1 ||
  fail "the saved show holds no analyzer file"
sliders=$(unzip -p "$saved" kvn_saved.audioanalyzer | grep -o "<Audioslider " | wc -l)
[ "$sliders" -eq 3 ] || fail "the saved analyzer file lists $sliders sliders, not 3"
terminate_and_check 30
echo "$test_name: /kvn/audiochannel2 answered $created; the saved show's analyzer file lists 3 sliders"
