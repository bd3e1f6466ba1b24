#!/usr/bin/env bash
# Every start-up failure ends with 101 and its message on standard error, and nothing else.
source "$(dirname "$0")/lib.sh"

expect_failure() {  # mode, expected stderr (exact)
  start_shell "$build/corvane-test-assembly" "$1"
  wait_for_exit 20
  check "$1 ends with 101 (got $exit_status)" test "$exit_status" = 101
  check "$1 writes its message" diff <(printf '%s\n' "$2") "$work/stderr"
  check "$1 writes nothing on standard output" test ! -s "$work/stdout"
  check "$1 opens no window" test -z "$(visible_windows)"
}

expect_failure --fail-random \
  "fatal error: could not draw the invoke key from the operating system's random source: Operation not permitted (os error 1)"
expect_failure --fail-thread \
  "unable to create thread with 8MiB stack: Resource temporarily unavailable (os error 11)"
expect_failure --fail-context "thread 'generated context creation' failed: the settings could not be built
the generated application context panicked during creation"
expect_failure --fail-window "Failed to setup app: the window system refused the window"
expect_failure --fail-startup-hook "Failed to setup app: hook failed"

status=0
env -u DISPLAY "$build/corvane" >"$work/stdout" 2>"$work/stderr" || status=$?
check "without a display the shell ends with 101 (got $status)" test "$status" -eq 101
check "and says why" diff <(printf '%s\n' "error while running the application: cannot open display: ") "$work/stderr"
finish
