#!/usr/bin/env bash
# Routes and the Trigger panel as an operator meets them, with KVN under
# openbox and a throw-away home. The show's set joins track 1 to track 2
# through the formula "1.0 - x": moving track 1 over OSC moves track 2 to
# the formula's value ("info" replies). On the Live Editor's Tracks tab a
# right click on track 1's route handle and "Show Wire" open the route's
# "Wire" window; its "Range" slider dragged from -1 to about -0.5 makes
# track 2 follow 1 + r x with that r, and the window's plot of the formula
# falls less steeply. On the Preload tab the Trigger panel's MIDI picture
# has a mapping line from its first button to track 1: pressing that key
# moves track 1 to 1 (and so track 2 to 1 + r), releasing it moves track 1
# back to 0. It drives the display's pointer: it runs alone.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_routes_trigger_outside_test.sh <KVN executable>}
test_name="routes and Trigger panel test"
. "$(dirname "$0")/kvn_outside_run.sh"
peers=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; for p in $peers; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

start_display_with_window_manager 1600 1000
pick_free_ports in_port reply_port

# The show: two tracks outside the crossfade pair (whose partner would
# follow as 1 - x by itself); track 1's element carries the route to
# track 2.
work=$home/show
mkdir -p "$work"
cat >"$work/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks>
            <Track Value="0.5">
                <Crossfade><Choice value="0" /></Crossfade>
                <InnerWidget id="000300">
                    <Route Function="1.0 - x // the negative" from_id="000300" to_id="000310" />
                </InnerWidget>
            </Track>
            <Track Value="0.5">
                <Crossfade><Choice value="0" /></Crossfade>
                <InnerWidget id="000310" />
            </Track>
        </Tracks>
        <Render />
    </Environment>
</KovantaSet_V2_0>
SET
(cd "$work" && zip -q -X "$home/routes.kvn" kvn_saved.kvs) || fail "zip cannot pack the show"

# The MIDI receiver's line from the picture's first button (channel 1,
# controller 32) to track 1.
write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" sendlivesign=\"0\" /></osc>
<stability open_error_message_boxes=\"0\" />
<midimappings><config0><iomapline keyA=\"0\" keyB=\"32\" receiver=\"/kvn/track/1\" script=\"\" delta=\"0\" time=\"0\" type=\"1\" /></config0></midimappings>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" />
<misc><editor last_active_tab=\"2\" /></misc></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 600 &
peers="$peers $!"

start_kvn "$home/routes.kvn"
wait_for_osc "$in_port"

# track_value <n>: the value in track n's reply to a new "info".
track_value() {
  : >"$replies"
  send "/kvn/track/$1" s info
  for _ in $(seq 1 20); do
    line=$(grep -m1 "^/kvn/reply /kvn/track/$1 " "$replies")
    [ -n "$line" ] && { echo "${line##* }"; return 0; }
    sleep 0.1
  done
  return 1
}
# track_near <n> <value>: track n answers a value within 0.01 of it.
track_near() {
  local seen
  seen=$(track_value "$1") || return 1
  python3 -c 'import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) < 0.01 else 1)' "$seen" "$2"
}

# The route holds track 2 at 1 - track 1, whatever moves track 1.
wait_until 30 track_near 2 0.5 || fail "track 2 did not follow the route from the show (0.5)"
for value in 0.2 0.9; do
  send /kvn/track/1 f "$value"
  expected=$(python3 -c "print(1.0 - $value)")
  wait_until 10 track_near 2 "$expected" || fail "track 2 is not 1 - $value after track 1 moved: $(track_value 2)"
done

# The main window (the largest of KVN's windows) and its pixels.
best=0
for candidate in $(xdotool search --all --onlyvisible --pid "$pid" --name "" 2>/dev/null); do
  client_geometry "$candidate" || continue
  if [ $((WIDTH * HEIGHT)) -gt $best ]; then best=$((WIDTH * HEIGHT)); window=$candidate; fi
done
[ -n "${window:-}" ] || fail "no window of KVN"
client_geometry "$window" || fail "the main window is gone"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+$X+$Y"
main_width=$WIDTH main_height=$HEIGHT

