#!/usr/bin/env bash
# A show saved on a machine with other settings: the demo's show (made by
# scripts/demo.sh --make-only) is packed again with a config.xml whose
# /windows/misc/ track_count differs from the running program's. KVN,
# started on it with a throw-away home, asks about the difference in the
# "C003: ..." dialog; Return keeps the system's value. Ctrl+S then saves
# the show again: its entries come in the show file's order and its
# config.xml is well-formed XML. SIGTERM ends KVN normally, and the
# settings it writes keep the system's track count.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_show_configuration_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_show_configuration_test.sh <KVN executable> <source folder>}
test_name="show configuration test"
. "$(dirname "$0")/kvn_outside_run.sh"

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }
show=$demo/demo.kvn

# The show's copy of the settings of the machine it was saved on: three
# tracks where the running program has two.
packing=$home/packing
mkdir -p "$packing"
cat >"$packing/config.xml" <<'SHOWCONFIG'
<KovantaConfiguration20>
    <Configuration0>
        <windows>
            <misc track_count="3" />
        </windows>
    </Configuration0>
</KovantaConfiguration20>
SHOWCONFIG
(cd "$packing" && zip -q -X "$show" config.xml) || fail "cannot add config.xml to the demo show"
[ "$(unzip -Z1 "$show" | tr '\n' ' ')" = "kvn_saved.kvs config.xml " ] || fail "unexpected demo show: $(unzip -Z1 "$show")"

write_config '<windows><misc track_count="2" /></windows>'
# The program's folder holds the property database the comparison reads.
(cd "$(dirname "$kvn")" && exec "$kvn" "$show") >"$home/kvn.log" 2>&1 &
pid=$!

dialog=$(find_window "^C003: " 60)
[ -n "$dialog" ] || fail "no C003 dialog about the differing track count"
# The display has no window manager: the keys go to the focused window.
# A search while the toolkit makes or ends windows can come back empty: the
# dialog counts as ended when three searches in a row miss it. A Return that
# reached the dialog before its loop took the keyboard is pressed again.
xdotool windowfocus --sync "$dialog"
xdotool key Return
misses=0
for attempt in $(seq 1 100); do
  if [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^C003: " 2>/dev/null)" ]; then
    misses=$((misses + 1))
    [ $misses -ge 3 ] && break
  else
    misses=0
    if [ $((attempt % 30)) -eq 0 ]; then
      xdotool windowfocus --sync "$dialog" 2>/dev/null
      xdotool key Return
    fi
  fi
  sleep 0.1
done
[ $misses -ge 3 ] || fail "Return did not end the C003 dialog"
# The log reaches standard error once the dialog's loop has ended.
for _ in $(seq 1 50); do grep -q "C003: Mismatch between project and system property detected" "$home/kvn.log" && break; sleep 0.1; done
grep -q "C003: Mismatch between project and system property detected" "$home/kvn.log" ||
  fail "the difference was not logged under C003"
grep -q "track_count" "$home/kvn.log" || fail "the logged difference does not name track_count"

frame=$(find_window " - 64 Bit" 30)
[ -n "$frame" ] || fail "no main window"
age_file "$show"
before=$(stat -c %Y.%s "$show")
xdotool windowfocus --sync "$frame"
xdotool key ctrl+s
for _ in $(seq 1 100); do
  [ "$(stat -c %Y.%s "$show")" != "$before" ] && break
  sleep 0.1
done
[ "$(stat -c %Y.%s "$show")" != "$before" ] || fail "Ctrl+S did not save the show"
expected="kvn_saved.kvs kvn_saved.kvnpreload kvn_saved.kvnplaylist kvn_saved.kvnkeystone2 kvn_saved.audioanalyzer kvn_saved.dmxmappings kvn_saved.midimappings kvn_saved.keyboardmappings kvn_saved.wiimappings kvn_saved.timermappings kvn_saved.tuiomappings config.xml "
show_entries() { unzip -l "$show" 2>/dev/null | awk 'NR > 3 && $4 != "" && $1 ~ /^[0-9]+$/ { print $4 }' | tr '\n' ' '; }
for _ in $(seq 1 100); do
  [ "$(show_entries)" = "$expected" ] && break
  sleep 0.1
done
entries=$(show_entries)
[ "$entries" = "$expected" ] || fail "the saved show holds, in this order: $entries"
unzip -p "$show" kvn_saved.kvnpreload | xmllint --noout - || fail "the saved show's preload bank is not well-formed"
unzip -p "$show" kvn_saved.kvnplaylist | xmllint --noout - || fail "the saved show's playlist is not well-formed"
unzip -p "$show" kvn_saved.kvnkeystone2 | xmllint --noout - || fail "the saved show's keystone file is not well-formed"
unzip -p "$show" config.xml | xmllint --noout - || fail "the saved show's config.xml is not well-formed"

terminate_and_check 10
grep -q 'track_count="3"' "$config" && fail "Return took the show's track count"
grep -q 'track_count="2"' "$config" || fail "the system's track count was not kept"
echo "$test_name: C003 asked, Return kept the system's value, Ctrl+S rewrote the show, SIGTERM ended KVN"
