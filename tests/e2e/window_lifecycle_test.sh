#!/usr/bin/env bash
# The shell opens one window, hands over to the application origin, and ends with 0 on Ctrl+W and
# on Ctrl+Q.
source "$(dirname "$0")/lib.sh"
start_origin

start_shell
check "a window titled Corvane appears" wait_for_window
check "exactly one window" test "$(visible_windows | wc -l)" -eq 1
geometry=$(xdotool getwindowgeometry "$(visible_windows | head -n 1)" | sed -n 's/.*Geometry: //p')
check "the window is 1440 wide (got $geometry)" test "${geometry%x*}" -eq 1440
check "the bootstrap page hands over to /?nativeShell=1" wait_for_log $'^GET\t/\\?nativeShell=1\t' 15
check "the workspace sees a 1440x960 content area" wait_for_log 'workspace-probe\?inner=1440x960' 15
check "the history holds only the workspace" wait_for_log 'workspace-probe\?[^[:space:]]*history=1&' 5
check "the workspace page finds the bridge" wait_for_log 'workspace-probe\?[^[:space:]]*bridge=object' 5
press ctrl+w
wait_for_exit 10
check "Ctrl+W closes the window and ends with 0" test "$exit_status" = 0
check "nothing on standard error" test ! -s "$work/stderr"

start_shell
check "the window comes back" wait_for_window
press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
finish
