#!/usr/bin/env bash
# Show loads asked for over OSC release the show before, and a playlist
# larger than KVN takes is refused while KVN goes on answering. KVN runs as
# a user starts it, with a throw-away home, on its Playlist tab, receiving
# OSC on 127.0.0.1 and sending its replies to 127.0.0.1.
#   (a) A show whose playlist part is one column of 20,000 cells: refused
#       whole (PL013, LS009) with the tab drawn, and KVN answers.
#   (b) One show per part, each part beside an empty set: the set alone, a
#       keystone part of 30 elements, a playlist part of 20 x 200 cells and
#       a preload part of two movie clips. Each is loaded 50 times in a
#       row; KVN's resident memory after the 50th load lies within 10 MB of
#       that after the second.
# SIGTERM then ends KVN with status 0.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_show_load_memory_outside_test.sh <KVN executable>}
test_name="show load memory"
. "$(dirname "$0")/kvn_outside_run.sh"
loads=50
allowed_growth_kb=10240

pick_free_ports in_port reply_port
write_config "<osc receive=\"1\" sendingreply=\"1\">
  <receiving address=\"2130706433\" port=\"$in_port\" />
  <sendingreply address=\"127.0.0.1\" port=\"$reply_port\" />
</osc>
<windows><misc><editor last_active_tab=\"1\" /></misc></windows>"

ffmpeg -v error -y -f lavfi -i "testsrc2=size=160x90:rate=25:duration=2" -c:v libx264 -pix_fmt yuv420p \
  "$home/clip.mp4" || fail "ffmpeg cannot make the movie"
python3 - "$home" <<'PYTHON' || fail "cannot write the shows"
import sys, zipfile
home = sys.argv[1]
empty_set = "<KovantaSet_V2_0><Environment><Tracks /><Render /></Environment></KovantaSet_V2_0>"
playlist_root = '<kovanta_playlist_file KovantaPlaylistVersion2="5014"><KovantaPlaylistContainerVersion2>'
playlist_end = "</KovantaPlaylistContainerVersion2></kovanta_playlist_file>"

def pivot(u, v, x, y):
    return (f'<Keystone2Pivot u_coord="{u}" v_coord="{v}"><color r="1" g="1" b="1" a="1" />'
            f'<Pivot scale="1" transX="{x}" transY="{y}" transZ="0" /></Keystone2Pivot>')

def element(n):
    return (f'<Keystone2Element fopacity="1" iprecision="16" inumpivots="2" iscale="100" '
            f'keystone_element_name="Element {n}" construction_mode="0" type="0">'
            '<Pivot scale="1" transX="0.5" transY="0.5" transZ="0" />'
            + pivot(0, 0, -0.5, -0.5) + pivot(0, 1, -0.5, 0.5) + pivot(1, 0, 0.5, -0.5) + pivot(1, 1, 0.5, 0.5)
            + "</Keystone2Element>")

def clip(place):
    return (f'<clipdescription place="{place}" comment="clip {place}"><Clip movie="{home}/clip.mp4">'
            f'<InnerWidget id="{100 + 2 * place:06d}" /></Clip><Layer clipid="{100 + 2 * place:06d}" '
            f'positioninstack="0"><InnerWidget id="{101 + 2 * place:06d}" /></Layer></clipdescription>')

column = lambda cells: "<PlaylistContainerCol>" + '<PlaylistItemNone Type="0" />' * cells + "</PlaylistContainerCol>"
shows = {
    "huge": {"kvn_saved.kvnplaylist": playlist_root + column(20000) + playlist_end},
    "set": {},
    "keystone": {"kvn_saved.kvnkeystone2": '<KovantaKeystone2File Version="5014">'
                 + "".join(element(n) for n in range(1, 31)) + "</KovantaKeystone2File>"},
    "playlist": {"kvn_saved.kvnplaylist": playlist_root + column(200) * 20 + playlist_end},
    "preload": {"kvn_saved.kvnpreload": '<kovanta_preload_file version="5014">' + clip(0) + clip(1)
                + "<tabs><first_tab /></tabs></kovanta_preload_file>"},
}
for name, parts in shows.items():
    with zipfile.ZipFile(f"{home}/{name}.kvn", "w", zipfile.ZIP_DEFLATED) as show:
        show.writestr("kvn_saved.kvs", empty_set)
        for entry, text in parts.items():
            show.writestr(entry, text)
PYTHON

start_kvn
wait_for_osc "$in_port"

# (a) The 20,000 cells: refused, and KVN still answers, also after the
# frames drawn between the two loads.
sizes=$(python3 "$(dirname "$0")/kvn_show_loads.py" "$pid" "$in_port" "$reply_port" "$home/huge.kvn" 2) ||
  fail "the show of 20,000 cells: $sizes"
grep -q "PL013: Playlist file too large, not read: .*(grid 1 asks for 20000 cues, more than 10000)" "$home/kvn.log" ||
  fail "the playlist of 20,000 cells was not refused with PL013"
grep -q "LS009: Cannot load the show file $home/huge.kvn: its part kvn_saved.kvnplaylist does not load" \
  "$home/kvn.log" || fail "the show of 20,000 cells was not refused whole"
echo "$test_name: the show of 20,000 cells was refused and KVN answered"

# (b) 50 loads of each part.
for part in set keystone playlist preload; do
  sizes=$(python3 "$(dirname "$0")/kvn_show_loads.py" "$pid" "$in_port" "$reply_port" "$home/$part.kvn" $loads) ||
    fail "loading the $part show: $sizes"
  read -r -a rss <<<"$sizes"
  second=${rss[1]}
  last=${rss[$((loads - 1))]}
  echo "$test_name: $part: resident $((second / 1024)) MB after the second load, $((last / 1024)) MB after the last"
  [ $((last - second)) -le $allowed_growth_kb ] ||
    fail "$loads loads of the $part show grew KVN by $(((last - second) / 1024)) MB: ${rss[*]}"
done
grep -q "LS009: The show part" "$home/kvn.log" && fail "a show part did not load"

terminate_and_check 30
echo "$test_name: $loads loads of each part kept KVN's memory within $((allowed_growth_kb / 1024)) MB"
