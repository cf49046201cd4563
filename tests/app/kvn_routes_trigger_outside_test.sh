#!/usr/bin/env bash
# Routes and the Trigger panel as an operator meets them, with KVN under
# openbox and a throw-away home. The show's set joins track 1 to track 2
# through the formula "1.0 - x": moving track 1 over OSC moves track 2 to
# the formula's value ("info" replies). On the Preload tab the Trigger
# panel's MIDI picture has a mapping line from its first button to track 1:
# pressing that key moves track 1 to 1 (and so track 2 to 0), releasing it
# moves track 1 back to 0. It drives the display's pointer: it runs alone.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_routes_trigger_outside_test.sh <KVN executable>}
test_name="routes and Trigger panel test"
. "$(dirname "$0")/kvn_outside_run.sh"
peers=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; for p in $peers; do kill "$p" 2>/dev/null; done; rm -rf "$home"' EXIT

start_display_with_window_manager 1600 1000
pick_free_ports in_port reply_port

# The show: two tracks; track 1's element carries the route to track 2.
work=$home/show
mkdir -p "$work"
cat >"$work/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks>
            <Track Value="0.5">
                <InnerWidget id="000300">
                    <Route Function="1.0 - x // the negative" from_id="000300" to_id="000310" />
                </InnerWidget>
            </Track>
            <Track Value="0.5">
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
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"900\" /></windows>"

replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 150 &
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
keys = [(x, y) for y in range(h) for x in range(w) if px(x, y) == KEY]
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
wait_until 10 track_near 2 0.0 || { xdotool mouseup 1; fail "track 2 did not follow track 1 to 0"; }
xdotool mouseup 1
wait_until 10 track_near 1 0.0 || fail "releasing the MIDI key did not move track 1 to 0: $(track_value 1)"
wait_until 10 track_near 2 1.0 || fail "track 2 did not follow track 1 to 1"

terminate_and_check 30
echo "routes and Trigger panel test: the route held track 2 at 1 - track 1, the MIDI key drove track 1"
