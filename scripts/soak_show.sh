#!/usr/bin/env bash
# A long run of KVN on the demo show under openbox, driven over OSC from
# 127.0.0.1 (scripts/soak_driver.py: "info" twice a second, patches played,
# seeks, opacity and speed, playlist steps, previews, a show loaded each
# minute). Meant for KVN built with a sanitizer: run it on a display with
# the sanitizer options of scripts/test_sanitized.sh set.
#
#   scripts/soak_show.sh <KVN executable> <seconds> [folder]
#
# The shows: the demo's, and one of three patches (the demo movie; a movie
# of odd size over it in layer 2; a picture of odd size) with a playlist of
# IO Command, JavaScript and empty cells. Ends with status 0 when KVN ran
# the whole time, answered, ended on SIGTERM with status 0 and printed no
# sanitizer report; the folder (a new temporary one when none is given)
# keeps KVN's output in kvn.log.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kvn=${1:?usage: soak_show.sh <KVN executable> <seconds> [folder]}
seconds=${2:?usage: soak_show.sh <KVN executable> <seconds> [folder]}
home=${3:-$(mktemp -d)}
mkdir -p "$home"
home=$(cd "$home" && pwd)
pid=""
wm=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
log=$home/kvn.log
fail() { echo "soak: $*"; tail -50 "$log"; exit 1; }

bash "$root/scripts/demo.sh" --make-only "$home/demo" >/dev/null || fail "the demo show was not made"
demo=$home/demo
ffmpeg -v error -y -f lavfi -i "testsrc=size=333x187:rate=30:duration=7" -c:v mpeg4 "$demo/odd.mp4" ||
  fail "ffmpeg cannot make the odd movie"
convert -size 201x113 gradient:red-blue "$demo/odd.png" || fail "convert cannot make the picture"

clip() { printf '<Clip movie="%s"><InnerWidget id="%s" /></Clip><Layer clipid="%s" positioninstack="%s"><InnerWidget id="%s" /></Layer>' "$@"; }
patch() { printf '<KovantaPatch_V2_0 title="%s" keep_running="0" fade_in_time="0" playout_track="1" load_patch_indexed="0" force_use_patch_fade_mode="0"><Track fade_mode="fade">%s</Track></KovantaPatch_V2_0>' "$1" "$2"; }
mkdir -p "$home/pack"
{
  printf '<KovantaSet_V2_0><Environment><Tracks /><Render /></Environment>'
  patch Movie "$(clip demo.mp4 000040 000040 0 000041)"
  patch Layers "$(clip demo.mp4 000050 000050 0 000051)$(clip odd.mp4 000052 000052 1 000053)"
  patch Picture "$(clip odd.png 000060 000060 0 000061)"
  printf '</KovantaSet_V2_0>\n'
} >"$home/pack/kvn_saved.kvs"
io_cell() { printf '<PlaylistItemIo Type="5" IOCommand="%s" />' "$1"; }
js_cell() { printf '<PlaylistItemJavaScript Type="22" Comment="Javascript Command" CellText="%s" />' "$1"; }
printf '%s' "<kovanta_playlist_file KovantaPlaylistVersion2=\"5014\"><KovantaPlaylistContainerVersion2>\
<PlaylistContainerCol>$(io_cell "keyboard (a)")$(js_cell "kvn.set(1)")$(io_cell "keyboard (b)")$(js_cell "x")</PlaylistContainerCol>\
<PlaylistContainerCol>$(js_cell "y")<PlaylistItemNone Type=\"0\" />$(io_cell "keyboard (c)")</PlaylistContainerCol>\
</KovantaPlaylistContainerVersion2></kovanta_playlist_file>" >"$home/pack/kvn_saved.kvnplaylist"
cp "$demo/demo.mp4" "$demo/odd.mp4" "$demo/odd.png" "$home/pack/"
(cd "$home/pack" && zip -q -X "$demo/three.kvn" kvn_saved.kvs kvn_saved.kvnplaylist demo.mp4 odd.mp4 odd.png) ||
  fail "cannot pack the three-patch show"

read -r in_port reply_port <<<"$(python3 -c '
import socket
sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])')"
mkdir -p "$XDG_CONFIG_HOME/KVN/config"
cat >"$XDG_CONFIG_HOME/KVN/config/config.xml" <<CONFIG
<KovantaConfiguration20>
    <Configuration0>
        <osc receive="1" send="1" sendingreply="1">
            <receiving address="2130706433" port="$in_port" />
            <sending address="127.0.0.1" port="$reply_port" />
            <sendingreply address="127.0.0.1" port="$reply_port" sendlivesign="1" />
        </osc>
        <windows>
            <out use_different_rendersize="1" rendersizeX="640" rendersizeY="360" />
        </windows>
    </Configuration0>
</KovantaConfiguration20>
CONFIG

openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!
"$kvn" "$demo/demo.kvn" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
  grep -q "Started listening osc on port $in_port" "$log" && break
  kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
  sleep 0.1
done
grep -q "Started listening osc on port $in_port" "$log" || fail "KVN did not listen for OSC within 120 s"

started=$(date +%s)
python3 "$root/scripts/soak_driver.py" "$pid" "$in_port" "$reply_port" "$seconds" \
  "$demo/three.kvn" "$demo/demo.kvn" || fail "the run did not last"

kill -TERM "$pid"
for _ in $(seq 1 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 60 s of SIGTERM"
wait "$pid"
status=$?
pid=""
if grep -qE "ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak|Thread)Sanitizer" "$log"; then
  fail "a sanitizer report"
fi
[ "$status" -eq 0 ] || fail "KVN ended with status $status"
echo "soak: $(($(date +%s) - started)) s driven, SIGTERM ended KVN with status 0, no sanitizer report"
