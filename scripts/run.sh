#!/usr/bin/env bash
# Set up, build and start KVN (arguments are passed on: a show file to load).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target KVN
exec build/bin/KVN "$@"
