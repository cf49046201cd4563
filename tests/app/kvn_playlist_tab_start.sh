# Shared start of the outside tests that drive the Playlist tab with
# xdotool: KVN with a throw-away home on the Playlist tab of a fresh
# playlist, its main window at (0, 0) in 1400 x 1000, receiving OSC on
# 127.0.0.1 at $port; then the steps that read the main window and open the
# cell menu. Sourced after kvn_outside_run.sh; the test sets $kvn and
# $test_name first.

# One pixel reader for the whole test: commands in, one answer line out,
# left in $reply.
coproc PIXELS { python3 "$(dirname "${BASH_SOURCE[0]}")/kvn_playlist_pixels.py" serve; }
pixels() {
  echo "$*" >&"${PIXELS[1]}"
  IFS= read -r -t 60 reply <&"${PIXELS[0]}" || fail "the pixel reader did not answer"
}

pick_free_ports port
write_config "<osc receive=\"1\"><receiving address=\"2130706433\" port=\"$port\" /></osc>
<windows><mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc><editor last_active_tab=\"1\" /></misc></windows>"

start_kvn
wait_for_osc "$port"
frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
# Under a window manager the output window may hold the focus, and the main
# canvas takes clicks only once its window is active: the operator's first
# step is to bring the main window forward.
bring_forward "$frame"
client_geometry "$frame" || fail "cannot read the main window's geometry"
main_x=$X main_y=$Y main_area="${WIDTH}x${HEIGHT}+${X}+${Y}"

# patch <name> <r> <g> <b>: the largest patch of the colour in the picture,
# in $box.
patch() { pixels patch "$home/$1.rgb" "$width" "$height" "$2" "$3" "$4"; box=$reply; }
# wait_patch <r> <g> <b>: reads the window until the colour shows (10 s).
wait_patch() {
  for _ in $(seq 1 50); do
    read_main_rgb seen
    patch seen "$@"
    [ -n "$box" ] && return 0
    sleep 0.2
  done
}
# changed_since <before> <after> <x1> <y1> <x2> <y2>: the box of what
# differs inside the rectangle, in $box.
changed_since() {
  pixels changed "$home/$1.rgb" "$home/$2.rgb" "$width" "$height" "$3" "$4" "$5" "$6"
  box=$reply
}

# open_cell_menu: the fresh playlist's empty cell, grey (0.45 of full), its
# box in cx1 cy1 cx2 cy2 and a point near its left edge in cell_x cell_y (the
# menus open right of it, and the last, the SubRip import's settings, must
# still fit the window beside them); a click selects it
# (so that the menu is all that changes) and a right click opens the cell
# menu beside it: its box in $menu and mx1 my1 mx2 my2, the picture with it
# open in "opened", and its row pitch in $row (six rows and a separator
# between 8 pixels of padding above and below).
open_cell_menu() {
  wait_patch 115 115 115
  [ -n "$box" ] || fail "no grey cell on the Playlist tab"
  read -r cx1 cy1 cx2 cy2 <<<"$box"
  cell_x=$((cx1 + 8)) cell_y=$(((cy1 + cy2) / 2))
  echo "cell: $cx1 $cy1 $cx2 $cy2"
  xdotool mousemove $((main_x + cell_x)) $((main_y + cell_y)) click 1
  sleep 0.5
  read_main_rgb closed
  xdotool click 3
  menu=
  for _ in $(seq 1 25); do
    sleep 0.2
    read_main_rgb opened
    changed_since closed opened "$cell_x" "$cell_y" $((cell_x + 400)) $((cell_y + 500))
    menu=$box
    [ -n "$menu" ] && break
  done
  [ -n "$menu" ] || fail "a right click on the cell opened no menu"
  read -r mx1 my1 mx2 my2 <<<"$menu"
  echo "cell menu: $menu"
  row=$(((my2 - my1 + 1 - 16) / 6))
  [ "$row" -ge 10 ] || row=22
}
