#!/usr/bin/env bash
# Runs test binaries whole, each in one process with its tests in shuffled
# order, as the program runs all of its code in one process. Call it on a
# display (xvfb-run). Arguments: the build folder, the shuffle seed
# (1..99999) and the binaries, each optionally with a GoogleTest filter
# after a colon: kvn_net_tests or kvn_foundation_tests:Xml*.*
# Every binary's output goes to <build folder>/whole_runs/<binary>.log and is
# printed when the binary fails. Prints the skipped tests with their reason.
set -uo pipefail
build=${1:?usage: run_whole_binaries.sh <build folder> <seed> <binary[:filter]>...}
seed=${2:?shuffle seed missing}
shift 2
logs="$build/whole_runs"
mkdir -p "$logs"
status=0
# True when the log shows every test passed and then LeakSanitizer failing
# in itself ("has encountered a fatal error"), with no report of a leak or
# of another sanitizer.
tool_crashed_after_passing() {
  grep -q '^\[  PASSED  \]' "$1" && ! grep -q '^\[  FAILED  \]' "$1" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$1" &&
    ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:' "$1"
}
for entry in "$@"; do
  binary=${entry%%:*}
  filter='*'
  [ "$entry" != "$binary" ] && filter=${entry#*:}
  log="$logs/$binary.log"
  run_binary() {
    timeout 1200 "$build/tests/$binary" --gtest_shuffle --gtest_random_seed="$seed" \
      --gtest_filter="$filter" >"$log" 2>&1
  }
  passed=0
  if run_binary; then
    passed=1
  elif tool_crashed_after_passing "$log"; then
    # The leak checker's own tracer crashed after every test had passed: a
    # fault of the tool, not a finding. The same run once more decides.
    echo "whole run: $binary: the leak checker crashed after all tests passed; running it once more"
    run_binary && passed=1
  fi
  if [ $passed = 1 ]; then
    echo "whole run: $binary passed ($(grep -oE '[0-9]+ tests? from [0-9]+ test suites? ran' "$log" | tail -1))"
  else
    echo "whole run: $binary FAILED (seed $seed, filter $filter); its output:"
    cat "$log"
    status=1
  fi
  # gtest prints "<file>:<line>: Skipped" and the reason before the result.
  awk -v binary="$binary" '
    /: Skipped$/ { getline reason; next }
    /^\[  SKIPPED \] [^ ]+ \(/ { print "whole run: " binary " skipped " $4 ": " reason; reason = "" }
  ' "$log"
done
exit $status
