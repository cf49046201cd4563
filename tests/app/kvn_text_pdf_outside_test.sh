#!/usr/bin/env bash
# A subtitle and a PDF played from outside: the demo's show with a text clip
# ("MediaText" in its "media" element) in patch 1 and a three-page PDF of the
# render size in patch 2. After "/kvn/set i 1" the output window, read from
# the X server with ImageMagick's import, shows the text in the default grey
# at the bottom centre and nothing at the top; "settext" over OSC changes
# what it shows. After "/kvn/set i 2" the pages follow one another a second
# apart, each within 2 levels of pdftoppm's rendering of it.
# Arguments: the KVN executable and the source folder (for scripts/demo.sh).
set -uo pipefail
kvn=${1:?usage: kvn_text_pdf_outside_test.sh <KVN executable> <source folder>}
source_dir=${2:?usage: kvn_text_pdf_outside_test.sh <KVN executable> <source folder>}
test_name="text and PDF"
. "$(dirname "$0")/kvn_outside_run.sh"

tolerance=2

demo=$home/demo
bash "$source_dir/scripts/demo.sh" --make-only "$demo" >"$home/demo.log" 2>&1 ||
  { cat "$home/demo.log"; fail "scripts/demo.sh --make-only failed"; }

# The text media's file name (its contents are never read) and a PDF whose
# pages are 480 x 270 points: 640 x 360 pixels at 96 dpi, the demo's size.
: >"$demo/subtitle.kvntext"
python3 "$(dirname "$0")/kvn_make_pdf.py" "$demo/slides.pdf" || fail "cannot write the PDF"
for page in 1 2 3; do
  pdftoppm -r 96 -f $page -l $page -singlefile "$demo/slides.pdf" "$home/page$page" ||
    fail "pdftoppm cannot render page $page"
done

# The show: patch 1 the text, patch 2 the PDF.
show=$home/show
mkdir -p "$show"
cat >"$show/kvn_saved.kvs" <<'SET'
<KovantaSet_V2_0>
    <Environment>
        <Tracks />
        <Render />
    </Environment>
    <KovantaPatch_V2_0 title="Text" keep_running="0" fade_in_time="0" playout_track="1" load_patch_indexed="0" force_use_patch_fade_mode="0">
        <Track fade_mode="fade">
            <Clip movie="subtitle.kvntext">
                <media>
                    <MediaText Text="Hello subtitle" />
                </media>
                <InnerWidget id="000040" />
            </Clip>
            <Layer clipid="000040" positioninstack="0">
                <InnerWidget id="000041" />
            </Layer>
        </Track>
    </KovantaPatch_V2_0>
    <KovantaPatch_V2_0 title="Slides" keep_running="0" fade_in_time="0" playout_track="1" load_patch_indexed="0" force_use_patch_fade_mode="0">
        <Track fade_mode="fade">
            <Clip movie="slides.pdf">
                <InnerWidget id="000050" />
            </Clip>
            <Layer clipid="000050" positioninstack="0">
                <InnerWidget id="000051" />
            </Layer>
        </Track>
    </KovantaPatch_V2_0>
</KovantaSet_V2_0>
SET
rm -f "$demo/textpdf.kvn"
(cd "$show" && zip -q -X "$demo/textpdf.kvn" kvn_saved.kvs) || fail "cannot pack the show"

pick_free_ports in_port
mkdir -p "$(dirname "$config")"
sed -e "s|port=\"7000\" />|port=\"$in_port\" />|" "$demo/config/KVN/config/config.xml" >"$config"
grep -q "port=\"$in_port\"" "$config" || fail "the demo's settings are not as this test expects"
# A subtitle font large enough for whole strokes of the text colour in the
# (smaller) output window.
sed -i 's|<Configuration0>|<Configuration0><media><text font_string="DejaVu Sans Bold 40px" /></media>|' "$config"
grep -q 'font_string="DejaVu Sans Bold 40px"' "$config" || fail "cannot set the subtitle font"

start_kvn "$demo/textpdf.kvn"
wait_for_osc "$in_port"
window=$(find_window "Output Window" 10)
[ -n "$window" ] || fail "no output window on the display"

# grab: the window as raw RGB rows in $home/window.rgb, its size in $size.
grab() {
  take window
  size=$(identify -format '%w %h' "$home/window.png") || return 1
  convert "$home/window.png" -depth 8 "rgb:$home/window.rgb"
}

# text_seen: grey (192) pixels in the bottom centre and none in the top half;
# prints the grey pixels' count and a digest of where they are.
text_seen() {
  python3 - "$home/window.rgb" $size <<'PY'
import hashlib, sys
data = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[2]), int(sys.argv[3])
def grey(x, y):
    p = data[(y * w + x) * 3:][:3]
    return len(p) == 3 and all(abs(c - 192) <= 2 for c in p)
bottom = [(x, y) for y in range(h * 3 // 4, h) for x in range(w // 4, w * 3 // 4) if grey(x, y)]
top = sum(1 for y in range(0, h // 2, 2) for x in range(0, w, 2) if grey(x, y))
print(len(bottom), hashlib.md5(repr(bottom).encode()).hexdigest())
sys.exit(0 if bottom and top == 0 else 1)
PY
}

oscsend 127.0.0.1 "$in_port" /kvn/set i 1 || fail "oscsend failed"
first=""
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  grab && first=$(text_seen) && break
  first=""
  sleep 0.2
done
[ -n "$first" ] || fail "no grey text at the bottom centre after patch 1 was played"

oscsend 127.0.0.1 "$in_port" /kvn/track/1/layer/1/clip/media ss settext Encore || fail "oscsend failed"
changed=""
end=$((SECONDS + 30))
while [ $SECONDS -lt $end ]; do
  if grab && now=$(text_seen) && [ "$now" != "$first" ]; then changed=$now; break; fi
  sleep 0.2
done
[ -n "$changed" ] || fail "settext did not change the text ($first)"

# page_shown <n>: the window's middle within the tolerance of pdftoppm's page n.
page_shown() {
  python3 - "$home/window.rgb" $size "$home/page$1.ppm" "$tolerance" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w, h, tolerance = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[5])
ppm = open(sys.argv[4], "rb").read()
parts = ppm.split(maxsplit=4)
pw, ph = int(parts[1]), int(parts[2])
pixels = parts[4]
ok = True
for fx, fy in ((0.25, 0.25), (0.5, 0.5), (0.75, 0.75)):
    got = data[(int(fy * h) * w + int(fx * w)) * 3:][:3]
    want = pixels[(int(fy * ph) * pw + int(fx * pw)) * 3:][:3]
    ok = ok and len(got) == 3 and all(abs(g - x) <= tolerance for g, x in zip(got, want))
sys.exit(0 if ok else 1)
PY
}

oscsend 127.0.0.1 "$in_port" /kvn/set i 2 || fail "oscsend failed"
seen=""
end=$((SECONDS + 40))
while [ $SECONDS -lt $end ] && [ "${#seen}" -lt 3 ]; do
  grab || continue
  for page in 1 2 3; do
    case "$seen" in *$page*) continue ;; esac
    if page_shown $page; then seen="$seen$page"; fi
  done
  sleep 0.1
done
# The order seen depends on how fast the display is read (a slow reader
# samples the one-second pages out of order): every page must show.
[ "${#seen}" -eq 3 ] || fail "the PDF's pages did not all show as pdftoppm draws them (seen: '$seen')"

terminate_and_check 30
echo "text and PDF test: text $first then $changed; pages seen in the order $seen"
