#!/usr/bin/env bash
# Builds, in the folder build-san, the tests of the code that reads outside
# input with AddressSanitizer and UBSan (KVN_SANITIZE=address,undefined) and
# runs each listed binary whole, its tests shuffled, under Xvfb; it also
# builds KVN itself and runs it on the demo show driven over OSC
# (tests/app/kvn_sanitized_show_test.sh). Any report of either sanitizer
# ends the program and fails this script. Run after
# scripts/test.sh (which installs the packages); .ci/run runs both.
# Compiler warnings are errors, as in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests of the code that reads outside input: compression library, XML
# and configuration, files and texts read back (also the panel layout
# records of the ImGui settings file), network protocols, console
# tools. A binary name, optionally with a GoogleTest filter after a colon.
# Tests of a new reader of outside input belong here.
SANITIZED_TESTS=(
  kvn_mt_utils_tests
  kvn_ffmpeg_tests
  kvn_net_tests
  kvn_lampcheck_tests
  kvn_oscsend_tests
  kvn_ringtex_tests
  kvn_movie_tests
  kvn_moviemedia_tests
  "kvn_foundation_tests:ShowConfiguration.*:Config*.*:Settings*.*:Xml*.*:GermanXmlTexts.*:KvnColorXml.*:KvnColorText.*:ShaderCacheFile.*:ColonFields.*:FirstLines.*:Timecode.*:FrameTimecode.*:kvn_serial_com*.*:PathBelowRoot.*"
  "kvn_widgets_tests:WidgetXml.*:*WidgetRouteXml.*:OscArguments.*:WidgetOsc.*"
  "kvn_winsetup_tests:WindowSetupFile.*:WindowSetupCommands.*:WindowSetup.*:AdlAccess.*"
  "kvn_dock_tests:DockRestart.*:DockLayout.*"
  "kvn_widgetkinds_tests:NumberPool.*"
  "kvn_pivots_tests:PivotXml.*:PivotRemote.*"
  "kvn_showfile_tests:ShowArchive.*:ProjectPaths.*:PrivateTempFolder.*"
  "kvn_editoraddr_tests:EditorAddress.*:EditorCommand.*:EditorOsc.*"
  "kvn_media_tests:MediaBase*.*:MediaCache.*:MediaFactory.*"
  kvn_combonet_tests
  "kvn_osc_tests:OscMalformedLog.*:OscSendFilter.*:OscTextCommand.*:OscDispatch.*:OscReceive.*:OscSending.*:OscSerial.*:OscSerialLines.*"
  "kvn_tracksnippets_tests:TrackSnippetLines.*:TrackSnippetShippedFiles.*:TrackSnippetFiles.*"
  "kvn_clipxml_tests:clipxml_bad_input_test.*:clipxml_fixture_file_test.*:clipxml_round_trip_test.*"
  "kvn_trackxml_tests:trackxml_round_trip_test.*:trackxml_patch_load_test.*"
  "kvn_patchset_tests:set_file_test.*:set_osc_udp_test.*:set_trigger_test.*:show_loading_test.*"
  "kvn_masterout_tests:MasterOutputForm.*"
)

started=$(date +%s)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# -O1 with line tables: reports name file and line, and the build stays quick.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVN_SANITIZE=address,undefined -DKVN_WERROR=ON -DKVN_BUILD_BENCHMARKS=OFF \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
targets=()
for entry in "${SANITIZED_TESTS[@]}"; do targets+=("${entry%%:*}"); done
cmake --build build-san --target "${targets[@]}"
tests_built=$(date +%s)
cmake --build build-san --target KVN
bash scripts/test_locale.sh build-san
built=$(date +%s)

# A report ends the program with a failure; leaks count as reports.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0"
export LIBGL_ALWAYS_SOFTWARE=1
seed=${KVN_TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "sanitized runs: shuffle seed $seed (KVN_TEST_SEED=$seed repeats it)"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  bash scripts/run_whole_binaries.sh build-san "$seed" "${SANITIZED_TESTS[@]}" || status=1
binaries_run=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  bash tests/app/kvn_sanitized_show_test.sh "$PWD/build-san/bin/KVN" "$PWD" || status=1
finished=$(date +%s)

echo "sanitized durations: build $((built - started))s (KVN $((built - tests_built))s)," \
  "tests $((binaries_run - built))s, KVN on the demo show $((finished - binaries_run))s, total $((finished - started))s"
exit $status
