#!/usr/bin/env bash
# Includes point down the subsystem order. The order is the folder table of
# src/CMakeLists.txt (the build reads the same rows): a folder of src/ may
# include its own headers and those of the folders its row links and, through
# them, every folder below. Fails when a folder of src/ has no row, when a row
# names a folder that is not above it, and on every include that points
# elsewhere. System calls live in src/platform/: no file under src/foundation/
# includes a POSIX header. The layer table of docs/architecture.md names the
# rows top down, each with the folders it links: fails when it does not.
# Prints the order, and every include that breaks a rule.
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
# The rows as the doc must show them, bottom up: "group: folder links".
rows=()
while read -r group links; do
  [ -n "$group" ] || continue
  # "a+b": folders that build as one library and may include each other.
  members=${group//+/ }
  folder=${members%% *}
  reach="$members"
  folder_links=()
  for link in $links; do
    if [[ $link == *::* || $link == kvn_* ]]; then continue; fi # a library from outside src/
    folder_links+=("$link")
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
  rows+=("$group: $(printf '%s\n' "${folder_links[@]}" | sed '/^$/d' | sort | paste -sd' ')")
done <<< "$table"

# The doc's layer table: the rows "| `group` | `link` `link` ... | ... |"
# of the section "## The layers", top down.
doc=docs/architecture.md
doc_rows=$(sed -n '/^## The layers/,/^## /p' "$doc" | grep -E '^\|[[:space:]]*`' |
  awk -F'|' '{
    name = $2; gsub(/[`[:space:]]/, "", name)
    n = split($3, words, /[[:space:]]+/); links = ""
    for (i = 1; i <= n; i++) { w = words[i]; gsub(/`/, "", w); if (w != "") links = links " " w }
    print name ":" links
  }' | while IFS=: read -r name links; do
    echo "$name: $(tr ' ' '\n' <<< "$links" | sed '/^$/d' | sort | paste -sd' ')"
  done | tac)
table_rows=$(printf '%s\n' "${rows[@]}")
if [ "$doc_rows" != "$table_rows" ]; then
  echo "layer check: the layer table of $doc does not name the folder table's rows in order, each with its links"
  echo "(the doc's rows on the left, the folder table's on the right, bottom up):"
  diff <(echo "$doc_rows") <(echo "$table_rows") || true
  status=1
fi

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
