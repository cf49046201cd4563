#!/usr/bin/env bash
# Includes point down the subsystem order: src/platform/ includes only itself,
# src/foundation/ only platform/ and itself, src/startup/ only those and
# itself. Prints every include that points up and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
check() {
  local folder=$1 allowed=$2
  local hits
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/' "src/$folder" \
    | grep -vE "#[[:space:]]*include[[:space:]]+\"($allowed)/" || true)
  if [ -n "$hits" ]; then
    echo "layer check: src/$folder/ includes a folder above it:"
    echo "$hits"
    status=1
  fi
}
check platform 'platform'
check foundation 'platform|foundation'
check startup 'platform|foundation|startup'
if [ $status -eq 0 ]; then echo "layer check: includes point down the subsystem order"; fi
exit $status
