# Shared steps of the outside tests that drop files on KVN from another
# program: the display's real pointer moved in steps, and a file dragged
# from kvn_xdnd_source (a press in its window starts an XDND file drag) to a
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
