#!/usr/bin/env bash
# Scripts from outside: KVN (under openbox, with a throw-away home) loads a
# show whose first cue holds a JavaScript cell that sends an OSC message
# with kvn.send_osc to liblo's oscdump on 127.0.0.1, and whose second cue
# holds a JavaScript cell that never ends (while (true) {}); a DMX mapping
# line of the settings carries an on_trigger script that sends a message of
# its own. liblo's oscsend plays the first cue (/kvn/playlist/Play f 0) and
# simulates "dmx 1/5 0.5" (/kvn/io/simulate): oscdump prints both messages.
# The first cell also names preload 1 through its proxy and sends back what
# the preload, grabber and media proxies answer. Playing the second cue
# stops the runaway script after its time limit: KVN's live sign goes on,
# and the script console (Ctrl+Shift+J, its text copied out with Ctrl+A,
# Ctrl+C and read with xclip) names the cell's cue. The line's second
# trigger then has its script take the playlist back to its first cue
# (kvn.playlist.go_first), which the active grid's "info" shows.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_script_outside_test.sh <KVN executable>}
test_name="script test"
. "$(dirname "$0")/kvn_outside_run.sh"
peers=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; for p in $peers; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

start_display_with_window_manager 1280 800

pick_free_ports in_port osc_port
pick_free_ports reply_port unused_port

# A mapping line's script as the settings keep it: its UTF-8 bytes and a
# NUL, as an LZF stream of literal runs (at most 32 bytes each), in Base64.
pack_script() {
  python3 -c '
import base64, sys
data = sys.argv[1].encode() + b"\0"
out = bytearray()
for at in range(0, len(data), 32):
    run = data[at:at + 32]
    out.append(len(run) - 1)
    out += run
print(base64.b64encode(bytes(out)).decode())' "$1"
}
# Its second trigger also takes the playlist back to its first cue.
line_script=$(pack_script "var triggers = 0; function on_trigger(v) { kvn.send_osc('127.0.0.1', $osc_port, '/kvn/line', 'c', 'dmx'); if (++triggers == 2) kvn.playlist.go_first(); }")

work=$home/show
mkdir -p "$work"
write_empty_set "$work"
# What the proxies answer: preload 1's name after naming it, a grabber and
# a PTZ command for names that name nothing, and the last error text.
proxies="var p = kvn.preload(1); p.set_name(&apos;Intro&apos;); kvn.send_osc(&apos;127.0.0.1&apos;, $osc_port, &apos;/kvn/proxies&apos;, &apos;ccc&apos;, p.get_name(), &apos;&apos; + kvn.grabber(&apos;none&apos;).isvalid() + kvn.media(&apos;none&apos;).ptz(&apos;ptz_zoom&apos;, 1), kvn.javascript_last_error)"
common() { printf 'PreviousPosCol="0" PreviousPosCue="%s" Type="%s" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"' "$1" "$2"; }
{
  printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
  printf '<KovantaPlaylistContainerVersion2><PlaylistContainerCol>'
  printf '<PlaylistItemJavaScript JavaScriptSource="kvn.send_osc(&apos;127.0.0.1&apos;, %s, &apos;/kvn/cell&apos;, &apos;ic&apos;, &apos;7&apos;, &apos;go&apos;); %s" %s />' "$osc_port" "$proxies" "$(common 0 22)"
  printf '<PlaylistItemJavaScript JavaScriptSource="while (true) {}" %s />' "$(common 1 22)"
  printf '</PlaylistContainerCol>'
  for text in 1 2; do printf '<PlaylistContainerRowComment RowComment="%s" RowColor="0.5 0.5 0.5 1" />' "$text"; done
  printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
} >"$work/kvn_saved.kvnplaylist"
(cd "$work" && zip -q -X "$home/scripts.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack the show"

write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"1\" /></osc>
<stability open_error_message_boxes=\"0\" />
<dmxmappings><config0><iomapline keyA=\"0\" keyB=\"5\" receiver=\"\" type=\"1\" delta=\"0\" time=\"0\" script=\"$line_script\" /></config0></dmxmappings>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1200\" lastsizeY=\"760\" />
<misc><editor last_active_tab=\"1\" /><playlistgrid cols=\"1\" cues=\"2\" /></misc></windows>"

oscdump -L "$osc_port" >"$home/oscdump.txt" 2>&1 &
peers="$peers $!"
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 120 &
peers="$peers $!"

start_kvn "$home/scripts.kvn"
wait_for_osc "$in_port"
loaded() {
  send /kvn/playlist/container/active s info
  sleep 0.3
  grep -q "^/kvn/reply /kvn/playlist/container/active .* 1.0 2.0" "$replies"
}
wait_until 30 loaded || fail "the show's playlist did not load: $(tail -3 "$replies")"

send /kvn/playlist/Play f 0
wait_until 20 grep -q "/kvn/cell" "$home/oscdump.txt" || fail "oscdump received nothing from the cell: $(cat "$home/oscdump.txt")"
grep "/kvn/cell" "$home/oscdump.txt" | grep -q 'is 7 "go"' ||
  fail "the cell's message lacks its arguments: $(grep /kvn/cell "$home/oscdump.txt")"

grep "/kvn/proxies" "$home/oscdump.txt" | grep -q 'sss "Intro" "falsefalse" "JS002: ptz: no media"' ||
  fail "the proxies did not answer as expected: $(grep /kvn/proxies "$home/oscdump.txt")"

send /kvn/io/simulate s "dmx 1/5 0.5"
wait_until 20 grep -q "/kvn/line" "$home/oscdump.txt" ||
  fail "oscdump received nothing from the mapping line: $(cat "$home/oscdump.txt"); log: $(grep -i script "$home/kvn.log")"

livesigns() { grep -c "livesign" "$replies"; }
before=$(livesigns)
send /kvn/playlist/Play f 0
wait_until 20 bash -c "[ \$(grep -c livesign '$replies') -ge $((before + 3)) ]" || fail "no live sign after the runaway script"
# The time-out is a line of the script console (Ctrl+Shift+J), read out of it.
frame=$(find_window " - 64 Bit" 60)
[ -n "$frame" ] || fail "no main window"
console=$(open_console "$frame")
[ -n "$console" ] || fail "Ctrl+Shift+J showed no \"Javascript Console\""
timed_out() { console_text "$console" | grep -qF "javascript time-out: the script of the JavaScript cell in cue 2 was stopped"; }
wait_until 20 timed_out ||
  fail "the runaway script was not stopped: '$(console_text "$console")'; $(cat "$home/oscdump.txt")"

# The line's script takes the playlist back to its first cue.
# first_cue: whether the answer to a new "info" of the active grid (pointer,
# columns, cues) has the pointer on cue 0.
first_cue() {
  local before line=
  before=$(grep -c "^/kvn/reply /kvn/playlist/container/active " "$replies")
  send /kvn/playlist/container/active s info
  for _ in $(seq 1 30); do
    line=$(grep "^/kvn/reply /kvn/playlist/container/active " "$replies" | sed -n "$((before + 1))p")
    [ -n "$line" ] && break
    sleep 0.1
  done
  [[ "$line" == *" 0.0 1.0 2.0" ]]
}
first_cue && fail "the playlist is at its first cue before the line's script ran"
send /kvn/io/simulate s "dmx 1/5 0.25"
wait_until 20 first_cue || fail "kvn.playlist.go_first() did not go to the first cue: $(grep container/active "$replies" | tail -1)"

terminate_and_check 30
echo "script test: the cell's and the mapping line's messages reached oscdump, the proxies answered, the runaway script was stopped, the line's script stepped the playlist"
