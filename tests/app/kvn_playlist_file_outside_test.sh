#!/usr/bin/env bash
# The playlist inside a show, from outside:
# (a) KVN starts on a show whose playlist file has two grids (IO Command
#     cells, a cue comment with non-ASCII text); Ctrl+S writes the show
#     again, and its playlist holds the same grids, cells and comment;
# (b) a show whose playlist has the very old form, loaded over OSC from
#     127.0.0.1: KVN reports PL001 and keeps the cues, which the next Ctrl+S
#     writes into that show.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_playlist_file_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_playlist_file_outside_test.sh <KVN executable> <source folder>}
test_name="playlist file"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_outside_show.sh"

make_demo
pick_free_port port
mkdir -p "$(dirname "$config")"
sed "s/port=\"7000\"/port=\"$port\"/" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$port\"" "$config" || fail "the demo's settings name no port 7000"

# pack_show <show file> <playlist text>: the demo's set with that playlist.
pack_show() {
  local folder=$home/pack
  rm -rf "$folder"
  mkdir -p "$folder"
  (cd "$folder" && unzip -q "$demo/demo.kvn") || fail "cannot unpack the demo's show"
  printf '%s' "$2" >"$folder/kvn_saved.kvnplaylist"
  (cd "$folder" && zip -q -X "$1" kvn_saved.kvs kvn_saved.kvnplaylist) || fail "cannot pack $1"
}
io_cell() { printf '<PlaylistItemIo Type="5" IOCommand="%s" />' "$1"; }
pack_show "$home/list.kvn" "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\">\
<KovantaPlaylistContainerVersion2><PlaylistContainerCol>$(io_cell "keyboard (a)")$(io_cell "keyboard (b)")\
</PlaylistContainerCol><PlaylistContainerRowComment RowComment=\"Ouverture – café\" RowColor=\"1 0 0 1\" />\
<PlaylistContainerRowComment RowComment=\"2\" RowColor=\"0.5 0.5 0.5 1\" /></KovantaPlaylistContainerVersion2>\
<KovantaPlaylistContainerVersion2><PlaylistContainerCol>$(io_cell "keyboard (c)")</PlaylistContainerCol>\
<PlaylistContainerCol>$(io_cell "keyboard (d)")</PlaylistContainerCol></KovantaPlaylistContainerVersion2>\
</kovanta_playlist_file>"
pack_show "$home/old.kvn" "<kovanta_playlist_file><playlistcontainer><item/></playlistcontainer></kovanta_playlist_file>"

# save_with_ctrl_s <show file>: Ctrl+S in the main window rewrites it.
save_with_ctrl_s() {
  local before
  age_file "$1"
  before=$(stat -c %Y.%s "$1")
  xdotool windowfocus --sync "$frame" 2>/dev/null
  xdotool key ctrl+s
  for _ in $(seq 1 100); do
    [ "$(stat -c %Y.%s "$1")" != "$before" ] && break
    sleep 0.1
  done
  [ "$(stat -c %Y.%s "$1")" != "$before" ] || fail "Ctrl+S did not save $1"
  sleep 0.5
  unzip -p "$1" kvn_saved.kvnplaylist >"$home/saved.kvnplaylist" || fail "the saved show $1 holds no playlist"
  xmllint --noout "$home/saved.kvnplaylist" || fail "the saved playlist is not well-formed"
}
# value_of <XPath>: what xmllint reads in the saved playlist.
value_of() { xmllint --xpath "$1" "$home/saved.kvnplaylist" 2>/dev/null; }
# command_at <grid> <column> <cue>: the IO command of that cell (from 1).
command_at() { value_of "string(/kovanta_playlist_file/*[$1]/PlaylistContainerCol[$2]/*[$3]/@IOCommand)"; }
# check_saved_playlist <show file>: the two grids of list.kvn, as written
# (KVN's grids are larger: cells the file did not fill are empty).
check_saved_playlist() {
  head -c 5 "$home/saved.kvnplaylist" | grep -q '^<kova' || fail "the playlist in $1 starts with a declaration"
  [ "$(value_of 'count(/kovanta_playlist_file/KovantaPlaylistContainerVersion2)')" = 2 ] || fail "$1: not two grids"
  [ "$(command_at 1 1 1)" = "keyboard (a)" ] && [ "$(command_at 1 1 2)" = "keyboard (b)" ] ||
    fail "$1: the first grid's cells were lost"
  [ "$(command_at 2 1 1)" = "keyboard (c)" ] && [ "$(command_at 2 2 1)" = "keyboard (d)" ] ||
    fail "$1: the second grid's cells were lost"
  [ "$(value_of 'count(//PlaylistItemIo)')" = 4 ] || fail "$1: not four IO Command cells"
  grep -q 'RowComment="Ouverture – café" RowColor="1.000000 0.000000 0.000000 1.000000"' \
    "$home/saved.kvnplaylist" || fail "$1: the first cue comment did not come back as UTF-8 with its colour"
}

# (a) The show's playlist is read and written back with the show.
start_kvn "$home/list.kvn"
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
grep -q "PL0" "$home/kvn.log" && fail "loading the show's playlist reported a fault"
save_with_ctrl_s "$home/list.kvn"
check_saved_playlist list.kvn
echo "$test_name: the show's playlist of two grids was saved again with the show"

# (b) The very old form: PL001, the cues stay.
oscsend 127.0.0.1 "$port" /kvn/master/load_showfile s "$home/old.kvn" || fail "oscsend failed"
for _ in $(seq 1 100); do
  grep -q "PL001: Import of very old playlist files" "$home/kvn.log" && break
  sleep 0.1
done
grep -q "PL001: Import of very old playlist files" "$home/kvn.log" || fail "the very old playlist gave no PL001"
save_with_ctrl_s "$home/old.kvn"
check_saved_playlist old.kvn
echo "$test_name: a very old playlist reported PL001 and the cues stayed"

terminate_and_check 10
echo "$test_name: SIGTERM ended KVN"
