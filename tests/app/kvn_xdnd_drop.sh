# Shared steps of the outside tests that drop files on KVN from another
# program: the windows' places, the display's real pointer moved in steps,
# and a file dragged from kvn_xdnd_source (a press in its window starts an XDND file drag) to a
# point of the display. Sourced after kvn_outside_run.sh; the sourcing test
# kills $source_pid in its exit trap.

source_pid=

# move_in_steps <x0> <y0> <x1> <y1>: the pointer moves in ten steps, as a
# hand would, so that drag sources and drop targets see it pass.
move_in_steps() {
  for i in $(seq 1 10); do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.05
  done
}

# drop_from_source <kvn_xdnd_source executable> <file> <x> <y>: the file
# dragged from kvn_xdnd_source (its window at 1700, 880) and released at
# (x, y); fails unless the source started a drag and saw it end.
drop_from_source() {
  "$1" --at 1700 880 "$2" >"$home/source.log" 2>&1 &
  source_pid=$!
  local source_window=
  for _ in $(seq 1 100); do
    source_window=$(xdotool search --onlyvisible --pid "$source_pid" --name "^kvn_xdnd_source$" 2>/dev/null | head -1)
    [ -n "$source_window" ] && break
    sleep 0.1
  done
  [ -n "$source_window" ] || fail "no window of kvn_xdnd_source"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$source_window")"
  xdotool mousemove $((X + 100)) $((Y + 75))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.5
  move_in_steps $((X + 100)) $((Y + 75)) "$3" "$4"
  sleep 0.5
  xdotool mouseup 1
  for _ in $(seq 1 100); do kill -0 "$source_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$source_pid" 2>/dev/null && fail "the drag of kvn_xdnd_source did not end: $(cat "$home/source.log")"
  wait "$source_pid"
  source_pid=
  grep -q "drag ended" "$home/source.log" || fail "kvn_xdnd_source started no drag: $(cat "$home/source.log")"
}

# The windows' part of the settings: the main window at the display's top
# left, a 320 x 240 output window right of it (kvn_xdnd_source goes below
# that), the editor on its Live Editor tab, and no default clip file
# ("Create Clip" makes an empty card).
live_editor_windows_config() {
  printf '%s' "<windows><out use_different_rendersize=\"1\" rendersizeX=\"320\" rendersizeY=\"240\"
  posX=\"1450\" posY=\"40\" sizeX=\"320\" sizeY=\"240\" />
<mainV7 lastposX=\"0\" lastposY=\"0\" lastsizeX=\"1400\" lastsizeY=\"1000\" />
<misc defaultclip=\"$home/no_default_clip.mp4\"><editor last_active_tab=\"2\" /></misc></windows>"
}

# outer_size <window> <width> <height>: "WxH" of the window with the frame a
# window manager put around it (its _NET_FRAME_EXTENTS: left, right, top,
# bottom), the size a program sets for a frame; the window's own size where
# no window manager framed it.
outer_size() {
  local left=0 right=0 top=0 bottom=0 extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p')
  [ -n "$extents" ] && read -r left right top bottom <<<"$extents"
  echo "$(($2 + left + right))x$(($3 + top + bottom))"
}

# find_live_editor_windows [<output WxH> <main WxH>]: the main and output
# windows found; sets main_window, main_area, main_x, main_y and
# output_area (import's crop geometry: the windows' own areas, inside any
# window manager's frame). With sizes, waits (at most 20 s) until the windows have them
# (with their frames, as the settings give them): they show before they
# take their configured sizes, and a geometry read too early crops the
# display beside the output window. Under a window manager the main window
# is then brought forward (bring_forward).
find_live_editor_windows() {
  local frame output main_outer output_outer X Y WIDTH HEIGHT SCREEN WINDOW
  frame=$(find_window " - 64 Bit" 30)
  [ -n "$frame" ] || fail "no main window"
  main_window=$frame
  output=$(find_window "Output Window" 30)
  [ -n "$output" ] || fail "no output window"
  for _ in $(seq 1 100); do
    client_geometry "$frame" || fail "cannot read the main window's geometry"
    main_area="${WIDTH}x${HEIGHT}+${X}+${Y}" main_x=$X main_y=$Y
    main_outer=$(outer_size "$frame" "$WIDTH" "$HEIGHT")
    client_geometry "$output" || fail "cannot read the output window's geometry"
    output_area="${WIDTH}x${HEIGHT}+${X}+${Y}"
    output_outer=$(outer_size "$output" "$WIDTH" "$HEIGHT")
    if [ $# -lt 2 ] || { [ "$output_outer" = "$1" ] && [ "$main_outer" = "$2" ]; }; then
      bring_forward "$frame"
      return 0
    fi
    sleep 0.2
  done
  fail "the windows did not take their configured sizes: main $main_area ($main_outer framed)," \
    "output $output_area ($output_outer framed)"
}