# The route's "Wire" window, opened as an operator opens it. Places are in
# the main window's own pixels, found in pictures of it by their colours
# (kvn_tracks_layers_pixels.py); the pointer goes to the display's pixel.
pixels() { python3 "$(dirname "$0")/kvn_tracks_layers_pixels.py" "$@"; }
bring_forward "$window"
# The Live Editor tab (the settings' last tab) and the Tracks tab of its
# right-hand group (Output, Layers, File Browser, Tracks): both tracks'
# cells, each fader with its route handle in the handles' yellow.
tabs_shown() {
  read_main tabs
  mapfile -t tab_places < <(pixels tabs "$home/tabs.png" $((main_width / 2)))
  [ "${#tab_places[@]}" -eq 4 ]
}
wait_until 20 tabs_shown || fail "no Output, Layers, File Browser and Tracks tabs (${tab_places[*]:-none})"
yellow=(255 255 102)
handles_shown() {
  read_main handles
  mapfile -t handle_boxes < <(pixels boxes "$home/handles.png" $((main_width / 2)) 0 "$main_width" "$main_height" \
    "${yellow[@]}" 4 4)
  [ "${#handle_boxes[@]}" -eq 2 ]
}
read -r tab_x tab_y <<<"${tab_places[3]}"
click "$tab_x" "$tab_y"
wait_until 20 handles_shown || { take no_handles; fail "the Tracks tab shows no route handle beside each fader (${handle_boxes[*]:-none})"; }
# The upper cell is track 1's: the route's source.
read -r x0 y0 x1 y1 <<<"${handle_boxes[0]}"
handle_x=$(((x0 + x1) / 2)) handle_y=$(((y0 + y1) / 2))

# A right click on the handle opens its menu at the pointer: a dark pop-up
# (ImGui's pop-up grey over the cell) whose one row is "Show Wire".
popup_box=
popup_shown() {
  read_main popup
  popup_box=$(pixels boxes "$home/popup.png" "$handle_x" "$handle_y" $((handle_x + 300)) $((handle_y + 120)) \
    20 20 20 40 10 | head -1)
  [ -n "$popup_box" ]
}
click "$handle_x" "$handle_y" 3
wait_until 10 popup_shown || fail "a right click on track 1's route handle opened no menu"
read -r x0 y0 x1 y1 <<<"$popup_box"
click $(((x0 + x1) / 2)) $(((y0 + y1) / 2))

