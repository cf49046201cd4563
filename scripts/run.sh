#!/usr/bin/env bash
# Set up, build and start KVN (arguments are passed on: a show file to load).
set -euo pipefail
# A show named relative to where the script was called from.
if [ $# -gt 0 ] && [ -e "$1" ]; then set -- "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")" "${@:2}"; fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Relative paths in the cache keys, so any checkout of the tree hits the cache;
# the flags of scripts/test.sh (CI's), so the cache serves both.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVN_WERROR=ON
cmake --build build --target KVN
exec build/bin/KVN "$@"
