#!/usr/bin/env bash
# Builds, in the folder build-san, the tests of the code that reads outside
# input (the CTest label outside_input, which each tests/<folder>/
# test_target.cmake gives its tests of such code: compression library, XML
# and configuration, files and texts read back, also the panel layout
# records of the ImGui settings file, network protocols, console tools) with
# AddressSanitizer and UBSan (KVN_SANITIZE=address,undefined), compiling
# only the test sources that define them, and runs the
# tests of that label of each binary in one process, shuffled, under Xvfb;
# it also
# builds KVN itself and runs it on the demo show driven over OSC
# (tests/app/kvn_sanitized_show_test.sh) and on a display without OpenGL
# (tests/app/kvn_no_opengl_outside_test.sh). Any report of either sanitizer
# ends the program and fails this script. Run after
# scripts/test.sh (which installs the packages); .ci/run runs both.
# Compiler warnings are errors, as in scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# -O1 with line tables: reports name file and line, and the build stays quick.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKVN_SANITIZE=address,undefined -DKVN_WERROR=ON -DKVN_BUILD_BENCHMARKS=OFF -DKVN_OUTSIDE_INPUT_TESTS_ONLY=ON \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
cmake --build build-san --target kvn_outside_input_tests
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
# The labelled tests, as CTest lists them (the binaries name their tests when
# listed, on the display), grouped by binary: binary:test:test...
listing=$(xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  ctest --test-dir build-san -L outside_input --show-only=json-v1)
mapfile -t sanitized_tests < <(jq -r '.tests | map({
    binary: (.command[0] | split("/") | last),
    test: (.command[] | select(startswith("--gtest_filter=")) | ltrimstr("--gtest_filter="))})
  | group_by(.binary)[] | "\(.[0].binary):\(map(.test) | join(":"))"' <<<"$listing")
echo "sanitized runs: $(jq '.tests | length' <<<"$listing") tests labelled outside_input in ${#sanitized_tests[@]} binaries"
if [ ${#sanitized_tests[@]} -eq 0 ]; then
  echo "sanitized runs: no test carries the label outside_input" >&2
  status=1
fi
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  bash scripts/run_whole_binaries.sh build-san "$seed" "${sanitized_tests[@]}" || status=1
binaries_run=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
  bash tests/app/kvn_sanitized_show_test.sh "$PWD/build-san/bin/KVN" "$PWD" || status=1
bash tests/app/kvn_no_opengl_outside_test.sh "$PWD/build-san/bin/KVN" || status=1
finished=$(date +%s)

echo "sanitized durations: build $((built - started))s (KVN $((built - tests_built))s)," \
  "tests $((binaries_run - built))s, KVN on the demo show $((finished - binaries_run))s, total $((finished - started))s"
exit $status
