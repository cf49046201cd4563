#!/usr/bin/env bash
# Runs test binaries whole, each in one process with its tests in shuffled
# order, as the program runs all of its code in one process. Call it on a
# display (xvfb-run). Arguments: the build folder, the shuffle seed
# (1..99999) and the binaries, each optionally with a GoogleTest filter
# after a colon: kvn_net_tests or kvn_foundation_tests:Xml*.*
# The binaries run side by side, as many at once as the machine has cores
# (KVN_WHOLE_RUN_JOBS sets another number). A binary's tests that CTest runs
# alone (they move the display's pointer or take the keyboard focus) run
# afterwards, one binary's at a time, in a process of their own
# (<binary>.alone): scripts/whole_run_plan.py splits them off.
# Every run's output goes to <build folder>/whole_runs/<run>.log and is
# printed when the run fails. Prints the skipped tests with their reason.
set -uo pipefail
build=${1:?usage: run_whole_binaries.sh <build folder> <seed> <binary[:filter]>...}
seed=${2:?shuffle seed missing}
shift 2
jobs=${KVN_WHOLE_RUN_JOBS:-$(nproc)}
logs="$build/whole_runs"
mkdir -p "$logs"

# True when the log shows every test passed and then LeakSanitizer failing
# in itself ("has encountered a fatal error"), with no report of a leak or
# of another sanitizer.
tool_crashed_after_passing() {
  grep -q '^\[  PASSED  \]' "$1" && ! grep -q '^\[  FAILED  \]' "$1" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$1" &&
    ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' "$1"
}

# run_whole <run name> <binary> <filter>: runs it and leaves "passed" or
# "failed" in <run name>.result beside its log.
run_whole() {
  local name=$1 binary=$2 filter=$3
  local log="$logs/$name.log"
  run_binary() {
    timeout 1200 "$build/tests/$binary" --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_filter="$filter" >"$log" 2>&1
  }
  local result=failed
  if run_binary; then
    result=passed
  elif tool_crashed_after_passing "$log"; then
    # The leak checker's own tracer crashed after every test had passed: a
    # fault of the tool, not a finding. The same run once more decides.
    echo "whole run: $name: the leak checker crashed after all tests passed; running it once more"
    run_binary && result=passed
  fi
  echo "$result" >"$logs/$name.result"
}

# report <run name> <filter>: prints how the run ended and its skipped tests;
# false when it failed.
report() {
  local name=$1 filter=$2
  local log="$logs/$name.log"
  local ok=0
  if [ "$(cat "$logs/$name.result" 2>/dev/null)" = passed ]; then
    echo "whole run: $name passed ($(grep -oE '[0-9]+ tests? from [0-9]+ test suites? ran' "$log" | tail -1))"
  else
    echo "whole run: $name FAILED (seed $seed, filter $filter); its output:"
    cat "$log"
    ok=1
  fi
  # gtest prints "<file>:<line>: Skipped" and the reason before the result.
  awk -v binary="$name" '
    /: Skipped$/ { getline reason; next }
    /^\[  SKIPPED \] [^ ]+ \(/ { print "whole run: " binary " skipped " $4 ": " reason; reason = "" }
  ' "$log"
  return $ok
}

listing=$(ctest --test-dir "$build" --show-only=json-v1) || {
  echo "whole runs: CTest cannot list the tests of $build" >&2
  exit 1
}
mapfile -t plan < <(python3 "$(dirname "$0")/whole_run_plan.py" "$@" <<<"$listing")
for run in "${plan[@]}"; do
  IFS=$'\t' read -r when name binary filter <<<"$run"
  rm -f "$logs/$name.result"
  if [ "$when" = together ]; then
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    run_whole "$name" "$binary" "$filter" &
  fi
done
wait
for run in "${plan[@]}"; do
  IFS=$'\t' read -r when name binary filter <<<"$run"
  [ "$when" = alone ] && run_whole "$name" "$binary" "$filter"
done

status=0
for run in "${plan[@]}"; do
  IFS=$'\t' read -r when name binary filter <<<"$run"
  report "$name" "$filter" || status=1
done
exit $status
