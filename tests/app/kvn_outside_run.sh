# Shared steps of the tests that run KVN as its own process: a throw-away
# home with a config.xml of the test's choice, KVN started on the test
# display, its windows found and clicked, SIGTERM and the checks of a
# normal close (status 0 within a few seconds, no crash report, config.xml
# written); OSC messages sent, and pictures of KVN's windows taken and
# waited on. Sourced by the test scripts; they set $kvn first.

home=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
config="$XDG_CONFIG_HOME/KVN/config/config.xml"

fail() {
  echo "$test_name: $*"
  show_display_state
  echo "--- KVN output:"
  cat "$home/kvn.log"
  exit 1
}

# What else is on the display when a test fails: the visible top-level
# windows (bottom first) with their owners, and the KVN processes alive.
show_display_state() {
  local window X Y WIDTH HEIGHT SCREEN WINDOW
  echo "--- visible windows (bottom first):"
  for window in $(xdotool search --maxdepth 1 --onlyvisible --name "" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)"
    echo "$window pid $(xdotool getwindowpid "$window" 2>/dev/null) ${WIDTH}x$HEIGHT+$X+$Y" \
      "\"$(xdotool getwindowname "$window" 2>/dev/null)\""
  done
  echo "--- KVN processes (this test's: $pid):"
  { pgrep -a -x KVN; pgrep -a -x kvn_xdnd_source; } | cut -c1-200
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    echo "--- this test's KVN, thread by thread (a blocked GUI thread shows here):"
    ps -L -o tid=,stat=,wchan:24=,time=,comm= -p "$pid" | head -40
  fi
}

# The settings KVN starts with: the children of <Configuration0>.
write_config() {
  mkdir -p "$(dirname "$config")"
  printf '<KovantaConfiguration20>\n<Configuration0>\n%s\n</Configuration0>\n</KovantaConfiguration20>\n' "$1" >"$config"
}

# The splash lies on top of every window for its first seconds and takes
# the first key: KVN starts without it unless the test sets with_splash.
# Sets /windows/misc/ showsplash to 0 in config.xml when it is not stored.
quiet_splash() {
  python3 - "$config" <<'PYTHON' || fail "cannot switch the splash off in $config"
import os, sys, xml.etree.ElementTree as ET
path = sys.argv[1]
if os.path.exists(path):
    tree = ET.parse(path)
else:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tree = ET.ElementTree(ET.Element("KovantaConfiguration20"))
node = tree.getroot()
for name in ("Configuration0", "windows", "misc"):
    child = node.find(name)
    node = child if child is not None else ET.SubElement(node, name)
if node.get("showsplash") is None:
    node.set("showsplash", "0")
    tree.write(path)
PYTHON
}

# pick_free_ports <variable>...: as many free UDP ports on 127.0.0.1 as
# variables, all different (their sockets are bound together), one in each.
pick_free_ports() {
  local found variable
  found=$(python3 -c '
import socket, sys
sockets = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(int(sys.argv[1]))]
for s in sockets: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in sockets])' "$#")
  read -r -a found <<<"$found"
  [ "${#found[@]}" -eq "$#" ] || fail "no free ports"
  for variable in "$@"; do
    printf -v "$variable" '%s' "${found[0]}"
    found=("${found[@]:1}")
  done
}

# write_empty_set <folder>: a show's set with no track in <folder>.
write_empty_set() {
  cat >"$1/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks />
        <Render />
    </Environment>
</KovantaSet_V2_0>
SET
}

start_kvn() {
  [ -n "${with_splash:-}" ] || quiet_splash
  "$kvn" "$@" >"$home/kvn.log" 2>&1 &
  pid=$!
}

# Waits until KVN says it listens for OSC on port $1 (its start-up is then
# over), at most 30 s.
wait_for_osc() {
  for _ in $(seq 1 300); do
    grep -q "Started listening osc on port $1" "$home/kvn.log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "KVN ended during start-up"
    sleep 0.1
  done
  fail "KVN did not listen for OSC within 30 s"
}

