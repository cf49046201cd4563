#!/usr/bin/env bash
# KVN as a user runs it: started with a throw-away home on the test display,
# it draws frames (its live sign, sent to the test, counts them); a second
# start under the same login gives up; SIGTERM ends the first through its normal close with status 0,
# no crash report and its configuration saved.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_smoke_test.sh <KVN executable>}
test_name="smoke test"
. "$(dirname "$0")/kvn_outside_run.sh"

# Its settings are its defaults but for the live sign, sent to the test.
reply_to_test
with_splash=1 start_kvn
wait_for_frames 10 120 "KVN did not draw 10 frames within 2 minutes"
kill -0 "$pid" 2>/dev/null || fail "KVN ended on its own"

# A second instance under the same login ends at once.
if timeout 60 "$kvn" >"$home/second.log" 2>&1; then fail "a second instance ran"; fi
grep -q "Another program instance is already running, aborting." "$home/second.log" ||
  { cat "$home/second.log"; fail "the second instance did not log why it ended"; }

kill -TERM "$pid"
for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "KVN did not end within 30 s of SIGTERM"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "KVN ended with status $status"

frames=$(sed -nE 's/.*Shut down after ([0-9]+) frames.*/\1/p' "$home/kvn.log" | tail -1)
[ -n "$frames" ] || fail "no shut-down line"
[ "$frames" -ge 10 ] || fail "only $frames frames drawn"
config="$XDG_CONFIG_HOME/KVN/config/config.xml"
[ -f "$config" ] || config=$(find "$home" -name config.xml | head -1)
[ -n "$config" ] && [ -f "$config" ] || fail "no config.xml saved"
grep -q 'runcount="1"' "$config" || fail "runcount is not 1 in $config"
grep -q 'last_active_tab=' "$config" || fail "the editor's tab is not stored in $config"
if [ -d "$XDG_CACHE_HOME/KVN/minidumps" ] && [ -n "$(ls -A "$XDG_CACHE_HOME/KVN/minidumps")" ]; then
  fail "a crash report was written"
fi
echo "smoke test: $frames frames, SIGTERM ended KVN with status 0, config.xml saved"
