#!/usr/bin/env bash
# The system cells from outside: a show that runs a program and loads the
# next show, which plays by itself and shuts KVN (and, through a stub, the
# computer) down. KVN runs on a display of its own managed by openbox,
# receiving OSC on 127.0.0.1, with the Preload tab in front and the system
# shutdown command pointed at a stub that records its arguments.
#   Show A, cue 0: a System Command cell (dry run off) runs a fixture script
#   with two arguments in a folder of its own; the script records its
#   arguments, folder, standard input and the time. A Load Show cell loads
#   show B, auto play after 2000 ms.
#   Show B, cue 0: the same script with other arguments, and a Shutdown cell
#   (software after 3000 ms and system, dry run off).
# Play goes with liblo's oscsend. The test checks both records and their
# times, that KVN's own folder (procfs) never changed, the stub's
# arguments, that the Playlist tab was in front after the automatic Play
# (the System Command cell's blue in a picture of the main window, absent
# before) and that KVN ended by itself with status 0, having saved its
# settings.
# Arguments: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_playlist_system_cells_outside_test.sh <KVN executable>}
test_name="playlist system cells"
. "$(dirname "$0")/kvn_outside_run.sh"

start_display_with_window_manager 1600 1000

# The fixture script and the shutdown stub.
records=$home/records
run_folder="$home/run folder"
mkdir -p "$records" "$run_folder"
cat >"$home/record.sh" <<SCRIPT
#!/bin/sh
started=\$(date +%s%N)
out="$records/\$1"
{
  echo "time:\$started"
  for a in "\$@"; do echo "arg:\$a"; done
  echo "pwd:\$(pwd)"
  echo "stdin:\$(readlink /proc/self/fd/0)"
} >"\$out.tmp"
echo "talking to nobody"
mv "\$out.tmp" "\$out"
SCRIPT
cat >"$home/poweroff_stub.sh" <<SCRIPT
#!/bin/sh
started=\$(date +%s%N)
{ echo "time:\$started"; for a in "\$@"; do echo "arg:\$a"; done; } >"$records/stub.tmp"
mv "$records/stub.tmp" "$records/stub"
SCRIPT
chmod +x "$home/record.sh" "$home/poweroff_stub.sh"