# The Wire window, above the middle of the main window: its title bar (the
# active title grey, 220 pixels wide), below it the mode, "Base" and
# "Range" sliders (their grabs the sliders' blue, Base's at its right end
# for 1, Range's at its left for -1), the formula with its plot at the
# right, and the buttons. Pictures of that part of the display only (a
# loaded machine reads a small one quickly); places there are relative to
# its top left, $zone_x $zone_y in the main window.
zone_x=$((main_width / 2 - 300)) zone_y=$((main_height / 2 - 300))
read_zone() { read_display_area "$1" "600x320+$((main_x + zone_x))+$((main_y + zone_y))"; }
grab_blue=(61 133 224)
wire_window_shown() {
  local title
  read_zone wire
  title=$(pixels boxes "$home/wire.png" 0 0 600 320 100 100 100 150 8 | head -1)
  [ -n "$title" ] || return 1
  read -r wire_x0 wire_y0 wire_x1 _ <<<"$title"
  mapfile -t grabs < <(pixels boxes "$home/wire.png" "$wire_x0" "$wire_y0" "$wire_x1" 320 "${grab_blue[@]}" 4 4)
  [ "${#grabs[@]}" -eq 2 ]
}
wait_until 10 wire_window_shown || { take no_wire; fail "\"Show Wire\" opened no Wire window with a Base and a Range slider (${grabs[*]:-none})"; }
read -r range_grab_x0 range_grab_y0 range_grab_x1 range_grab_y1 <<<"${grabs[1]}"
range_y=$(((range_grab_y0 + range_grab_y1) / 2))
# The Range slider's frame: its row's blue-grey box (ImGui's frame colour
# over the window's black).
read -r frame_x0 _ frame_x1 _ <<<"$(pixels box "$home/wire.png" "$wire_x0" "$range_y" "$wire_x1" $((range_y + 1)) 22 40 66)"
[ -n "$frame_x1" ] && [ "$frame_x1" != none ] || fail "the Range slider's frame was not found"
# plot_extent <picture>: how many rows the plot's line covers. The plot
# stands right of the formula field, below the Range row: the box of the
# frame's dark blue there. Its line is ImGui's light grey drawn smooth over
# that blue (red 88 and more, where the frame and its edge stay below 70).
plot_extent() {
  local x0 y0 x1 y1
  read -r x0 y0 x1 y1 <<<"$(pixels box "$home/$1.png" $((frame_x1 + 2)) $((range_grab_y1 + 2)) $((frame_x1 + 60)) \
    $((range_grab_y1 + 60)) 22 40 66)"
  [ "$x0" != none ] && [ -n "$y1" ] || return 1
  convert "$home/$1.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -depth 8 "rgb:$home/plot.rgb" ||
    fail "convert cannot read $1"
  python3 - "$home/plot.rgb" $((x1 - x0)) <<'PYTHON'
import sys
data, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
rows = [y for y in range(len(data) // (3 * width)) if any(data[(y * width + x) * 3] >= 88 for x in range(width))]
sys.exit(1) if not rows else print(max(rows) - min(rows) + 1)
PYTHON
}
plot_before=$(plot_extent wire) || fail "the Wire window shows no plot for \"1.0 - x\""

# Range dragged from -1 to about -0.5 (a quarter of the slider's way).
from_x=$((main_x + zone_x + (range_grab_x0 + range_grab_x1) / 2)) to_x=$((main_x + zone_x + frame_x0 + (frame_x1 - frame_x0) / 4))
drag_y=$((main_y + zone_y + range_y))
xdotool mousemove "$from_x" "$drag_y"
sleep 0.3
xdotool mousedown 1
sleep 0.3
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((from_x + (to_x - from_x) * step / 6)) "$drag_y"
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
# The pointer rests on the window's title then, where no tooltip covers
# the plot.
xdotool mousemove $((main_x + zone_x + wire_x0 + 40)) $((main_y + zone_y + wire_y0 + 4))

# The target follows the new formula 1 + r x, r well between -1 and 0:
# track 2's answers for track 1 at 0.2 and 0.8 give r and the base (each
# answer taken when two in a row agree: the route moves it a frame later).
settled_value() {
  local first second
  first=$(track_value "$1") || return 1
  second=$(track_value "$1") || return 1
  [ "$first" = "$second" ] && echo "$first"
}
slope=
follows_new_range() {
  local low high
  send /kvn/track/1 f 0.2
  low=$(settled_value 2) || return 1
  send /kvn/track/1 f 0.8
  high=$(settled_value 2) || return 1
  slope=$(python3 -c 'import sys; print(round((float(sys.argv[2]) - float(sys.argv[1])) / 0.6, 3))' "$low" "$high")
  python3 -c 'import sys; l, s = float(sys.argv[1]), float(sys.argv[2]); sys.exit(0 if -0.8 < s < -0.2 and abs(l - s * 0.2 - 1.0) < 0.02 else 1)' \
    "$low" "$slope"
}
wait_until 20 follows_new_range || fail "track 2 does not follow 1 + r x with the dragged Range r (slope ${slope:-none})"
plot_after=
plot_changed() {
  read_zone wire_after
  plot_after=$(plot_extent wire_after) || return 1
  [ "$plot_after" -lt $((plot_before * 4 / 5)) ] && [ "$plot_after" -gt $((plot_before / 5)) ]
}
wait_until 10 plot_changed || fail "the plot did not follow the Range ($plot_before pixels high before, ${plot_after:-none} after)"
echo "$test_name: the Wire window's Range made the route 1 + $slope x; its plot fell from $plot_before to $plot_after pixels"

# locate <what>: a place in the main window's picture, from the picture's
# colours ("keys": the bounding box of the skins' key colour; "midi_tab":
# the Trigger panel's "Midi" tab right of the open "Keyboard" tab above the
# keys; "first_button": the centre of the leftmost key-coloured face).
locate() {
  read_main_rgb find
  python3 - "$home/find.rgb" "$width" "$height" "$1" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
w, h, what = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
KEY, ACTIVE, TAB = (92, 92, 100), (51, 105, 173), (45, 82, 133)
def px(x, y):
    i = (y * w + x) * 3
    return tuple(data[i:i + 3])
# The key colour's pixels, found as byte runs (a loaded machine walks the
# picture pixel by pixel slowly).
keys, at = [], data.find(bytes(KEY))
while at >= 0:
    if at % 3 == 0:
        keys.append(((at // 3) % w, at // 3 // w))
    at = data.find(bytes(KEY), at + 1)
if not keys:
    sys.exit(1)
x1, x2 = min(x for x, _ in keys), max(x for x, _ in keys)
y1, y2 = min(y for _, y in keys), max(y for _, y in keys)
if what == "keys":
    print(x1, y1, x2, y2)
elif what == "midi_tab":
    for y in range(y1 - 1, max(0, y1 - 400), -1):
        row = [x for x in range(max(0, x1 - 200), min(w, x2 + 1)) if px(x, y) == ACTIVE]
        if 20 <= len(row) <= 300:
            end = row[0]
            while end + 1 < w and px(end + 1, y) == ACTIVE:
                end += 1
            for x in range(end + 1, min(w, end + 40)):
                if px(x, y) == TAB:
                    print(x + 12, y)
                    sys.exit(0)
    sys.exit(1)
elif what == "first_button":
    left = [y for x, y in keys if x == x1]
    y = (min(left) + max(left)) // 2
    right = x1
    while right + 1 < w and px(right + 1, y) == KEY:
        right += 1
    print((x1 + right) // 2, y)
PYTHON
}

# The Preload tab shows the Trigger panel with the keyboard's picture.
send /kvn/editor f 0.3
keys_shown() { locate keys >/dev/null; }
wait_until 20 keys_shown || fail "the Trigger panel's keyboard picture did not show on the Preload tab"
read -r _ kb_top _ kb_bottom <<<"$(locate keys)"
read -r tab_x tab_y <<<"$(locate midi_tab)"
[ -n "$tab_y" ] || fail "the Trigger panel's Midi tab was not found"
bring_forward "$window"
click_at $((main_x + tab_x)) $((main_y + tab_y))
# The MIDI picture's key-coloured faces are its buttons: one short row.
midi_shown() {
  local top bottom
  read -r _ top _ bottom <<<"$(locate keys)"
  [ -n "$bottom" ] && [ $((bottom - top)) -lt $(((kb_bottom - kb_top) / 3)) ]
}
wait_until 20 midi_shown || fail "the Midi tab did not open"
take trigger_midi
read -r button_x button_y <<<"$(locate first_button)"
[ -n "$button_y" ] || fail "the MIDI picture's first button was not found"

# Pressing the key sends 1 to its line's track 1 (and the route track 2
# to 0); releasing it sends 0.
xdotool mousemove $((main_x + button_x)) $((main_y + button_y))
sleep 0.4
xdotool mousedown 1
wait_until 10 track_near 1 1.0 || { xdotool mouseup 1; fail "pressing the MIDI key did not move track 1 to 1: $(track_value 1)"; }
pressed_target=$(python3 -c "print(1.0 + $slope)")
wait_until 10 track_near 2 "$pressed_target" || { xdotool mouseup 1; fail "track 2 did not follow track 1 to $pressed_target"; }
xdotool mouseup 1
wait_until 10 track_near 1 0.0 || fail "releasing the MIDI key did not move track 1 to 0: $(track_value 1)"
wait_until 10 track_near 2 1.0 || fail "track 2 did not follow track 1 to 1"

terminate_and_check 30
echo "$test_name: the route held track 2 at its formula of track 1 (1 - x, then 1 + $slope x from the Wire window), the MIDI key drove track 1"
