#!/usr/bin/env bash
# Includes point down the subsystem order: src/platform/ includes only itself,
# src/foundation/ only platform/ and itself, src/startup/ only those and
# itself, the widget framework only those, the widget kinds and the ImGui
# layer only those and each other; of the shell only the toolkit
# application includes the composition. System calls live in src/platform/: no file under src/foundation/
# includes a POSIX header. Prints every include that breaks a rule and fails
# when there is one.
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
check widgets 'platform|foundation|startup|widgets'
check widgetkinds 'platform|foundation|startup|widgets|widgetkinds|imgui'
check imgui 'platform|foundation|startup|widgets|widgetkinds|imgui'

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
