#!/usr/bin/env bash
# A sentinel secret written and read through the bridge and through window.cvnNativeShell, and
# offered again while the keyring is gone, never shows on the shell's standard output or standard
# error, nor in an error text a page receives. (No --console: the page's own console is not the
# shell's output.)
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages
sentinel=S3ntinel-9f2c
start_origin

keyring_pid() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
    sed -n 's/.*uint32 \([0-9]*\).*/\1/p'
}

start_shell "$build/corvane-test-assembly" \
  --page reliability_leak.html="$pages/reliability_leak.html" --start reliability_leak.html
check "the page stores and reads the sentinel through both paths" \
  wait_for_log 'reliability-phase\?name=stored&leaked=0&same=1' 30
check "the sentinel really went through the shell into the keyring" \
  test "$(secret-tool lookup service com.corva.desktop account reliability-leak)" = "$sentinel"
check "the session snapshot holds it too" \
  bash -c "secret-tool lookup service com.corva.desktop account cvn:native-shell:session | grep -q '$sentinel'"

daemon=$(keyring_pid)
check "the session's keyring is found" test -n "$daemon"
[ -n "$daemon" ] && kill -9 "$daemon"
check "with the keyring gone, every attempt fails and no error text carries the sentinel" \
  wait_for_log 'reliability-phase\?name=round&leaked=0&round=[0-9]+&failures=6' 30
wait_for_log 'reliability-phase\?name=round&leaked=0&round=[0-9]+&failures=6' 1 &&
  sleep 2  # a few more rounds of failures
check "no error text the page received carried the sentinel" \
  bash -c "! grep -q 'leaked=1' '$origin_log'"
check "the shell keeps running" kill -0 "$shell_pid"

press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
check "the sentinel is not on standard output" bash -c "! grep -aq '$sentinel' '$work/stdout'"
check "the sentinel is not on standard error" bash -c "! grep -aq '$sentinel' '$work/stderr'"
check "nothing on standard error at all" test ! -s "$work/stderr"
finish
