#!/usr/bin/env bash
# Set up, configure, build everything and run every test under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$(date +%s)
bash scripts/setup.sh
setup_done=$(date +%s)

# Lower folders never include higher ones; src/foundation/ includes no POSIX
# header (system calls live in src/platform/).
bash scripts/check_layers.sh

# Relative paths in the cache keys, so any checkout of the tree hits the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
# A German locale for the language tests, compiled once per build folder.
if [ ! -f build/test_locales/de_DE.UTF-8/LC_NUMERIC ]; then
  mkdir -p build/test_locales
  localedef -i de_DE -f UTF-8 build/test_locales/de_DE.UTF-8 >/dev/null 2>&1 || true
fi
if [ ! -f build/test_locales/de_DE.UTF-8/LC_NUMERIC ]; then
  echo "test.sh: cannot make the German locale (localedef -i de_DE -f UTF-8) for the language tests" >&2
  exit 1
fi
built=$(date +%s)

# Mesa's software renderer on a private X server; the tests get their own
# throw-away home from CTest's environment.
export LIBGL_ALWAYS_SOFTWARE=1
status=0
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" \
  ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)" || status=$?
# Each test binary once more as a whole, in a shuffled order: tests must not
# depend on a fresh process or on their order.
seed=$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))
echo "whole binaries, shuffled with seed $seed"
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX" bash -c '
  failed=0
  for b in build/tests/*_tests; do
    if "$b" --gtest_shuffle --gtest_random_seed="$1" --gtest_brief=1; then
      echo "whole run passed: $(basename "$b")"
    else
      echo "whole run FAILED: $(basename "$b") (seed $1)"; failed=1
    fi
  done
  exit $failed' whole "$seed" || status=1
finished=$(date +%s)

echo "durations: setup $((setup_done - started))s, build $((built - setup_done))s, tests $((finished - built))s, total $((finished - started))s"
exit $status
