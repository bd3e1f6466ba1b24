#!/usr/bin/env bash
# The menu's editing shortcuts reach the page: Ctrl+A, Ctrl+C and Ctrl+V in text fields.
source "$(dirname "$0")/lib.sh"
pages=$(dirname "$0")/pages

start_shell "$build/corvane-test-assembly" --console \
  --page editing.html="$pages/editing.html" --start editing.html
check "a window appears" wait_for_window
check "the page is ready" wait_for_output 'RESULT ready true' 20
press ctrl+a
press ctrl+c
check "Ctrl+A selected the field and Ctrl+C copied it" wait_for_output 'RESULT copied 33' 10
press ctrl+v
check "Ctrl+V pasted it into the other field" \
  wait_for_output 'RESULT pasted "copied through the menu shortcuts"' 10
press ctrl+q
wait_for_exit 10
check "Ctrl+Q ends with 0" test "$exit_status" = 0
finish