common() { printf 'PreviousPosCol="%s" PreviousPosCue="%s" Type="%s" Comment="" CellText="" ActionSkipAlways="0" ActionSkipInRehearsal="0" ActionOnlyInRehearsal="0"' "$1" "${3:-0}" "$2"; }
# write_show <name> <column 0 cell> <column 1 cell>: a show of an empty set
# and a playlist of two columns and two cues, the cells given in cue 0 and
# empty cells in cue 1 (a grid of one cue has no cue pointer to play).
write_show() {
  local work=$home/$1
  mkdir -p "$work"
  write_empty_set "$work"
  {
    printf '<kovanta_playlist_file KovantaPlaylistVersion2="5014">'
    printf '<KovantaPlaylistContainerVersion2>'
    printf '<PlaylistContainerCol>%s<PlaylistItemNone %s /></PlaylistContainerCol>' "$2" "$(common 0 0 1)"
    printf '<PlaylistContainerCol>%s<PlaylistItemNone %s /></PlaylistContainerCol>' "$3" "$(common 1 0 1)"
    printf '<PlaylistContainerRowComment RowComment="1" RowColor="0.5 0.5 0.5 1" />'
    printf '<PlaylistContainerRowComment RowComment="2" RowColor="0.5 0.5 0.5 1" />'
    printf '</KovantaPlaylistContainerVersion2></kovanta_playlist_file>'
  } >"$work/kvn_saved.kvnplaylist"
  (cd "$work" && zip -q -X "$home/$1.kvn" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "zip cannot pack show $1"
}
command_cell() {
  printf '<PlaylistItemSysCommand SystemCommandExecutable="%s" SystemCommandWorkingDirectory="%s" OnlyDoDryRun="0" %s />' \
    "$1" "$run_folder" "$(common 0 14)"
}
write_show show_a "$(command_cell "$home/record.sh a &quot;one two&quot;")" \
  "$(printf '<PlaylistItemLoadShow ShowFile="%s" AutoPlay="1" AutoPlayDelay="2000" %s />' "$home/show_b.kvn" "$(common 1 19)")"
write_show show_b "$(command_cell "$home/record.sh b 'three'")" \
  "$(printf '<PlaylistItemShutdown SoftwareShutdown="3000" SystemShutdown="15000" DoSoftware="1" DoSystem="1" OnlyDryRun="0" %s />' "$(common 1 18)")"

pick_free_ports in_port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" /></osc>
<playlist><shutdown system_command=\"'$home/poweroff_stub.sh' {seconds} poweroff\" /></playlist>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" />
<misc><editor last_active_tab=\"0\" /><playlistgrid cols=\"2\" cues=\"2\" /></misc></windows>"

start_kvn "$home/show_a.kvn"
wait_for_osc "$in_port"
kvn_folder=$(readlink "/proc/$pid/cwd")
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
bring_forward "$frame"
client_geometry "$frame" || fail "cannot read the main window's geometry"
main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"

# wait_file <file> <seconds> <what>
wait_file() {
  local end=$((SECONDS + $2))
  while [ ! -e "$1" ]; do
    [ $SECONDS -lt "$end" ] || fail "$3"
    sleep 0.1
  done
}
field() { sed -n "s/^$2://p" "$1"; }

read_main_rgb before
[ -z "$(python3 "$(dirname "$0")/kvn_playlist_pixels.py" patch "$home/before.rgb" "$width" "$height" 44 93 187)" ] ||
  fail "the Playlist tab is in front before the automatic Play"

# Show A's playlist arrives with the show; Play until its first cue has run
# (a Play after that plays the empty second cue).
end=$((SECONDS + 30))
while [ ! -e "$records/a" ]; do
  [ $SECONDS -lt $end ] || fail "show A's System Command cell did not run"
  send /kvn/playlist/Play f 0
  for _ in $(seq 1 30); do [ -e "$records/a" ] && break; sleep 0.1; done
done
[ "$(readlink "/proc/$pid/cwd")" = "$kvn_folder" ] || fail "KVN's folder changed after the first run"
[ "$(field "$records/a" arg | tr '\n' '|')" = "a|one two|" ] || fail "show A's arguments: $(cat "$records/a")"
[ "$(field "$records/a" pwd)" = "$run_folder" ] || fail "show A's program ran in $(field "$records/a" pwd)"
[ "$(field "$records/a" stdin)" = /dev/null ] || fail "show A's program read from $(field "$records/a" stdin)"

# Show B plays by itself after its delay.
wait_file "$records/b" 30 "show B did not play by itself"
[ "$(field "$records/b" arg | tr '\n' '|')" = "b|three|" ] || fail "show B's arguments: $(cat "$records/b")"
[ "$(field "$records/b" pwd)" = "$run_folder" ] || fail "show B's program ran in $(field "$records/b" pwd)"
# Show A's program starts while KVN loads show B, which takes the machine
# for a while: its start may come late by up to a second.
apart_ms=$((($(field "$records/b" time) - $(field "$records/a" time)) / 1000000))
[ "$apart_ms" -ge 800 ] || fail "show B played $apart_ms ms after show A's cue, long before its 2000 ms delay"
[ "$(readlink "/proc/$pid/cwd")" = "$kvn_folder" ] || fail "KVN's folder changed after the second run"

# The Playlist tab is in front: the System Command cell's blue shows.
blue=
for _ in $(seq 1 25); do
  read_main_rgb shown
  blue=$(python3 "$(dirname "$0")/kvn_playlist_pixels.py" patch "$home/shown.rgb" "$width" "$height" 44 93 187)
  [ -n "$blue" ] && break
  sleep 0.2
done
[ -n "$blue" ] || fail "the Playlist tab is not in front after the automatic Play"

# The Shutdown cell: the stub, then KVN ends by itself.
wait_file "$records/stub" 30 "the system shutdown command was not started"
[ "$(field "$records/stub" arg | tr '\n' '|')" = "15|poweroff|" ] || fail "the stub's arguments: $(cat "$records/stub")"
shutdown_ms=$((($(field "$records/stub" time) - $(field "$records/b" time)) / 1000000))
[ "$shutdown_ms" -ge 2800 ] || fail "the shutdown came $shutdown_ms ms after show B's cue, before its 3000 ms"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end by itself"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
check_no_sanitizer_report
grep -q 'runcount="1"' "$config" || fail "config.xml was not written by the close"
grep -q 'last_active_tab="1"' "$config" || fail "the Playlist tab was not the last one in front"
echo "$test_name: show B played $apart_ms ms after show A's cue; the shutdown came $shutdown_ms ms after show B's"
