#!/usr/bin/env bash
# Includes point down the subsystem order. The order is the folder table of
# src/CMakeLists.txt (the build reads the same rows): a folder of src/ may
# include its own headers and those of the folders its row links and, through
# them, every folder below. Fails when a folder of src/ has no row, when a row
# names a folder that is not above it, and on every include that points
# elsewhere. System calls live in src/platform/: no file under src/foundation/
# includes a POSIX header. Prints the order, and every include that breaks a
# rule.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0

# The rows: the quoted strings of set(KVN_FOLDER_TABLE ... ), one per row
# even where a row goes on over several lines.
table=$(sed -n '/^set(KVN_FOLDER_TABLE/,/^)/p' src/CMakeLists.txt | sed -E 's/^[[:space:]]*#.*//' | tr '\n' ' ' |
  grep -oE '"[^"]*"' | tr -d '"' | tr -s ' ')
if [ -z "$table" ]; then
  echo "layer check: no folder table (set(KVN_FOLDER_TABLE ...)) in src/CMakeLists.txt"
  exit 1
fi

declare -A allowed=()
order=()
while read -r group links; do
  [ -n "$group" ] || continue
  # "a+b": folders that build as one library and may include each other.
  members=${group//+/ }
  folder=${members%% *}
  reach="$members"
  for link in $links; do
    if [[ $link == *::* || $link == kvn_* ]]; then continue; fi # a library from outside src/
    if [ -z "${allowed[$link]+x}" ]; then
      echo "layer check: src/$folder/ links src/$link/, which has no row above it in the folder table"
      status=1
      continue
    fi
    reach+=" ${allowed[$link]}"
  done
  for member in $members; do
    allowed[$member]=$(tr ' ' '\n' <<< "$reach" | sed '/^$/d' | sort -u | paste -sd' ')
    order+=("$member")
  done
done <<< "$table"

for dir in src/*/; do
  folder=$(basename "$dir")
  if [ -z "${allowed[$folder]+x}" ]; then
    echo "layer check: src/$folder/ has no row in the folder table of src/CMakeLists.txt"
    status=1
  fi
done
for folder in "${order[@]}"; do
  if [ ! -d "src/$folder" ]; then
    echo "layer check: the folder table names src/$folder/, which does not exist"
    status=1
  fi
done

echo "layer order, bottom up: ${order[*]}"

for folder in "${order[@]}"; do
  [ -d "src/$folder" ] || continue
  pattern=${allowed[$folder]// /|}
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"]+/' "src/$folder" |
    grep -vE "#[[:space:]]*include[[:space:]]+\"($pattern)/" || true)
  if [ -n "$hits" ]; then
    echo "layer check: src/$folder/ includes a folder that is not below it (allowed: ${allowed[$folder]}):"
    echo "$hits"
    status=1
  fi
done

# The composition (src/app/composition/) is the top: of the shell only the
# toolkit application, which owns it, includes it.
composition_hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"app/composition/' src/app \
  --exclude-dir=composition | grep -v '^src/app/kvn_wx_app\.cpp:' || true)
if [ -n "$composition_hits" ]; then
  echo "layer check: the shell (src/app/) includes the composition above it:"
  echo "$composition_hits"
  status=1
fi

# POSIX and other system headers: <name.h>, or a header of a system folder.
posix_plain='unistd|fcntl|spawn|execinfo|pthread|signal|dirent|termios|poll|dlfcn|pwd|grp|netdb|sched|semaphore'
posix_plain+='|syslog|glob|fnmatch|wordexp|ucontext|mqueue|aio|utmp|utmpx|libgen|ifaddrs|strings|langinfo'
posix_plain+='|iconv|nl_types|regex|ftw|utime|ulimit|malloc|alloca|getopt|mntent|pty'
posix_folders='sys|netinet|arpa|net|linux|asm|bits'
check_no_posix() {
  local folder=$1
  local hits
  hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<((${posix_plain})\.h|(${posix_folders})/[^>]+)>" \
    "src/$folder" || true)
  if [ -n "$hits" ]; then
    while IFS= read -r hit; do
      echo "layer check: ${hit%%:*} includes a POSIX header (system calls belong in src/platform/): ${hit#*:*:}"
    done <<< "$hits"
    status=1
  fi
}
check_no_posix foundation
if [ $status -eq 0 ]; then
  echo "layer check: includes point down the subsystem order; src/foundation/ includes no POSIX header"
fi
exit $status
