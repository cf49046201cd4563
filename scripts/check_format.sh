#!/usr/bin/env bash
# The code is laid out the way .clang-format says (the console tools by their
# own tools/.clang-format). Prints every file that differs and fails when
# there is one; `clang-format -i <file>` lays a file out.
set -euo pipefail
cd "$(dirname "$0")/.."

# clang-format names each differing place "<file>:<line>:<column>: error: ...".
differing=$(git ls-files -z '*.cpp' '*.h' '*.hpp' '*.c' '*.cc' \
  | xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run 2>&1 \
  | sed -nE 's/^([^:]+):[0-9]+:[0-9]+: (warning|error): .*/\1/p' | sort -u)
if [ -n "$differing" ]; then
  echo "format check: files differ from .clang-format (clang-format -i lays them out):"
  echo "$differing" | sed 's/^/  /'
  exit 1
fi
echo "format check: every source file is laid out as .clang-format says"
