#!/usr/bin/env bash
# KVN in kiosk mode: a click on the overlay opens the "Kiosk Mode" dialog;
# SIGTERM while it is open ends the dialog and then the program through its
# normal close.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_kiosk_dialog_sigterm_test.sh <KVN executable>}
test_name="kiosk dialog and SIGTERM"
. "$(dirname "$0")/kvn_outside_run.sh"

write_config '<windows><misc kiosk_mode="1" /></windows>'
reply_to_test
start_kvn
frame=$(find_window " - 64 Bit" 60)
[ -n "$frame" ] || fail "no main window"
# A few frames: the overlay is drawn and hit-tested.
wait_for_frames 3 60 "KVN drew no frames after its main window showed"
eval "$(xdotool getwindowgeometry --shell "$frame")"
# The overlay covers the editor and the status field at the canvas's bottom left.
point_x=$((X + 40)) point_y=$((Y + HEIGHT - 40))
# pixel_at_point: the display's colour at the point, as text.
pixel_at_point() {
  import -window root -crop "1x1+${point_x}+${point_y}" +repage -depth 8 txt:- 2>/dev/null | tail -1 | awk '{print $2}'
}
# The canvas hit-tests a click at the pointer position it took at the start
# of its frame, not at the event's: as a user's pointer does, this one rests
# on the overlay until a frame has taken it there (the overlay brightens
# under the pointer), and only then clicks.
unhovered=$(pixel_at_point)
[ -n "$unhovered" ] || fail "import cannot read the display"
xdotool mousemove "$point_x" "$point_y"
hovered=
for _ in $(seq 1 100); do
  sleep 0.1
  [ "$(pixel_at_point)" != "$unhovered" ] && { hovered=1; break; }
done
[ -n "$hovered" ] || fail "the overlay did not brighten under the pointer within 10 s"
xdotool click 1
dialog=$(find_window "Kiosk Mode" 20)
[ -n "$dialog" ] || fail "the click on the overlay opened no Kiosk Mode dialog"
# The dialog's own loop runs and the frames go on beneath it.
wait_for_frames 5 60 "the frames stopped while the Kiosk Mode dialog was open"
terminate_and_check 5
echo "$test_name: SIGTERM ended the dialog and KVN with status 0, config.xml saved"
