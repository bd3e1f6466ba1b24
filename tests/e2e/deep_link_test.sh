#!/usr/bin/env bash
# corva: links handed to a second process, or opened through the desktop's scheme handler, reach
# the running shell: listening pages get "deep-link://new-url" and the list is kept for
# get_current. Also: the shell starts without a session bus, on its own.
source "$(dirname "$0")/lib.sh"
pages=$source_dir/tests/e2e/pages
assembly=$build/corvane-test-assembly

# What the test pages reported ("DEEPLINK <tag> <json>"), without the console prefix. WebKit
# writes console messages to standard error, so both streams are read.
reports() { cat "$work/stdout" "$work/stderr" | sed -n 's/.*DEEPLINK \([a-z-]*\) \(.*\)$/\1 \2/p'; }
# The Nth report with TAG; empty until it exists.
nth_report() { reports | grep "^$1 " | sed -n "$2p" | cut -d' ' -f2-; }
wait_for_report() {  # tag, n, seconds
  for _ in $(seq 1 $(( ${3:-15} * 10 ))); do
    [ -n "$(nth_report "$1" "$2")" ] && return 0
    sleep 0.1
  done
  return 1
}
report_is() {  # tag, n, expected json
  wait_for_report "$1" "$2" && [ "$(nth_report "$1" "$2")" = "$3" ] && return 0
  echo "  $1 #$2: got '$(nth_report "$1" "$2")', expected '$3'"
  return 1
}

# Runs PROGRAM LINKS... as a second process; prints its exit status, or "running" if it hangs.
hand_over_with() {
  local program=$1; shift
  "$program" "$@" >>"$work/second.out" 2>>"$work/second.err" &
  local pid=$!
  for _ in $(seq 1 50); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"; echo $?; return
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  echo running
}
hand_over() { hand_over_with "$build/corvane" "$@"; }
# Start-up under a loaded machine can outlast one wait.
window_appears() { wait_for_window || wait_for_window; }
event_with() { echo "{\"event\":\"deep-link://new-url\",\"payload\":$1}"; }

listen_page=(--page listen.html="$pages/deep_link_listen.html" --start listen.html)
start_shell "$assembly" --console --grant 'plugin:deep-link|get_current' \
  --grant 'plugin:deep-link|register' "${listen_page[@]}"
check "the listening page opens" window_appears
check "the page listens" wait_for_report listening 1
check "get_current is null before any link" report_is initial 1 '{"resolved":null}'
check "register is unsupported" report_is register 1 '{"rejected":"unsupported platform"}'
check "register without protocol gets the invalid-args text" report_is register-empty 1 \
  '{"rejected":"invalid args `protocol` for command `register`: command register missing required key protocol"}'

check "a second process hands over one link and exits 0" \
  test "$(hand_over 'corva://callback?code=1')" = 0
check "the listener gets exactly that link" \
  report_is event 1 "$(event_with '["corva://callback?code=1"]')"
check "get_current then gives it" report_is current 1 '{"resolved":["corva://callback?code=1"]}'

check "two links in one hand-over" test "$(hand_over 'corva://first' 'corva://second')" = 0
check "one event holds both, in order" \
  report_is event 2 "$(event_with '["corva://first","corva://second"]')"
check "get_current holds both" report_is current 2 '{"resolved":["corva://first","corva://second"]}'
check "a later link" test "$(hand_over 'corva://third')" = 0
check "replaces the list" report_is current 3 '{"resolved":["corva://third"]}'

check "a link in capitals" test "$(hand_over 'CORVA://Callback?X=1')" = 0
check "arrives with the scheme in lower case" \
  report_is event 4 "$(event_with '["corva://Callback?X=1"]')"

check "a link that does not parse" test "$(hand_over 'corva://a b')" = 0
check "still gives an event, with an empty array" report_is event 5 "$(event_with '[]')"
check "and get_current gives [] rather than null" report_is current 5 '{"resolved":[]}'

check "the first process keeps exactly one window" test "$(visible_windows | wc -l)" -eq 1
check "the second processes wrote nothing on standard error" test ! -s "$work/second.err"

# The desktop's scheme handler: a test copy of the .desktop entry whose Exec is this build's binary,
# installed into private XDG folders.
shipped_entry=$source_dir/desktop/shell/packaging/com.corva.desktop.desktop
check "the shipped .desktop entry validates" desktop-file-validate "$shipped_entry"
xdg_data=$work/xdg-data
xdg_config=$work/xdg-config
mkdir -p "$xdg_data/applications" "$xdg_config"
sed "s|^Exec=corvane |Exec=$build/corvane |" "$shipped_entry" \
  >"$xdg_data/applications/com.corva.desktop.desktop"
in_xdg() { XDG_DATA_HOME=$xdg_data XDG_CONFIG_HOME=$xdg_config XDG_CURRENT_DESKTOP= "$@"; }
check "the test copy validates" desktop-file-validate "$xdg_data/applications/com.corva.desktop.desktop"
in_xdg update-desktop-database "$xdg_data/applications"
in_xdg xdg-mime default com.corva.desktop.desktop x-scheme-handler/corva
check "the entry is the corva: handler" \
  test "$(in_xdg xdg-mime query default x-scheme-handler/corva)" = com.corva.desktop.desktop
in_xdg xdg-open 'corva://opened/by-xdg-open' >>"$work/second.out" 2>>"$work/second.err"
check "xdg-open of a corva: link reaches the running shell" \
  report_is event 6 "$(event_with '["corva://opened/by-xdg-open"]')"
in_xdg gio open 'corva://opened/by-gio' >>"$work/second.out" 2>>"$work/second.err"
check "gio open of a corva: link reaches the running shell" \
  report_is event 7 "$(event_with '["corva://opened/by-gio"]')"
check "still exactly one window" test "$(visible_windows | wc -l)" -eq 1
press ctrl+q
wait_for_exit 10
check "the listening shell ends with 0" test "$exit_status" = 0

# Nobody listens: a link given at start and one handed over later are both kept.
start_shell "$assembly" --console --grant 'plugin:deep-link|get_current' \
  --page quiet.html="$pages/deep_link_quiet.html" --start quiet.html -- 'corva://cold/start'
check "the quiet page opens" window_appears
check "a link given at start is stored" report_is stored 1 '["corva://cold/start"]'
check "a link for the quiet page" test "$(hand_over_with "$assembly" -- 'corva://kept')" = 0
check "is stored although nobody listens" report_is stored 2 '["corva://kept"]'
press ctrl+q
wait_for_exit 10
check "the quiet shell ends with 0" test "$exit_status" = 0

# The shipped binary: nobody may listen, a hand-over still succeeds and opens no window.
start_shell "$build/corvane"
check "the shipped shell opens" window_appears
check "hands over to the shipped shell" test "$(hand_over 'corva://callback?code=1')" = 0
check "which keeps exactly one window" test "$(visible_windows | wc -l)" -eq 1
press ctrl+q
wait_for_exit 10
check "the shipped shell ends with 0" test "$exit_status" = 0
check "the shipped shell wrote nothing on standard error" test ! -s "$work/stderr"

# Without a session bus there is no single instance to join: the shell runs on its own.
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus start_shell "$build/corvane"
check "the shell starts without a session bus" window_appears
check "and reports no failure" test ! -s "$work/stderr"
press ctrl+q
wait_for_exit 10
check "and ends with 0" test "$exit_status" = 0
finish
