# Shared steps of the outside tests whose show plays a movie from its
# preload bank and that read whether the output window is black: the
# show's bank and empty set written into a folder and packed, and the
# window kept black for a time (kvn_outside_run.sh's wait_for waits for a
# state). Sourced after kvn_outside_run.sh; the test sets $window (the
# output window) before reading it.

# Black: no channel of any pixel above this (of 255).
black_max=8

# write_bank_show <folder> <place from 0> <movie file name> <comment>
# [<tab elements> [<main tab's elements> [<tags>]]]: kvn_saved.kvnpreload
# with that movie in that place (the clip tagged when tags are given, even
# empty ones) and kvn_saved.kvs with no tracks, in the folder.
write_bank_show() {
  local tags= main_tab="<first_tab />"
  [ $# -ge 7 ] && tags=" Tags=\"$7\""
  [ -n "${6:-}" ] && main_tab="<first_tab>$6</first_tab>"
  mkdir -p "$1"
  cat >"$1/kvn_saved.kvnpreload" <<BANK
<kovanta_preload_file version="5014">
    <clipdescription place="$2" comment="$4"$tags>
        <Clip movie="$3">
            <InnerWidget id="000040" />
        </Clip>
        <Layer clipid="000040" positioninstack="0">
            <InnerWidget id="000041" />
        </Layer>
    </clipdescription>
    <tabs>
        $main_tab
        ${5:-}
    </tabs>
</kovanta_preload_file>
BANK
  write_empty_set "$1"
}

# pack_bank_show <folder> <show file>: the folder's bank and set packed as
# a show.
pack_bank_show() {
  (cd "$1" && zip -q -X "$2" kvn_saved.kvnpreload kvn_saved.kvs) || fail "zip cannot pack the show"
}

# stays_black <seconds> <message>: fails with the message when the window
# shows anything within the time.
stays_black() {
  local level end=$((SECONDS + $1))
  while [ $SECONDS -lt $end ]; do
    level=$(brightest)
    [ "$level" -le $black_max ] || fail "$2 (brightest channel $level)"
    sleep 0.2
  done
}
