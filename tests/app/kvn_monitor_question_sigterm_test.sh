#!/usr/bin/env bash
# KVN with a stored window set-up that holds a monitor: the main window is
# up before the "Monitor configuration" question is asked, and SIGTERM while
# the question is open ends it and then the program through its normal close.
# Argument: the KVN executable.
set -uo pipefail
kvn=${1:?usage: kvn_monitor_question_sigterm_test.sh <KVN executable>}
test_name="monitor question and SIGTERM"
. "$(dirname "$0")/kvn_outside_run.sh"

write_config '<windows><tessarowindowsetup2><TSOGeneralInfo tessaroversion="5014" wincount="1" res_x="0" res_y="0"
 rendersize_x="480" rendersize_y="270" tex_max_x="1" tex_max_y="1"><TSOWindow px="1120" py="40" sx="480" sy="270"
 sec_x1="0" sec_y1="0" sec_x2="1" sec_y2="1" mode="1" /><TSOMonitor name="screen" px="0" py="0" sx="1920"
 sy="1080" /></TSOGeneralInfo></tessarowindowsetup2></windows>'
start_kvn
question=$(find_window "Monitor configuration" 60)
[ -n "$question" ] || fail "no Monitor configuration question"
# The main window is shown before the question (it may map a moment after).
[ -n "$(find_window " - 64 Bit" 5)" ] || fail "the question came without the main window"
terminate_and_check 5
echo "$test_name: SIGTERM ended the question and KVN with status 0, config.xml saved"
