#!/usr/bin/env bash
# Compiles the German locale that the language tests use into
# <build folder>/test_locales (once per build folder). Fails when it cannot:
# those tests would fail anyway, and this says why.
set -euo pipefail
build=${1:?usage: test_locale.sh <build folder>}
target="$build/test_locales/de_DE.UTF-8"
if [ -f "$target/LC_NUMERIC" ] && [ -e "$target/LC_MESSAGES" ]; then exit 0; fi
mkdir -p "$build/test_locales"
# localedef answers 1 for mere warnings: what counts is the result.
localedef -i de_DE -f UTF-8 "$target" >/dev/null 2>&1 || true
if [ ! -f "$target/LC_NUMERIC" ] || [ ! -e "$target/LC_MESSAGES" ]; then
  echo "test_locale: cannot make the German locale de_DE.UTF-8 in $target" >&2
  echo "test_locale: localedef and the locale sources come with the packages libc-bin and locales" >&2
  exit 1
fi
