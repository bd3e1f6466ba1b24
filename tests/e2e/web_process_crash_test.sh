#!/usr/bin/env bash
# The web process behind the window dies (killed with SIGKILL): the shell shows the workspace again,
# keeps running, still answers the keyboard, and ends with 0 on Ctrl+Q.
source "$(dirname "$0")/lib.sh"
start_origin

workspace_requests() { grep -cE $'^GET\t/\\?nativeShell=1' "$origin_log"; }

# The web process the window's view runs in; WebKit starts it as a child of the shell.
web_process() { pgrep -P "$shell_pid" -f WebKitWebProcess | head -n 1; }

start_shell
check "a window appears" wait_for_window
check "the workspace loads" wait_for_log $'^GET\t/\\?nativeShell=1' 15
check "the workspace page runs" wait_for_log 'workspace-probe\?' 15
before=$(workspace_requests)
victim=$(web_process)
check "the shell has a web process child" test -n "$victim"
[ -n "$victim" ] && kill -9 "$victim"

reloaded() { [ "$(workspace_requests)" -gt "$before" ]; }
wait_until_reloaded() {
  for _ in $(seq 1 150); do reloaded && return 0; sleep 0.1; done
  return 1
}
check "the workspace is requested again after the crash" wait_until_reloaded
check "the shell keeps running" kill -0 "$shell_pid"
check "the window is still there" test -n "$(visible_windows)"
replacement=$(web_process)
check "a new web process serves the window" test -n "$replacement" -a "$replacement" != "$victim"
probes_reach() {  # count
  for _ in $(seq 1 150); do
    [ "$(grep -c 'workspace-probe?' "$origin_log")" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
check "the reloaded workspace runs its script" probes_reach 2

# A second crash is survived the same way.
before=$(workspace_requests)
victim=$(web_process)
[ -n "$victim" ] && kill -9 "$victim"
check "a second crash is survived too" wait_until_reloaded
# Quitting while the page still loads makes the web engine log the loads it had to drop, so the
# quit waits for the reloaded page to come to rest.
check "the page runs again after the second crash" probes_reach 3

press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
check "nothing on standard error" test ! -s "$work/stderr"
finish
