#!/usr/bin/env bash
# A clip's card used from outside: its transport row and its settings
# panel driven with the display's real pointer and keyboard (xdotool), the
# output window read with ImageMagick's import. KVN runs with a throw-away
# home and its output window; an ffmpeg testsrc2 movie (320 x 240, 25 fps,
# 8 s) dragged from kvn_xdnd_source onto the Live Editor makes
# the card, "+" plays it on the output window. Then:
# (a) the card's play button freezes the output window (two reads 10
#     frames apart are equal) and starts it again;
# (b) 0 typed in the speed field pauses;
# (c) "Copy to Key Out" (the range bar's right-click menu) at about 3 s:
#     each frame read for 6 s is one of the movie's first 3.1 s (frames
#     made with ffmpeg, compared with a tolerance);
# (d) expanded with the card's arrow, "Open " in the real file dialog, the
#     path of an ffmpeg-made green picture typed, shows it;
# (e) after ffmpeg rewrote the picture in blue, "Reload media" shows it
#     (still pictures can be reloaded, movies cannot); "Open " again shows
#     a second movie (red, with mono sound);
# (f) on the Audio tab, the wire of output 1 dragged to output 2 is drawn
#     there, and OSC "info" on output 2's channel answers the new routing
#     (replies on 127.0.0.1).
# Arguments: the KVN executable and the kvn_xdnd_source executable.
set -uo pipefail
kvn=${1:?usage: kvn_clip_panels_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
source_program=${2:?usage: kvn_clip_panels_outside_test.sh <KVN executable> <kvn_xdnd_source executable>}
test_name="clip panels"
. "$(dirname "$0")/kvn_outside_run.sh"
. "$(dirname "$0")/kvn_xdnd_drop.sh"
pixels="python3 $(dirname "$0")/kvn_clip_panels_pixels.py"
listener=
trap 'for p in $pid $source_pid $listener; do kill -KILL "$p" 2>/dev/null; done; rm -rf "$home"' EXIT
# Under openbox, on a display of the test's own, as on an operator's desktop.
start_display_with_window_manager 1920 1080

: >"$home/kvn.log"
read -r screen_width screen_height <<<"$(xdotool getdisplaygeometry 2>/dev/null)"
[ "${screen_width:-0}" -ge 1920 ] && [ "${screen_height:-0}" -ge 1080 ] ||
  fail "the display is smaller than the 1920 x 1080 this test lays its windows out on"

# The card's header and the rows of its transport row and panel: ImGui's
# frame height with the program's 18 px font and no vertical frame padding.
header=18
# How long each step waits for what it expects to show: on a loaded machine
# KVN's frames come seconds apart.
patience=60
# The Live Editor's reader of cards and menus.
card_pixels="python3 $(dirname "$0")/kvn_live_editor_pixels.py"

# make_movie <file> <video source> [sound]: 8 s of 320 x 240 at 25 fps,
# with a mono tone when asked, written beside the file and moved over it
# in one step.
make_movie() {
  local sound=(-an)
  [ "${3:-}" = sound ] && sound=(-f lavfi -i "sine=frequency=440:sample_rate=48000:duration=8" -c:a aac -ac 1 -shortest)
  ffmpeg -v error -y -f lavfi -i "$2" "${sound[@]}" -c:v libx264 -pix_fmt yuv420p "$1.new.mp4" && mv "$1.new.mp4" "$1"
}
# make_picture <file> <colour>: a still picture of one colour, written
# beside the file and moved over it in one step.
make_picture() {
  ffmpeg -v error -y -f lavfi -i "color=c=$2:size=320x240" -frames:v 1 "$1.new.png" && mv "$1.new.png" "$1"
}
# The card's movie; a green picture opened with "Open " and reloaded in
# blue; a red movie with the sound the Audio tab routes.
movie=$home/testsrc.mp4
picture=$home/picture.png
second=$home/second.mp4
make_movie "$movie" "testsrc2=size=320x240:rate=25:duration=8" || fail "ffmpeg cannot make the movie"
make_picture "$picture" 0x00ff00 || fail "ffmpeg cannot make the picture"
make_movie "$second" "color=c=0xff0000:size=320x240:rate=25:duration=8" sound ||
  fail "ffmpeg cannot make the second movie"
# The movie's frames reduced to 80 x 60 RGB as the reads of the output
# window are.
frames=$home/frames.rgb
ffmpeg -v error -i "$movie" -vf format=rgb24 -f rawvideo "$home/frames_full.rgb" &&
  convert -size 320x240 -depth 8 "rgb:$home/frames_full.rgb" -filter Box -resize '80x60!' -depth 8 "rgb:$frames" ||
  fail "cannot extract the movie's frames"
[ "$(stat -c %s "$frames")" -eq $((200 * 80 * 60 * 3)) ] || fail "the movie does not have 200 frames"

pick_free_ports in_port reply_port
replies=$home/replies.txt
: >"$replies"
python3 "$(dirname "$0")/kvn_osc_reply_listener.py" "$reply_port" "$home" 900 &
listener=$!

# The main window at the display's top left, the output window right of
# it at the movie's size, the source program below that; the editor on its
# Live Editor tab.
write_config "<osc receive=\"1\" sendingreply=\"1\"><receiving address=\"2130706433\" port=\"$in_port\" />
<sendingreply address=\"127.0.0.1\" port=\"$reply_port\" /></osc>
$(live_editor_windows_config)"

start_kvn
wait_for_osc "$in_port"
find_live_editor_windows 320x240 1400x1000

# Clicks (at the display's pixels) rest 0.3 s before and after.
click_rest=0.3 click_settle=0.3

# A read of the output window is a frame of the movie when its mean
# difference from that frame (0 to 255) is at most this; the movie's
# frames differ from each other by 8 and more.
same_frame=4
# Two reads of a frozen window with 10 frames of KVN drawn between them
# differ by at most this; a playing window soon differs from a read by at
# least the second.
frozen_most=0.5 playing_least=3

# match_output <n>: "i d j e" for a read of the output window: the closest
# frame i of all and its difference d, the closest frame j of the first n.
match_output() {
  read_output match
  $pixels match "$frames" "$home/match.png" "$1"
}
# expect_frozen / expect_playing <what>: the output window turns so (a
# slow frame may take the click late, and a loaded machine draw its frames
# seconds apart), within the patience. Frozen: two reads with 10 frames
# drawn between them (KVN's live sign counts them) are alike; playing: a
# read differs from the first.
expect_frozen() {
  local d end=$((SECONDS + patience))
  while :; do
    read_output first
    wait_for_frames 10 "$patience" "$1: KVN stopped drawing"
    read_output second
    d=$($pixels distance "$home/first.png" "$home/second.png")
    if awk "BEGIN { exit !($d <= $frozen_most) }"; then
      echo "$test_name: $1: the output window is frozen (difference $d over 10 frames)"
      return 0
    fi
    [ $SECONDS -lt $end ] || fail "$1: the output window still moves (difference $d over 10 frames)"
  done
}
expect_playing() {
  local d end=$((SECONDS + patience))
  read_output first
  while :; do
    read_output second
    d=$($pixels distance "$home/first.png" "$home/second.png")
    if awk "BEGIN { exit !($d >= $playing_least) }"; then
      echo "$test_name: $1: the output window plays (difference $d from the first read)"
      return 0
    fi
    [ $SECONDS -lt $end ] || fail "$1: the output window does not move (difference $d from the first read)"
    sleep 0.2
  done
}
# output_colour_is <blue|green|red>: the middle of the output window is it.
output_colour_is() {
  read_output colour
  local r g b
  read -r r g b < <($pixels colour "$home/colour.png")
  seen="$r $g $b"
  case $1 in
    blue) [ "$r" -lt 40 ] && [ "$g" -lt 40 ] && [ "$b" -gt 200 ] ;;
    green) [ "$r" -lt 40 ] && [ "$g" -gt 200 ] && [ "$b" -lt 40 ] ;;
    red) [ "$r" -gt 200 ] && [ "$g" -lt 40 ] && [ "$b" -lt 40 ] ;;
  esac
}
until_colour() {
  local end=$((SECONDS + $1))
  until output_colour_is "$2"; do
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
# osc_routing <output>: the output's routing as OSC "info" answers it (the
# reply's last word), waiting up to 5 s for the reply.
osc_routing() {
  local address=/kvn/track/1/layer/1/clip/channel/$1 before line
  before=$(grep -c "^/kvn/reply $address " "$replies")
  oscsend 127.0.0.1 "$in_port" "$address" s info || fail "oscsend to $address failed"
  local end=$((SECONDS + patience))
  while [ $SECONDS -lt $end ]; do
    # The reply is read only once it has come: read before the count, the
    # last line could still be the reply before.
    if [ "$(grep -c "^/kvn/reply $address " "$replies")" -gt "$before" ]; then
      line=$(grep "^/kvn/reply $address " "$replies" | tail -1)
      awk '{ print $NF }' <<<"$line"
      return 0
    fi
    sleep 0.1
  done
  fail "no reply to $address info: $(grep -v livesign "$replies")"
}
# open_with_dialog <file>: "Open " and the file's path typed into the file
# dialog's location field (Ctrl+L), then Return.
open_with_dialog() {
  click_at "${open_button[@]}"
  local dialog X Y WIDTH HEIGHT
  dialog=$(find_window "^Open Media" "$patience")
  [ -n "$dialog" ] || fail "\"Open \" opened no file dialog"
  # The keys go to the dialog only once the window manager gave it the
  # focus, which a loaded machine does late.
  bring_forward "$dialog"
  client_geometry "$dialog" || fail "the file dialog went"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.5
  xdotool key ctrl+l
  sleep 0.5
  xdotool type --delay 20 "$1"
  sleep 0.5
  xdotool key Return
  # The dialog's window may outlive the dialog: what the output window
  # shows tells whether the file opened (each caller waits for it).
}
# wire_pixels <output>: the pixels of the routing's wire just left of that
# output's button.
wire_pixels() {
  read_main wires
  local top=$((card_y + 54)) bottom=$((card_y + 72))
  [ "$1" = 2 ] && top=$((card_y + 76)) bottom=$((card_y + 90))
  $pixels wire "$home/wires.png" $((card_x + 450 - main_x)) $((top - main_y)) $((card_x + 495 - main_x)) $((bottom - main_y))
}

# The movie dragged from the other program onto the Live Editor: the card's
# top left corner lands at the drop point.
card_x=300 card_y=400
drop_from_source "$source_program" "$movie" "$card_x" "$card_y"
# until_card <seconds> <command> [arguments]: true as soon as the Live
# Editor's reader answers yes on a fresh read of the main window; its last
# answer is in $seen.
until_card() {
  local end=$((SECONDS + $1))
  while :; do
    read_main card
    seen=$($card_pixels "$2" "$home/card.png" "$main_x" "$main_y" "${@:3}") && return 0
    [ $SECONDS -lt $end ] || return 1
    sleep 0.2
  done
}
until_card "$patience" grey "$card_x" "$card_y" 1 || fail "no card of the dropped movie at ($card_x, $card_y): $seen"

# The card's controls, from its top left corner: "+" in the header, the
# panel's arrow right of it; in the transport row the play button, the
# range bar and the speed field; in the panel the tabs, "Open ", "Reload
# media" below the information of a movie without sound, and on the Audio
# tab the two outputs' buttons.
plus=($((card_x + 2 + 300 - 2 * header)) $((card_y + 2 + header / 2)))
arrow=($((card_x + 287)) $((card_y + 11)))
play_button=($((card_x + 16)) $((card_y + 207)))
range_bar=($((card_x + 150)) $((card_y + 233)))
speed_field=($((card_x + 100)) $((card_y + 281)))
media_tab=($((card_x + 339)) $((card_y + 17)))
audio_tab=($((card_x + 487)) $((card_y + 17)))
open_button=($((card_x + 335)) $((card_y + 39)))
reload_button=($((card_x + 372)) $((card_y + 208)))
output_1=($((card_x + 512)) $((card_y + 61)))
output_2=($((card_x + 512)) $((card_y + 83)))

# "+" plays the movie on the output window.
click_at "${plus[@]}"
end=$((SECONDS + patience))
while :; do
  read -r _ d _ _ < <(match_output 200)
  awk "BEGIN { exit !($d <= $same_frame) }" && break
  [ $SECONDS -lt $end ] || fail "\"+\" did not show the movie on the output window (difference $d from its closest frame)"
  sleep 0.2
done
expect_playing "\"+\""

# (a) The card's play button pauses and plays again.
click_at "${play_button[@]}"
expect_frozen "the play button"
click_at "${play_button[@]}"
expect_playing "the play button again"

# (b) 0 typed in the speed field (a Ctrl+click enters text) pauses.
xdotool mousemove "${speed_field[@]}"
sleep 0.3
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.3
# The text's cursor goes where the click was: Delete and BackSpace empty
# the field from there, slowly enough for every key to meet a frame.
xdotool key --repeat 12 --delay 80 Delete
xdotool key --repeat 12 --delay 80 BackSpace
xdotool type 0
sleep 0.3
xdotool key Return
expect_frozen "speed 0 typed"

# (c) Paused at about 3 s (frames 60 to 75): played from where it stands
# for as long as it takes, then paused; "Copy to Key Out" from the range
# bar's menu; played again, each frame shown for 6 s is one of the first
# 3.1 s.
# A loaded machine takes the clicks late by varying times: it tries again
# from where the movie stands, each pause awaited, within three times the
# patience.
paused= end=$((SECONDS + 3 * patience))
while :; do
  read -r at d _ _ < <(match_output 200)
  awk "BEGIN { exit !($d <= $same_frame) }" || fail "the paused window shows no frame of the movie (difference $d)"
  if [ "$at" -ge 60 ] && [ "$at" -le 75 ]; then paused=$at; break; fi
  [ $SECONDS -lt $end ] || break
  wait_s=$(awk "BEGIN { print ((68 - $at) % 200 + 200) % 200 / 25.0 }")
  xdotool mousemove "${play_button[@]}"
  sleep 0.3
  xdotool click 1
  sleep "$wait_s"
  xdotool click 1
  expect_frozen "paused again on the way to 3 s"
done
[ -n "$paused" ] || fail "the movie could not be paused at about 3 s (it stands at frame $at)"
echo "$test_name: paused at frame $paused ($(awk "BEGIN { print $paused * 0.04 }") s)"
# The menu opens where the pointer is when a frame takes the right click:
# the pointer stays until it shows.
click_at "${range_bar[@]}" 3
until_card "$patience" menu "${range_bar[@]}" || fail "the range bar's right click opened no menu: $seen"
click_at $((range_bar[0] + 50)) $((range_bar[1] + 40))
click_at "${play_button[@]}"
shown=" "
# For 6 s, and on a loaded machine, where a read takes longer, for at least
# five reads (at most the patience).
end=$((SECONDS + 6)) last=$((SECONDS + patience)) reads=0
while { [ $SECONDS -lt $end ] || [ $reads -lt 5 ]; } && [ $SECONDS -lt $last ]; do
  reads=$((reads + 1))
  read -r best d at e < <(match_output 78)
  awk "BEGIN { exit !($e <= $same_frame) }" ||
    fail "after \"Copy to Key Out\" at frame $paused the output window shows no frame of the first 3.1 s" \
      "(closest of those: $at, difference $e; closest of all: $best, difference $d)"
  [[ $shown == *" $at "* ]] || shown="$shown$at "
done
# Playing shows several frames; on a loaded machine two reads can show the
# same one (the first read may come before the first new frame).
[ "$(wc -w <<<"$shown")" -ge 3 ] || fail "after \"Copy to Key Out\" the movie does not play: frames$shown"
echo "$test_name: \"Copy to Key Out\" at frame $paused: in $reads reads the frames$shown"

# (d) Expanded, the Media tab: "Open " in the real file dialog, a still
# picture's path typed, shows the picture.
click_at "${arrow[@]}"
click_at "${media_tab[@]}"
open_with_dialog "$picture"
until_colour "$patience" green || fail "\"Open \" did not show the picture: the output window is $seen"
echo "$test_name: \"Open \": the output window shows the picture ($seen)"

# (e) ffmpeg rewrites the picture in blue; "Reload media" (still pictures
# can be reloaded) shows it.
make_picture "$picture" 0x0000ff || fail "ffmpeg cannot rewrite the picture"
sleep 0.5
output_colour_is green || fail "the output window changed before \"Reload media\": $seen"
click_at "${reload_button[@]}"
until_colour "$patience" blue || fail "\"Reload media\" did not show the rewritten picture: the output window is $seen"
echo "$test_name: \"Reload media\": the output window shows the rewritten picture ($seen)"

# A second movie, with sound, opened the same way for the Audio tab.
open_with_dialog "$second"
until_colour "$patience" red || fail "\"Open \" did not show the second movie: the output window is $seen"
echo "$test_name: \"Open \": the output window shows the second movie ($seen)"

# (f) The Audio tab: output 1 plays the movie's channel; its wire dragged
# onto output 2 moves there.
click_at "${audio_tab[@]}"
[ "$(osc_routing 1)" = 0 ] && [ "$(osc_routing 2)" = -1 ] ||
  fail "OSC does not answer output 1 with the movie's channel and output 2 with none"
end=$((SECONDS + patience))
while :; do
  first=$(wire_pixels 1) second_row=$(wire_pixels 2)
  [ "$first" -gt 20 ] && [ "$second_row" -eq 0 ] && break
  [ $SECONDS -lt $end ] ||
    fail "the wire is not drawn to output 1 alone before the drag ($first and $second_row of its pixels)"
  sleep 0.2
done
xdotool mousemove "${output_1[@]}"
sleep 0.3
xdotool mousedown 1
sleep 0.3
move_in_steps "${output_1[@]}" "${output_2[@]}"
# The pointer rests on output 2 before and after the release, so that a
# slow frame sees the drop there and not elsewhere.
sleep 0.6
xdotool mouseup 1
end=$((SECONDS + patience))
until [ "$(osc_routing 2)" = 0 ]; do
  [ $SECONDS -lt $end ] || break
  sleep 0.2
done
routing_1=$(osc_routing 1) routing_2=$(osc_routing 2)
[ "$routing_2" = 0 ] && [ "$routing_1" = -1 ] ||
  fail "OSC info does not answer the moved wire: output 1 $routing_1, output 2 $routing_2"
end=$((SECONDS + patience))
while :; do
  first=$(wire_pixels 1) second_row=$(wire_pixels 2)
  [ "$first" -eq 0 ] && [ "$second_row" -gt 20 ] && break
  [ $SECONDS -lt $end ] ||
    fail "the dragged wire is not drawn to output 2 alone ($first and $second_row of its pixels)"
  sleep 0.2
done
echo "$test_name: the wire dragged from output 1 to 2 is drawn there ($second_row pixels of it left of output 2," \
  "none left of output 1); OSC info on channel/2 answers $routing_2, on channel/1 $routing_1"

terminate_and_check 30
echo "$test_name: done in $SECONDS s"