# The id of KVN's visible window whose name contains $1 (the pid and the
# name both), waiting up to $2 seconds; empty when none came.
find_window() {
  local found X Y WIDTH HEIGHT
  for _ in $(seq 1 $(($2 * 10))); do
    kill -0 "$pid" 2>/dev/null || return 0
    # The toolkit's own 1 x 1 windows off the screen can carry a title for a
    # moment while a loaded machine builds a dialog: they are never it.
    for found in $(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null); do
      client_geometry "$found" && [ "$WIDTH" -gt 1 ] && [ "$HEIGHT" -gt 1 ] && { echo "$found"; return 0; }
    done
    sleep 0.1
  done
}

# client_geometry <window>: the window's own area on the display, inside
# any frame a window manager put around it, in X Y WIDTH HEIGHT (pixels of
# the root window). Read with xwininfo: xdotool's getwindowgeometry adds the
# frame's offset once more for a window that a window manager reparented
# (openbox's (1, 20) becomes (2, 40)).
client_geometry() {
  local info
  info=$(xwininfo -id "$1" 2>/dev/null) || return 1
  X=$(sed -n 's/^ *Absolute upper-left X: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  Y=$(sed -n 's/^ *Absolute upper-left Y: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *\([0-9]*\)$/\1/p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *\([0-9]*\)$/\1/p' <<<"$info")
  [ -n "$X" ] && [ -n "$Y" ] && [ -n "$WIDTH" ] && [ -n "$HEIGHT" ]
}

# bring_forward <window>: under a window manager the window is activated
# (raised, given the keyboard focus), as an operator's first click on it
# does; KVN's canvases take clicks only in the active window, and the
# output window may hold the focus after the start. Without a window
# manager nothing is done: there every window takes clicks as it is.
bring_forward() {
  [ -n "${window_manager_pid:-}" ] || return 0
  local end=$((SECONDS + 20))
  until timeout 5 xdotool windowactivate --sync "$1" 2>/dev/null &&
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; do
    [ $SECONDS -lt $end ] || fail "the window manager did not activate window $1 within 20 s"
    sleep 0.2
  done
}

# click_at <x> <y> [<button>]: the pointer at the display's pixel (x, y), a
# rest of $click_rest seconds (0.4 unless the test sets it) for KVN to see
# it there, a click of the button (1, the left, unless given), then a rest
# of $click_settle seconds (1 unless the test sets it) for KVN to act on it.
click_at() {
  xdotool mousemove "$1" "$2"
  sleep "${click_rest:-0.4}"
  xdotool click "${3:-1}"
  sleep "${click_settle:-1}"
}

# click <x> <y> [<button>]: click_at the main window's pixel (x, y), its top
# left at $main_x $main_y on the display.
click() { click_at $((main_x + $1)) $((main_y + $2)) "${3:-1}"; }

# wait_until <seconds> <command> [<argument>...]: runs the command every
# 0.2 s until it succeeds (true) or the seconds are over (false); for what a
# loaded machine shows late.
wait_until() {
  local end=$((SECONDS + $1))
  until "${@:2}"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}

# save_through_dialog <dialog window> <path>: the path typed into a file
# dialog that saves (its field's text replaced) and Return, then the file
# waited for (10 s); fails when it is not written.
save_through_dialog() {
  if [ -n "${window_manager_pid:-}" ]; then
    xdotool windowactivate --sync "$1" 2>/dev/null
  else
    xdotool windowfocus --sync "$1" 2>/dev/null
  fi
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Return
  for _ in $(seq 1 100); do [ -s "$2" ] && break; sleep 0.1; done
  [ -s "$2" ] || fail "Save as.. wrote no show at $2"
}

# Fails when KVN's output holds a report of a sanitizer (a build with
# AddressSanitizer, UBSan or ThreadSanitizer).
check_no_sanitizer_report() {
  if grep -sqE "ERROR: (Address|Leak|Thread)Sanitizer|WARNING: ThreadSanitizer|runtime error:" "$home/kvn.log"; then
    fail "a sanitizer report"
  fi
}

# SIGTERM, then the checks of a normal close within $1 seconds.
terminate_and_check() {
  kill -TERM "$pid"
  for _ in $(seq 1 $(($1 * 10))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then fail "KVN did not end within $1 s of SIGTERM"; fi
  wait "$pid"
  local status=$?
  pid=
  [ "$status" -eq 0 ] || fail "KVN ended with status $status"
  check_no_sanitizer_report
  if [ -d "$XDG_CACHE_HOME/KVN/minidumps" ] && [ -n "$(ls -A "$XDG_CACHE_HOME/KVN/minidumps")" ]; then
    fail "a crash report was written"
  fi
  grep -q 'runcount="1"' "$config" || fail "config.xml was not written by the close"
}

# start_own_display <width> <height> [<Xvfb option>...]: a display server
# of the test's own (Xvfb on the first free display number, GLX, -noreset so
# that it keeps what xrandr sets when its last client leaves, then the
# options given) in $DISPLAY, for tests that change the display for every
# client on it; stopped when the test ends, after KVN.
start_own_display() {
  local number= previous
  Xvfb -displayfd 3 -screen 0 "$1x$2x24" +extension GLX -noreset "${@:3}" 3>"$home/display_number" \
    >"$home/xvfb.log" 2>&1 &
  own_display_pid=$!
  eval "set -- $(trap -p EXIT)"
  previous=${3:-}
  trap "$previous; kill $own_display_pid 2>/dev/null" EXIT
  for _ in $(seq 1 100); do
    number=$(cat "$home/display_number" 2>/dev/null)
    [ -n "$number" ] && break
    kill -0 "$own_display_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$home/xvfb.log")"
    sleep 0.1
  done
  [ -n "$number" ] || fail "Xvfb did not name its display within 10 s"
  export DISPLAY=":$number"
  xdpyinfo >/dev/null 2>&1 || fail "the display $DISPLAY of Xvfb does not answer"
}

# start_display_with_window_manager <width> <height> [<Xvfb option>...]: a
# display of the test's own (start_own_display) managed by openbox, as an operator's
# desktop is: windows get frames, placement and focus from it. Returns once
# openbox has taken the display (the root window names its check window,
# _NET_SUPPORTING_WM_CHECK), at most 20 s; openbox stops when the test ends,
# before the display. Only one window manager can run on a display, so a
# test that wants one never shares the display of the whole test run.
# openbox keeps its default settings but for its Alt + mouse bindings (move
# and resize windows): KVN's own Alt gestures (the Keystone tab's Alt drag)
# reach KVN, as on desktops that leave Alt to the programs.
start_display_with_window_manager() {
  local previous check=
  start_own_display "$@"
  python3 - /etc/xdg/openbox/rc.xml "$home/openbox-rc.xml" <<'PYTHON' || fail "cannot write openbox's settings"
import sys
import xml.etree.ElementTree as tree
namespace = "http://openbox.org/3.4/rc"
tree.register_namespace("", namespace)
settings = tree.parse(sys.argv[1])
for context in settings.getroot().iter("{%s}context" % namespace):
    for binding in list(context.findall("{%s}mousebind" % namespace)):
        if binding.get("button", "").startswith("A-"):
            context.remove(binding)
settings.write(sys.argv[2], encoding="UTF-8", xml_declaration=True)
PYTHON
  openbox --sm-disable --config-file "$home/openbox-rc.xml" >"$home/openbox.log" 2>&1 &
  window_manager_pid=$!
  eval "set -- $(trap -p EXIT)"
  previous=${3:-}
  trap "kill $window_manager_pid 2>/dev/null; $previous" EXIT
  for _ in $(seq 1 200); do
    check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$check" ] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"' && return 0
    kill -0 "$window_manager_pid" 2>/dev/null || fail "openbox did not start: $(cat "$home/openbox.log")"
    sleep 0.1
  done
  fail "openbox did not take the display $DISPLAY within 20 s: $(cat "$home/openbox.log")"
}

# make_program_folder <folder>: a folder KVN runs from with effect packs of
# the test's own: a copy of $kvn, the build's other resources linked and a
# copy of the build's system effects; $kvn then names the copy.
make_program_folder() {
  local resource bin
  bin=$(dirname "$kvn")
  mkdir -p "$1/effects"
  for resource in "$bin"/*; do
    case $(basename "$resource") in KVN | effects) ;; *) ln -s "$resource" "$1/" ;; esac
  done
  cp "$kvn" "$1/KVN" || fail "cannot copy KVN"
  cp "$bin"/effects/*.fxpack "$1/effects/" || fail "the build made no system effects"
  kvn=$1/KVN
}

# write_effect_pack <folder> <name> <fragment text>: the effect pack
# <folder>/effects/<name>.fxpack of one pass, a plain vertex stage and the
# given fragment stage.
write_effect_pack() {
  local work=$home/pack_$2
  mkdir -p "$work/effects"
  printf '#version 130\nvoid main() {\n    gl_TexCoord[0] = gl_MultiTexCoord0;\n    gl_Position = ftransform();\n}\n' \
    >"$work/effects/pass.kvv"
  printf '%s' "$3" >"$work/effects/pass.kvf"
  (cd "$work" && zip -q -X "$1/effects/$2.fxpack" effects/pass.kvv effects/pass.kvf) || fail "zip failed"
}

# reply_to_test: KVN's OSC replies and its live sign (once a second, with
# the count of frames drawn) go to 127.0.0.1 on a free port $reply_port
# (config.xml gets the sending of replies there, what else it holds kept),
# where kvn_osc_reply_listener.py writes them to $replies, one message a
# line, until the test ends. Call it after config.xml is written and before
# start_kvn.
reply_to_test() {
  pick_free_ports reply_port
  python3 - "$config" "$reply_port" <<'PYTHON' || fail "cannot set the sending of replies in $config"
import os, sys, xml.etree.ElementTree as ET
path, port = sys.argv[1], sys.argv[2]
if os.path.exists(path):
    tree = ET.parse(path)
else:
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tree = ET.ElementTree(ET.Element("KovantaConfiguration20"))
node = tree.getroot()
for name in ("Configuration0", "osc"):
    child = node.find(name)
    node = child if child is not None else ET.SubElement(node, name)
node.set("sendingreply", "1")
reply = node.find("sendingreply")
if reply is None:
    reply = ET.SubElement(node, "sendingreply")
reply.set("address", "127.0.0.1")
reply.set("port", port)
reply.set("sendlivesign", "1")
tree.write(path)
PYTHON
  replies=$home/replies.txt
  : >"$replies"
  python3 "$(dirname "${BASH_SOURCE[0]}")/kvn_osc_reply_listener.py" "$reply_port" "$home" 3600 >/dev/null 2>&1 &
  reply_listener_pid=$!
  local previous
  eval "set -- $(trap -p EXIT)"
  previous=${3:-}
  trap "kill $reply_listener_pid 2>/dev/null; $previous" EXIT
}

# frames_drawn [<from byte>]: the count of frames in KVN's last live sign in
# $replies (past the given byte of it); empty before the first.
frames_drawn() {
  tail -c +$((${1:-0} + 1)) "$replies" 2>/dev/null | sed -n 's|^/kvn/reply livesign [0-9-]* \([0-9]*\) .*|\1|p' |
    tail -1
}

# wait_for_frames <count> <seconds> <what>: KVN goes on drawing: within the
# seconds its live signs (reply_to_test) count at least <count> frames more
# than the first live sign sent after the call; else fails with what, also
# when KVN ends. A frame loop that stands still sends no live sign.
wait_for_frames() {
  local end=$((SECONDS + $2)) from first= last
  from=$(stat -c %s "$replies" 2>/dev/null || echo 0)
  while :; do
    kill -0 "$pid" 2>/dev/null || fail "$3 (KVN ended)"
    [ "$(stat -c %s "$replies" 2>/dev/null || echo 0)" -ge "$from" ] || from=0
    last=$(frames_drawn "$from")
    if [ -n "$last" ]; then
      [ -n "$first" ] || first=$(tail -c +$((from + 1)) "$replies" |
        sed -n 's|^/kvn/reply livesign [0-9-]* \([0-9]*\) .*|\1|p' | head -1)
      [ "$last" -ge $((first + $1)) ] && return 0
    fi
    [ $SECONDS -lt $end ] || fail "$3 (frames counted in the live signs: ${first:-none} to ${last:-none})"
    sleep 0.2
  done
}

# age_file <file>: the file's modification time set 10 s back, so that a
# rewrite from now on gets a later one whatever the file system's time
# resolution.
age_file() {
  touch -d "@$(($(stat -c %Y "$1") - 10))" "$1" || fail "cannot set the modification time of $1"
}

# titled <path>: KVN's main window's title names the show file <path>, as
# a load or a save leaves it (with or without the mark of a change).
titled() {
  local window name
  for window in $(xdotool search --all --onlyvisible --pid "$pid" --name " - 64 Bit" 2>/dev/null); do
    name=$(xdotool getwindowname "$window" 2>/dev/null)
    case $name in *" - 64 Bit $1" | *" - 64 Bit $1 " | *" - 64 Bit $1*") return 0 ;; esac
  done
  return 1
}

# load_show <path> [<seconds>]: the show file asked for over OSC
# (/kvn/master/load_showfile), then waits (60 s unless given) until the
# main window's title names it: the show's parts are loaded then (a bank's
# media goes on loading, a place a frame). Fails when KVN ends or the time
# is over. The show before must have had another file.
load_show() {
  local end=$((SECONDS + ${2:-60}))
  send /kvn/master/load_showfile s "$1"
  until titled "$1"; do
    kill -0 "$pid" 2>/dev/null || fail "KVN ended while loading $1"
    [ $SECONDS -lt $end ] || fail "the main window's title did not name $1 within ${2:-60} s"
    sleep 0.2
  done
}

# send <address> [<type> <value>]...: one OSC message to KVN's command port
# $in_port on 127.0.0.1.
send() { oscsend 127.0.0.1 "$in_port" "$@" || fail "oscsend $* failed"; }

# take <name>: a picture of KVN's window $window in $home/<name>.png.
# A window destroyed while import reads it can leave import waiting for
# good: it gets 30 s.
take() { timeout 30 import -window "$window" "$home/$1.png" 2>/dev/null || fail "import cannot read window $window"; }

# brightest [<name>]: the brightest channel of any pixel (0 to 255) of the
# picture $home/<name>.png; without a name, of a new picture of $window.
brightest() {
  [ -n "${1:-}" ] || take window
  identify -format '%[fx:round(255*maxima)]' "$home/${1:-window}.png" || fail "identify cannot read a picture"
}

# wait_for <black|shown> <seconds> <what> [<command> [<argument>...]]: the
# window $window black (no channel above $black_max) or showing something
# within the time, else fails with what. The command (a console repeating
# its levels) runs before every look.
wait_for() {
  local level end=$((SECONDS + $2))
  while :; do
    [ $# -le 3 ] || "${@:4}"
    level=$(brightest)
    if [ "$1" = black ] && [ "$level" -le $black_max ]; then return 0; fi
    if [ "$1" = shown ] && [ "$level" -gt $black_max ]; then return 0; fi
    [ $SECONDS -lt $end ] || fail "$3 (brightest channel $level)"
    sleep 0.1
  done
}

# wait_for_shows <what> <seconds>: takes pictures of $window until the
# test's own shows <what> <picture> answers true (true), or the time is
# over (false).
wait_for_shows() {
  local end=$((SECONDS + $2))
  while [ $SECONDS -lt $end ]; do
    take window
    shows "$1" "$home/window.png" && return 0
    sleep 0.2
  done
  return 1
}

# read_display_area <name> <geometry>: the display's area of the X geometry
# (WIDTHxHEIGHT+X+Y) as it shows it, in $home/<name>.png.
read_display_area() {
  import -window root -crop "$2" +repage "$home/$1.png" 2>/dev/null || fail "import cannot read the display"
}

# area_differs <name> <geometry>: a new read of the display's area
# (read_display_area <name>_now) differs from $home/<name>.png in some pixel.
area_differs() {
  local differing
  read_display_area "$1_now" "$2"
  differing=$(compare -metric AE "$home/$1.png" "$home/$1_now.png" null: 2>&1 | cut -d' ' -f1)
  # The count may come as 1.2e+06; an error message counts as no pixel.
  awk -v count="$differing" 'BEGIN { exit !(count + 0 > 0) }'
}

# wait_for_menu <window> <seconds>: clicks the first menu's title, at the
# left end of the window's menu bar, and waits until its menu shows below
# it (the display's area there changes); false when it did not within the
# time.
wait_for_menu() {
  local X Y WIDTH HEIGHT area
  client_geometry "$1" || fail "window $1 is gone"
  area="200x150+$X+$((Y + 30))"
  read_display_area menu_closed "$area"
  xdotool mousemove --window "$1" 20 12 click 1
  wait_until "$2" area_differs menu_closed "$area"
}

# read_main [<name>]: the main window's area $main_area (X geometry) of the
# display in $home/<name>.png ($home/main.png without a name).
read_main() {
  import -window root -crop "$main_area" +repage "$home/${1:-main}.png" 2>/dev/null ||
    fail "import cannot read the display"
}

# read_output [<name>]: the output window's area $output_area (X geometry)
# of the display in $home/<name>.png ($home/output.png without a name).
read_output() {
  import -window root -crop "$output_area" +repage "$home/${1:-output}.png" 2>/dev/null ||
    fail "import cannot read the display"
}

# read_main_rgb <name>: read_main <name>, its size in $width and $height and
# its pixels in $home/<name>.rgb (8 bits a channel).
read_main_rgb() {
  read_main "$1"
  read -r width height <<<"$(identify -format '%w %h' "$home/$1.png")"
  convert "$home/$1.png" -depth 8 "rgb:$home/$1.rgb" || fail "convert cannot read $1"
}

# open_console <main window>: Ctrl+Shift+J over KVN's main window; prints the
# id of the "Javascript Console" window it shows, nothing when none came
# within 20 s.
open_console() {
  bring_forward "$1"
  xdotool key --clearmodifiers ctrl+shift+j
  find_window "^Javascript Console$" 20
}

# console_text <console window>: the script console's text, copied out as an
# operator does (a click into the text, Ctrl+A, Ctrl+C) and read with xclip;
# the focus stays in the text.
console_text() {
  local X Y WIDTH HEIGHT copied=
  bring_forward "$1"
  client_geometry "$1" || fail "the console window has no geometry"
  click_settle=0.3 click_at $((X + WIDTH / 2)) $((Y + 40))
  : | xclip -selection clipboard
  xdotool key --clearmodifiers ctrl+a
  xdotool key --clearmodifiers ctrl+c
  for _ in $(seq 1 50); do
    copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
    [ -n "$copied" ] && break
    sleep 0.1
  done
  printf '%s' "$copied"
}
