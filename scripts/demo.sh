#!/usr/bin/env bash
# Playback in one command: makes a ten-second test movie (ffmpeg) and a show
# whose set holds it in patch 1, starts KVN on that show receiving OSC on
# 127.0.0.1 port 7000, and plays patch 1 by sending "/kvn/set i 1".
#
#   scripts/demo.sh [--make-only] [folder]
#
# folder: where the movie, the show and KVN's settings for the demo go (a new
# temporary folder when none is given). --make-only writes the movie and the
# show and starts nothing. The demo runs with its own settings
# ($folder/config), so the user's own are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

make_only=0
folder=""
for argument in "$@"; do
  case $argument in
    --make-only) make_only=1 ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    -*) echo "demo: unknown option $argument" >&2; exit 2 ;;
    *) folder=$argument ;;
  esac
done
if [ -z "$folder" ]; then folder=$(mktemp -d "${TMPDIR:-/tmp}/kvn-demo.XXXXXX"); fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)

width=640
height=360
port=7000

command -v ffmpeg >/dev/null && command -v zip >/dev/null || bash scripts/setup.sh

# The movie: a moving test picture with a running clock.
ffmpeg -v error -y -f lavfi -i "testsrc2=size=${width}x${height}:rate=25:duration=10" \
  -c:v libx264 -pix_fmt yuv420p -g 25 "$folder/demo.mp4"

# The show: a zip whose set file holds one patch that plays the movie on
# track 1, layer 1, looping, without a fade.
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn-demo-show.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat > "$work/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks />
        <Render />
    </Environment>
    <KovantaPatch_V2_0 title="Demo" keep_running="0" fade_in_time="0" playout_track="1" load_patch_indexed="0" force_use_patch_fade_mode="0">
        <Track fade_mode="fade">
            <Clip movie="demo.mp4">
                <InnerWidget id="000040" />
            </Clip>
            <Layer clipid="000040" positioninstack="0">
                <InnerWidget id="000041" />
            </Layer>
        </Track>
    </KovantaPatch_V2_0>
</KovantaSet_V2_0>
SET
rm -f "$folder/demo.kvn"
(cd "$work" && zip -q -X "$folder/demo.kvn" kvn_saved.kvs)

# KVN's settings for the demo: OSC in on 127.0.0.1 (2130706433) port 7000,
# rendering at the movie's size.
mkdir -p "$folder/config/KVN/config"
cat > "$folder/config/KVN/config/config.xml" <<CONFIG
<KovantaConfiguration20>
    <Configuration0>
        <osc receive="1">
            <receiving address="2130706433" port="$port" />
        </osc>
        <windows>
            <out use_different_rendersize="1" rendersizeX="$width" rendersizeY="$height" />
        </windows>
    </Configuration0>
</KovantaConfiguration20>
CONFIG

echo "demo: movie $folder/demo.mp4, show $folder/demo.kvn"
if [ "$make_only" = 1 ]; then exit 0; fi

bash scripts/setup.sh
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_WERROR=ON >/dev/null
cmake --build build --target KVN

# KVN reads OSC once its start-up (which loads the show) is over: a message
# that arrives earlier waits for the first frame.
log="$folder/kvn.log"
: > "$log"
XDG_CONFIG_HOME="$folder/config" build/bin/KVN "$folder/demo.kvn" 2> >(tee "$log" >&2) &
kvn=$!
for _ in $(seq 1 600); do
  if grep -q "Started listening osc on port $port" "$log"; then break; fi
  if ! kill -0 "$kvn" 2>/dev/null; then echo "demo: KVN ended during start-up" >&2; exit 1; fi
  sleep 0.1
done
oscsend 127.0.0.1 "$port" /kvn/set i 1
echo "demo: patch 1 is playing. Try: oscsend 127.0.0.1 $port /kvn/track/1/layer/1/Opacity f 0.5"
wait "$kvn"
