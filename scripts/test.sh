#!/usr/bin/env bash
# Set up, configure, build everything and run every test under Xvfb twice:
# through CTest (one process per test) and each test binary whole once, its
# tests in shuffled order (the seed is printed; KVN_TEST_SEED=<n> repeats an
# order). Fails when either run fails, and when a test reports "Skipped"
# other than the two display capabilities that Xvfb's software GL lacks.
# Compiler warnings are errors, in CI (.ci/run) as in a developer's build: the
# same flags, so the compiler cache serves both.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
bash scripts/setup.sh
setup_done=$(date +%s)

# Lower folders never include higher ones.
bash scripts/check_layers.sh
# The code is laid out as .clang-format says.
bash scripts/check_format.sh

# Relative paths in the cache keys, so any checkout of the tree hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_WERROR=ON
cmake --build build
# A German locale for the language tests, compiled once per build folder.
bash scripts/test_locale.sh build
built=$(date +%s)

# Mesa's software renderer on a private X server; the tests get their own
# throw-away home from the test main.
export LIBGL_ALWAYS_SOFTWARE=1
# -noreset: the server must not reset when its last client leaves, or a test
# that connects during the reset finds no display.
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX -noreset")
status=0
# The tests that drive the display's pointer and keyboard, or read what the
# display server shows, run alone on their display (RUN_SERIAL). CTest would
# let every other test running at the time finish before each of them: they
# run after the others instead, in two shards at once, each shard one test
# after the other on a display server of its own (KVN_SERIAL_SHARDS=1 runs
# them all on one). They spend most of their time waiting for KVN's frames
# and the display, and the outside tests start a display of their own anyway.
mapfile -t serial < <("${xvfb[@]}" ctest --test-dir build --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    if any(p["name"] == "RUN_SERIAL" and p["value"] for p in test.get("properties", [])):
        print(test["name"])')
# name_regex <name>...: a regex that matches exactly the tests named.
name_regex() {
  echo "^($(printf '%s\n' "$@" | sed -E 's/[][().*+?^$|\\]/\\&/g' | paste -sd '|'))\$"
}
serial_regex=$(name_regex "${serial[@]}")
failed_log=build/Testing/Temporary/LastTestsFailed.log
failed=()
rm -f "$failed_log"
"${xvfb[@]}" ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" -E "$serial_regex" \
  | tee build/ctest_output.log || status=1
[ -s "$failed_log" ] && mapfile -t -O "${#failed[@]}" failed < <(sed -E 's/^[0-9]+://' "$failed_log")
rm -f "$failed_log"
# run_serial_shard <index> <count>: every count-th serial test from index on,
# on a display server numbered apart from the other shards'. Its output goes
# to build/ctest_serial_<index>.log; the names of its failed tests, as CTest
# lists them at the end, to build/ctest_serial_<index>.failed.
run_serial_shard() {
  local index=$1 count=$2 names=() i
  for i in "${!serial[@]}"; do
    if [ $((i % count)) -eq "$index" ]; then names+=("${serial[$i]}"); fi
  done
  : >"build/ctest_serial_$index.failed"
  [ "${#names[@]}" -gt 0 ] || return 0
  local shard_status=0
  xvfb-run -a -n $((200 + 100 * index)) -s "-screen 0 1920x1080x24 +extension GLX -noreset" \
    ctest --test-dir build --output-on-failure --timeout 300 -R "$(name_regex "${names[@]}")" \
    >"build/ctest_serial_$index.log" 2>&1 || shard_status=$?
  awk '/^The following tests FAILED:/ { listed = 1; next }
       listed && /^[[:space:]]+[0-9]+ - / { sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \([^()]*\)$/, ""); print; next }
       { listed = 0 }' "build/ctest_serial_$index.log" >"build/ctest_serial_$index.failed"
  return $shard_status
}
shards=${KVN_SERIAL_SHARDS:-2}
shard_pids=()
for ((shard = 0; shard < shards; shard++)); do
  run_serial_shard "$shard" "$shards" &
  shard_pids+=($!)
done
for ((shard = 0; shard < shards; shard++)); do
  shard_status=0
  wait "${shard_pids[$shard]}" || shard_status=1
  echo "--- serial tests, shard $((shard + 1)) of $shards:"
  tee -a build/ctest_output.log <"build/ctest_serial_$shard.log"
  # A shard that failed without naming a failed test (its display did not
  # start, say) gets no second chance: that failure stands.
  if [ "$shard_status" -ne 0 ]; then
    status=1
    [ -s "build/ctest_serial_$shard.failed" ] || failed+=("(serial shard $((shard + 1)) failed)")
  fi
  mapfile -t -O "${#failed[@]}" failed <"build/ctest_serial_$shard.failed"
done
# On a loaded machine a test that runs alone can lose a race with the
# display: each of those that failed runs once more, alone, and fails the
# run only if it fails again; any other test's failure stands. Second
# chances are listed, never silent.
if [ "$status" -ne 0 ] && [ "${#failed[@]}" -gt 0 ]; then
  second_chance=1
  for name in "${failed[@]}"; do
    printf '%s\n' "${serial[@]}" | grep -qxF -- "$name" || second_chance=0
  done
  if [ "$second_chance" -eq 1 ]; then
    status=0
    for name in "${failed[@]}"; do
      echo "second run of a display test that failed: $name"
      if "${xvfb[@]}" ctest --test-dir build --output-on-failure --timeout 300 -R "^${name//./\\.}\$" \
        | tee -a build/ctest_rerun.log; then
        echo "passed on its second run: $name"
      else
        echo "failed again: $name"
        status=1
      fi
    done
  fi
fi
ctest_done=$(date +%s)

seed=${KVN_TEST_SEED:-$((RANDOM % 99999 + 1))}
echo "whole runs: every test binary in one process, shuffle seed $seed (KVN_TEST_SEED=$seed repeats it)"
binaries=()
for binary in build/tests/*_tests; do binaries+=("$(basename "$binary")"); done
"${xvfb[@]}" bash scripts/run_whole_binaries.sh build "$seed" "${binaries[@]}" \
  | tee build/whole_runs_output.log || status=1
finished=$(date +%s)

# No silent skips: only the display capabilities that Xvfb's software GL
# lacks, a missing video loopback device and tests that need root (or, for
# the ping, an ICMP socket) may be skipped, and they say why.
allowed_skips='^(DesktopUtilities\.(MonitorRefreshMismatch|VsyncSetsTheSwapInterval)|CamfeedStream\.ALoopbackDeviceShowsThePatternUpright|SharedFrameBlock\.AnotherUsersBlockIsRefused|CamfeedRegistration\.TheMachinesRegistrationIsRootsAlone|SyncPing\.TheLoopbackAnswersWithinTheTimeout)$'
while IFS= read -r name; do
  if [ -n "$name" ] && ! [[ $name =~ $allowed_skips ]]; then
    echo "skipped test not allowed: $name (a test that cannot run here must fail or not be registered)"
    status=1
  fi
done < <( (sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \(Skipped\)$/\1/p' build/ctest_output.log
           sed -nE 's/^whole run: [^ ]+ skipped ([^:]+):.*/\1/p' build/whole_runs_output.log) | sort -u)

echo "durations: setup $((setup_done - started))s, build $((built - setup_done))s," \
  "ctest $((ctest_done - built))s, whole runs $((finished - ctest_done))s, total $((finished - started))s"
exit $status
