#!/usr/bin/env bash
# KVN as a user runs it: started with a throw-away home on the test display,
# it draws frames for a few seconds; a second start under the same login
# gives up; SIGTERM ends the first through its normal close with status 0,
# no crash report and its configuration saved.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_smoke_test.sh <KVN executable>}
home=$(mktemp -d)
trap 'kill -KILL "$pid" 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1
fail() { echo "smoke test: $*"; echo "--- KVN output:"; cat "$home/kvn.log"; exit 1; }

"$kvn" >"$home/kvn.log" 2>&1 &
pid=$!
sleep 5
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
[ "$frames" -ge 10 ] || fail "only $frames frames drawn in 5 s"
config="$XDG_CONFIG_HOME/KVN/config/config.xml"
[ -f "$config" ] || config=$(find "$home" -name config.xml | head -1)
[ -n "$config" ] && [ -f "$config" ] || fail "no config.xml saved"
grep -q 'runcount="1"' "$config" || fail "runcount is not 1 in $config"
grep -q 'last_active_tab=' "$config" || fail "the editor's tab is not stored in $config"
if [ -d "$XDG_CACHE_HOME/KVN/minidumps" ] && [ -n "$(ls -A "$XDG_CACHE_HOME/KVN/minidumps")" ]; then
  fail "a crash report was written"
fi
echo "smoke test: $frames frames, SIGTERM ended KVN with status 0, config.xml saved"
